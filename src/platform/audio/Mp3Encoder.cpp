/*
 * Turns 16-bit WAV bytes into MP3 with LAME, either directly on the calling thread or as a
 * background job. start() moves the input into a job, a worker runs encode() on it, and progress
 * and the result return as tasks posted to the app loop, where finish() stores the bytes and
 * raises the events. The job's atomic cancel flag is how the app thread stops the worker and
 * silences tasks already queued.
 */
#include "platform/audio/Mp3Encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Workers.h"
#include "platform/audio/WavReader.h"
#include "platform/core/AppLoop.h"
#include "platform/core/WeakRef.h"
#include "platform/core/Ref.h"
#include "platform/core/ErrorEvent.h"
#include "platform/core/ProgressEvent.h"

namespace platform {

// Held jointly by the encoder, the worker and the posted tasks, so it outlives an encoder that is
// freed in mid-run.
struct Mp3Encoder::Job {
  std::vector<std::uint8_t> wav;
  int bitrate = 0;
  std::atomic<bool> cancelled{false};
};

Mp3Encoder::Mp3Encoder(std::vector<std::uint8_t> wav) : wav_(std::move(wav)) {}

Mp3Encoder::~Mp3Encoder() {
  if (job_) job_->cancelled = true;
}

// A stop asked for by progress returns false with error left as it was, and mp3 may then hold a
// partial stream.
bool Mp3Encoder::encode(const std::vector<std::uint8_t>& wav, int bitrate,
                        std::vector<std::uint8_t>& mp3, std::string& error,
                        const std::function<bool(int)>& progress) {
  WavReader::Pcm pcm;
  if (!WavReader::parse(wav.data(), wav.size(), pcm, error)) return false;

  lame_global_flags* gf = lame_init();
  if (!gf) {
    error = "MP3 encoder unavailable";
    return false;
  }
  lame_set_num_channels(gf, pcm.channels);
  lame_set_in_samplerate(gf, pcm.sampleRate);
  if (pcm.channels == 1) lame_set_mode(gf, MONO);
  if (bitrate > 0) lame_set_brate(gf, bitrate);
  lame_set_bWriteVbrTag(gf, 1);  // the LAME tag carries the delay and padding to trim
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    error = "MP3 encoder rejected the settings";
    return false;
  }

  constexpr int kSlice = 1152 * 16;
  std::vector<short> left(kSlice), right(kSlice);
  // LAME's worst case for one call is 1.25 bytes per sample plus 7200: 18432 samples need 23040 +
  // 7200 = 30240 bytes.
  std::vector<unsigned char> buf(static_cast<std::size_t>(kSlice * 5 / 4 + 7200));
  mp3.clear();
  mp3.reserve(pcm.frames / 8 + 8192);
  int lastPercent = -1;
  bool ok = true;
  const std::uint8_t* p = pcm.data;
  for (std::size_t done = 0; done < pcm.frames;) {
    int n = static_cast<int>(std::min<std::size_t>(kSlice, pcm.frames - done));
    for (int i = 0; i < n; ++i) {
      // Samples are little-endian; bytes 0x00 0x80 give 0x8000, which the cast turns into -32768.
      left[i] = static_cast<short>(p[0] | (p[1] << 8));
      if (pcm.channels == 2) {
        right[i] = static_cast<short>(p[2] | (p[3] << 8));
        p += 4;
      } else {
        right[i] = left[i];
        p += 2;
      }
    }
    int out = lame_encode_buffer(gf, left.data(), right.data(), n, buf.data(),
                                 static_cast<int>(buf.size()));
    if (out < 0) {
      error = "MP3 encoding failed (" + std::to_string(out) + ")";
      ok = false;
      break;
    }
    mp3.insert(mp3.end(), buf.begin(), buf.begin() + out);
    done += static_cast<std::size_t>(n);
    int percent = static_cast<int>(done * 100 / pcm.frames);
    if (percent != lastPercent) {
      lastPercent = percent;
      // With 44100 frames the slices end at 41, 83 and 100 percent, reported as 41, 83 and 99. 100
      // is left to finish(), which sends it once the result is stored.
      if (progress && !progress(std::min(percent, 99))) {
        ok = false;
        break;
      }
    }
  }
  if (ok) {
    // LAME holds back samples between calls, so without the flush the end of the sound would be
    // missing.
    int out = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
    if (out < 0) {
      error = "MP3 encoding failed (" + std::to_string(out) + ")";
      ok = false;
    } else {
      mp3.insert(mp3.end(), buf.begin(), buf.begin() + out);
      // The first frame was reserved for the tag; now that the length is known, fill it.
      unsigned char tag[2880];
      std::size_t n = lame_get_lametag_frame(gf, tag, sizeof tag);
      if (n > 0 && n <= mp3.size()) std::memcpy(mp3.data(), tag, n);
    }
  }
  lame_close(gf);
  return ok;
}

void Mp3Encoder::start() {
  // job_ is never cleared, so an encoder runs once, even after cancel(): its input has been moved
  // away by then.
  if (running_ || job_) return;
  running_ = true;
  auto job = std::make_shared<Job>();
  job->wav = std::move(wav_);
  job->bitrate = bitrate_;
  job_ = job;
  WeakRef<Mp3Encoder> weak(this);
  Workers::run([job, weak] {
    AppLoop& loop = AppLoop::instance();
    std::vector<std::uint8_t> mp3;
    std::string error;
    auto progress = [&](int percent) {
      // The worker notices a cancellation here, so it takes effect at the next change of percent.
      if (job->cancelled) return false;
      loop.post([weak, job, percent] {
        Mp3Encoder* e = weak.get();
        // Checked again on the app thread, since the encoder may have been freed or cancelled
        // while the task was queued.
        if (!e || job->cancelled || e->job_ != job) return;
        Ref<Mp3Encoder> keep(e);
        e->dispatchEvent(ProgressEvent(ProgressEvent::PROGRESS, percent, 100));
      });
      return true;
    };
    bool ok = encode(job->wav, job->bitrate, mp3, error, progress);
    // Frees the input now; otherwise it would stay in memory as long as the encoder holds the job.
    job->wav = std::vector<std::uint8_t>();
    if (job->cancelled) return;
    loop.post([weak, job, ok, mp3 = std::move(mp3), error]() mutable {
      Mp3Encoder* e = weak.get();
      if (!e || job->cancelled || e->job_ != job) return;
      e->finish(ok, std::move(mp3), error);
    });
  });
}

// The extra reference keeps the encoder alive if a listener drops the last one. running_ and mp3_
// are set before the events, so listeners can read the result at once.
void Mp3Encoder::finish(bool ok, std::vector<std::uint8_t>&& mp3, const std::string& error) {
  Ref<Mp3Encoder> keep(this);
  running_ = false;
  if (ok) {
    mp3_ = std::move(mp3);
    dispatchEvent(ProgressEvent(ProgressEvent::PROGRESS, 100, 100));
    dispatch(Event::COMPLETE);
  } else {
    dispatchEvent(ErrorEvent(error));
  }
}

void Mp3Encoder::cancel() {
  if (job_) job_->cancelled = true;
  running_ = false;
}

}  // namespace platform
