#include "platform/audio/SoundDecoder.h"

#include <mpg123.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/audio/AudioFormat.h"
#include "platform/core/Workers.h"
#include "platform/audio/Resampler.h"

namespace platform {

struct DecoderIo {
  static mpg123_ssize_t read(void* h, void* buf, size_t n) {
    return static_cast<mpg123_ssize_t>(static_cast<SoundDecoder*>(h)->read(buf, n));
  }
  static off_t seek(void* h, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<SoundDecoder*>(h)->seek(offset, whence));
  }
};

namespace {

void initLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  std::uint8_t buf[65536];
  for (;;) {
    std::size_t n = std::fread(buf, 1, sizeof buf, f);
    out.insert(out.end(), buf, buf + n);
    if (n < sizeof buf) break;
  }
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) error = "cannot read " + path;
  return !bad;
}

}  // namespace

std::shared_ptr<SoundDecoder> SoundDecoder::fromBytes(std::vector<std::uint8_t> bytes, Sink sink) {
  std::shared_ptr<SoundDecoder> d(new SoundDecoder());
  d->sink_ = std::move(sink);
  d->data_ = std::move(bytes);
  d->seekable_ = true;
  d->ended_ = true;
  d->start();
  return d;
}

std::shared_ptr<SoundDecoder> SoundDecoder::fromFile(std::string path, Sink sink) {
  std::shared_ptr<SoundDecoder> d(new SoundDecoder());
  d->sink_ = std::move(sink);
  d->path_ = std::move(path);
  d->seekable_ = true;
  d->ended_ = true;
  d->start();
  return d;
}

std::shared_ptr<SoundDecoder> SoundDecoder::fromStream(Sink sink) {
  std::shared_ptr<SoundDecoder> d(new SoundDecoder());
  d->sink_ = std::move(sink);
  d->start();
  return d;
}

SoundDecoder::~SoundDecoder() = default;

void SoundDecoder::start() {
  // The job keeps the decoder alive; the owner may drop its handle at any time.
  Workers::run([self = shared_from_this()] { self->run(); });
}

void SoundDecoder::append(const std::uint8_t* data, std::size_t n) {
  if (!n) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_ || seekable_) return;
    data_.insert(data_.end(), data, data + n);
  }
  cv_.notify_all();
}

void SoundDecoder::endInput() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
  }
  cv_.notify_all();
}

void SoundDecoder::failInput(const std::string& message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return;
    ended_ = failed_ = true;
    failMessage_ = message;
  }
  cv_.notify_all();
}

void SoundDecoder::cancel() {
  cancelled_ = true;
  cv_.notify_all();
}

long long SoundDecoder::read(void* buf, std::size_t n) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (cancelled() || Workers::stopping()) return -1;
    std::size_t end = dropped_ + data_.size();
    if (readPos_ < end) {
      std::size_t k = std::min(n, end - readPos_);
      std::memcpy(buf, data_.data() + (readPos_ - dropped_), k);
      readPos_ += k;
      if (readPos_ > highWater_) highWater_ = readPos_;
      // A stream never seeks back: free what has been read once it is large.
      if (!seekable_ && readPos_ - dropped_ > (1u << 20)) {
        data_.erase(data_.begin(), data_.begin() + static_cast<long>(readPos_ - dropped_));
        dropped_ = readPos_;
      }
      return static_cast<long long>(k);
    }
    if (failed_) return -1;
    if (ended_) return 0;
    if (!segment_.empty()) {
      // Waiting for the network: let what is decoded so far be heard meanwhile.
      lock.unlock();
      handOver(true);
      lock.lock();
      continue;
    }
    cv_.wait_for(lock, std::chrono::milliseconds(50));
  }
}

long long SoundDecoder::seek(long long offset, int whence) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!seekable_) return -1;
  long long size = static_cast<long long>(data_.size());
  long long pos = whence == SEEK_SET   ? offset
                  : whence == SEEK_CUR ? static_cast<long long>(readPos_) + offset
                  : whence == SEEK_END ? size + offset
                                       : -1;
  if (pos < 0 || pos > size) return -1;
  readPos_ = static_cast<std::size_t>(pos);
  return pos;
}

void SoundDecoder::run() {
  std::string error;
  if (!path_.empty()) {
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(path_, bytes, error)) {
      if (!cancelled()) sink_.done(false, error, 0);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      data_ = std::move(bytes);
    }
  }
  if (seekable_ && !cancelled()) sink_.total(static_cast<std::int64_t>(data_.size()));

  initLibrary();
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) {
    if (!cancelled()) sink_.done(false, "MP3 decoder unavailable", 0);
    return;
  }
  // The LAME tag at the start carries the length; reading straight through also keeps
  // the bytes-loaded count honest.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_NO_PEEK_END, 0);
  // A damaged stretch, however long, is skipped to the next good frame.
  mpg123_param(mh, MPG123_RESYNC_LIMIT, -1, 0);
  mpg123_format_none(mh);
  const long* rates = nullptr;
  std::size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (std::size_t i = 0; i < rateCount; ++i)
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  mpg123_replace_reader_handle(mh, &DecoderIo::read, seekable_ ? &DecoderIo::seek : nullptr,
                               nullptr);

  std::vector<float>& segment = segment_;
  segment.reserve(kSegmentFrames * 2 + 4096);
  std::unique_ptr<Resampler> resampler;
  std::vector<float> stereo;
  bool sawAudio = false;
  long rate = 0;
  int channels = 0;

  auto endResampler = [&] {
    if (resampler) {
      resampler->finish(segment);
      resampler.reset();
    }
  };

  if (mpg123_open_handle(mh, this) != MPG123_OK) {
    error = mpg123_strerror(mh);
  } else {
    float out[8192];
    for (;;) {
      if (cancelled()) break;
      std::size_t got = 0;
      int ret = mpg123_read(mh, reinterpret_cast<unsigned char*>(out), sizeof out, &got);
      if (ret == MPG123_NEW_FORMAT) {
        long r = 0;
        int ch = 0, enc = 0;
        mpg123_getformat(mh, &r, &ch, &enc);
        if (r != rate) {
          endResampler();
          rate = r;
          if (rate != AudioFormat::kSampleRate)
            resampler =
                std::make_unique<Resampler>(static_cast<int>(rate), AudioFormat::kSampleRate);
        }
        channels = ch;
        sawAudio = true;
        continue;
      }
      if (got > 0 && channels > 0) {
        std::size_t samples = got / sizeof(float);
        const float* src = out;
        std::size_t frames = samples / static_cast<std::size_t>(channels);
        if (channels == 1) {
          stereo.resize(frames * 2);
          for (std::size_t i = 0; i < frames; ++i) stereo[2 * i] = stereo[2 * i + 1] = out[i];
          src = stereo.data();
        }
        if (resampler)
          resampler->process(src, frames, segment);
        else
          segment.insert(segment.end(), src, src + frames * 2);
        handOver(false);
      }
      if (ret == MPG123_OK || ret == MPG123_NEED_MORE) {
        if (ret == MPG123_NEED_MORE && got == 0) break;  // a reader never needs more: done
        continue;
      }
      if (ret != MPG123_DONE) error = mpg123_strerror(mh);
      break;
    }
  }
  mpg123_close(mh);
  mpg123_delete(mh);
  if (cancelled()) return;

  endResampler();
  handOver(true);

  std::string inputFailure;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_) inputFailure = failMessage_;
  }
  std::int64_t in;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    in = static_cast<std::int64_t>(highWater_);
  }
  if (!inputFailure.empty())
    sink_.done(false, inputFailure, in);
  else if (!sawAudio)
    sink_.done(false, error.empty() ? "no MP3 audio found" : "not MP3 audio: " + error, in);
  else
    sink_.done(true, error, in);
}

void SoundDecoder::handOver(bool force) {
  if (segment_.empty() || (!force && segment_.size() < kSegmentFrames * 2)) return;
  std::int64_t in;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    in = static_cast<std::int64_t>(highWater_);
  }
  std::vector<float> out;
  out.swap(segment_);
  segment_.reserve(kSegmentFrames * 2 + 4096);
  if (!cancelled()) sink_.frames(std::move(out), in);
}

}  // namespace platform
