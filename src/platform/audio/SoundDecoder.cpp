#include "platform/audio/SoundDecoder.h"

#include <mpg123.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/Resampler.h"
#include "platform/core/Log.h"
#include "platform/core/Workers.h"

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

constexpr std::size_t kFrameBytes = 2 * sizeof(float);

std::size_t pageRound(std::size_t bytes) {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

void initLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

// MPEG-1 Layer II frames of up to 96 kbps code 8 subbands (12 at 32 kHz). A joint stereo
// bound beyond that is cut to the limit by the library, which says so on standard error
// for every such frame, quiet flag or not. The header with the cut bound decodes the same,
// so it is written into the input instead. Returns the mode extension to write, or -1
// when the header needs nothing.
int cutStereoBound(const std::uint8_t* h) {
  if (h[0] != 0xFF || (h[1] & 0xFE) != 0xFC) return -1;  // sync, MPEG-1, Layer II
  int bitrate = h[2] >> 4, rate = (h[2] >> 2) & 3;
  if (bitrate < 1 || bitrate > 6 || rate == 3 || (h[3] >> 6) != 1) return -1;  // joint stereo
  int ext = (h[3] >> 4) & 3;
  int limit = rate == 2 ? 2 : 1;  // the bound is 4 × ext + 4 subbands
  return ext > limit ? limit : -1;
}

std::size_t layer2FrameBytes(const std::uint8_t* h) {
  static const int kKbps[] = {0, 32, 48, 56, 64, 80, 96};
  static const int kRates[] = {44100, 48000, 32000};
  return static_cast<std::size_t>(144000 * kKbps[h[2] >> 4] / kRates[(h[2] >> 2) & 3] +
                                  ((h[2] >> 1) & 1));
}

// A frame is taken for one when the next frame of the same stream follows it.
bool sameStream(const std::uint8_t* a, const std::uint8_t* b) {
  return b[0] == 0xFF && (b[1] & 0xFE) == (a[1] & 0xFE) && ((b[2] >> 2) & 3) == ((a[2] >> 2) & 3);
}

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fileno(f), &st) == 0 && st.st_size > 0)
    out.reserve(static_cast<std::size_t>(st.st_size));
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

// Pages of their own, mapped in at once: one call instead of a fault for every 4 KiB that
// the decoder writes, and what the last block never uses goes back in trim().
SoundDecoder::Block::Block(std::size_t capacityFrames) {
  std::size_t bytes = pageRound(std::max<std::size_t>(capacityFrames, 1) * kFrameBytes);
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                 -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  map_ = p;
  mapBytes_ = bytes;
  data_ = static_cast<float*>(p);
  capacity_ = bytes / kFrameBytes;
}

SoundDecoder::Block::~Block() {
  if (map_) munmap(map_, mapBytes_);
}

void SoundDecoder::Block::trim(std::size_t frames) {
  std::size_t keep = pageRound(frames * kFrameBytes);
  if (!map_ || keep >= mapBytes_) return;
  munmap(static_cast<char*>(map_) + keep, mapBytes_ - keep);
  mapBytes_ = keep;
  capacity_ = keep / kFrameBytes;
  if (!keep) map_ = data_ = nullptr;
}

std::shared_ptr<SoundDecoder> SoundDecoder::fromBytes(std::vector<std::uint8_t> bytes, Sink sink,
                                                      std::int64_t maxFrames) {
  std::shared_ptr<SoundDecoder> d(new SoundDecoder());
  d->sink_ = std::move(sink);
  d->maxFrames_ = maxFrames;
  d->data_ = std::move(bytes);
  d->seekable_ = true;
  d->ended_ = true;
  d->start();
  return d;
}

std::shared_ptr<SoundDecoder> SoundDecoder::fromFile(std::string path, Sink sink,
                                                     std::int64_t maxFrames) {
  std::shared_ptr<SoundDecoder> d(new SoundDecoder());
  d->sink_ = std::move(sink);
  d->maxFrames_ = maxFrames;
  d->path_ = std::move(path);
  d->seekable_ = true;
  d->ended_ = true;
  d->start();
  return d;
}

std::shared_ptr<SoundDecoder> SoundDecoder::fromStream(Sink sink, std::int64_t maxFrames) {
  std::shared_ptr<SoundDecoder> d(new SoundDecoder());
  d->sink_ = std::move(sink);
  d->maxFrames_ = maxFrames;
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
    std::size_t end = checkedEnd();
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
    if (filled_ > handed_) {
      // Waiting for the network: let what is decoded so far be heard meanwhile.
      lock.unlock();
      handOver(true);
      lock.lock();
      continue;
    }
    cv_.wait_for(lock, std::chrono::milliseconds(50));
  }
}

std::size_t SoundDecoder::checkedEnd() {
  std::size_t end = dropped_ + data_.size();
  std::size_t p = std::max(checked_, dropped_);
  for (; p + 4 <= end; ++p) {
    std::uint8_t* h = data_.data() + (p - dropped_);
    if (h[0] != 0xFF) {
      // Straight to the next byte that may start a frame.
      auto* ff = static_cast<std::uint8_t*>(std::memchr(h, 0xFF, end - 3 - p));
      if (!ff) {
        p = end - 3;
        break;
      }
      p += static_cast<std::size_t>(ff - h);
      h = ff;
    }
    int ext = cutStereoBound(h);
    if (ext < 0) continue;
    std::size_t next = p + layer2FrameBytes(h);
    if (next + 4 <= end) {
      if (!sameStream(h, data_.data() + (next - dropped_))) continue;
    } else if (!ended_) {
      break;  // the next header decides; until it arrives the rest waits
    } else if (next != end) {
      continue;  // the last frame ends exactly at the end, or this is none
    }
    h[3] = static_cast<std::uint8_t>((h[3] & 0xCF) | (ext << 4));
    if (!boundCut_) {
      boundCut_ = true;
      Log::info("MP3 decoder: truncating stereo boundary to sideband limit (at byte " +
                std::to_string(p) + " and maybe later)");
    }
  }
  if (ended_) p = end;
  checked_ = p;
  return std::min(end, p);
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
      if (!cancelled()) sink_.done(End::Failed, error, 0);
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
    if (!cancelled()) sink_.done(End::Failed, "MP3 decoder unavailable", 0);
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

  std::unique_ptr<Resampler> resampler;
  // What is not 44 100 Hz stereo is converted on its way into the blocks.
  std::vector<float> stereo, converted;
  bool sawAudio = false;
  bool tooLong = false;
  long rate = 0;
  int channels = 0;

  auto endResampler = [&] {
    if (resampler) {
      converted.clear();
      resampler->finish(converted);
      store(converted.data(), converted.size() / 2);
      resampler.reset();
    }
  };

  if (mpg123_open_handle(mh, this) != MPG123_OK) {
    error = mpg123_strerror(mh);
  } else {
    // Read in small steps, so that handing over and cancelling are never far away.
    constexpr std::size_t kReadFrames = 4096;
    std::vector<float> scratch(kReadFrames * 2);
    for (;;) {
      if (cancelled()) break;
      // 44 100 Hz stereo goes straight into the block; anything else through scratch.
      bool direct = channels == 2 && !resampler;
      float* dst = scratch.data();
      std::size_t room = kReadFrames * 2;
      if (direct) {
        ensureRoom();
        dst = block_->data() + filled_ * 2;
        room = std::min(kReadFrames, block_->capacity() - filled_) * 2;
      }
      std::size_t got = 0;
      int ret = mpg123_read(mh, reinterpret_cast<unsigned char*>(dst), room * sizeof(float), &got);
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
        // The LAME tag names the length: a long song is refused before any of it decodes.
        off_t samples = mpg123_length(mh);
        if (maxFrames_ > 0 && rate > 0 && samples > 0 &&
            static_cast<double>(samples) * AudioFormat::kSampleRate / static_cast<double>(rate) >
                static_cast<double>(maxFrames_)) {
          tooLong = true;
          break;
        }
        continue;
      }
      if (got > 0 && channels > 0) {
        std::size_t frames = got / sizeof(float) / static_cast<std::size_t>(channels);
        if (direct) {
          filled_ += frames;
          decoded_ += static_cast<std::int64_t>(frames);
          handOver(false);
        } else {
          const float* src = dst;
          if (channels == 1) {
            stereo.resize(frames * 2);
            for (std::size_t i = 0; i < frames; ++i) stereo[2 * i] = stereo[2 * i + 1] = dst[i];
            src = stereo.data();
          }
          if (resampler) {
            converted.clear();
            resampler->process(src, frames, converted);
            src = converted.data();
            frames = converted.size() / 2;
          }
          store(src, frames);
        }
      }
      if (maxFrames_ > 0 && decoded_ > maxFrames_) {
        tooLong = true;
        break;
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
  if (tooLong) {
    block_.reset();
    filled_ = handed_ = 0;
    if (cancelled()) return;
    std::int64_t in;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      in = static_cast<std::int64_t>(highWater_);
    }
    sink_.done(End::TooLong, "", in);
    return;
  }
  if (!cancelled()) endResampler();
  // The rest of the last block is never written: give it back.
  if (block_) block_->trim(filled_);
  if (cancelled()) return;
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
    sink_.done(End::Failed, inputFailure, in);
  else if (!sawAudio)
    sink_.done(End::Failed, error.empty() ? "no MP3 audio found" : "not MP3 audio: " + error, in);
  else
    sink_.done(End::Complete, error, in);
}

void SoundDecoder::handOver(bool force) {
  if (!block_ || filled_ == handed_) return;
  if (!force && filled_ - handed_ < kSegmentFrames && filled_ < block_->capacity()) return;
  std::int64_t in;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    in = static_cast<std::int64_t>(highWater_);
  }
  handed_ = filled_;
  if (!cancelled()) sink_.frames(block_, filled_, in);
}

void SoundDecoder::ensureRoom() {
  if (block_ && filled_ < block_->capacity()) return;
  handOver(true);
  // Doubling keeps a short sound small and a long one in few blocks.
  std::size_t capacity =
      block_ ? std::min(block_->capacity() * 2, kMaxBlockFrames) : kSegmentFrames;
  block_ = std::make_shared<Block>(capacity);
  filled_ = handed_ = 0;
}

void SoundDecoder::store(const float* frames, std::size_t n) {
  while (n > 0) {
    ensureRoom();
    std::size_t k = std::min(n, block_->capacity() - filled_);
    std::memcpy(block_->data() + filled_ * 2, frames, k * kFrameBytes);
    filled_ += k;
    decoded_ += static_cast<std::int64_t>(k);
    frames += k * 2;
    n -= k;
    handOver(false);
  }
}

}  // namespace platform
