#pragma once
// Encodes a WAV byte stream (16-bit PCM, as WavWriter makes) to MP3 with LAME on a worker
// thread, with LAME's default settings (128 kbps, joint stereo) and a LAME tag, so the
// file decodes back gaplessly to its exact length. Events, on the app thread:
//   ProgressEvent "progress"  bytesLoaded = percent done (0..100), bytesTotal = 100
//   Event "complete"          mp3Data() holds the file
//   ErrorEvent "error"        the WAV could not be read or LAME failed; text says why
// After cancel() (or when the encoder is freed) the work stops and no event follows.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"

namespace platform {

class Mp3Encoder : public EventDispatcher {
 public:
  explicit Mp3Encoder(std::vector<std::uint8_t> wav);
  ~Mp3Encoder() override;

  // Constant bit rate in kbps; 0 keeps LAME's default. Before start().
  void setBitrate(int kbps) { bitrate_ = kbps; }
  void start();
  void cancel();
  bool isRunning() const { return running_; }

  const std::vector<std::uint8_t>& mp3Data() const { return mp3_; }
  std::vector<std::uint8_t> takeMp3Data() { return std::move(mp3_); }

  // The encoding itself, on the calling thread: used by the worker and by benchmarks.
  // progress(percent) is called as it goes; returning false from it stops the encoding.
  static bool encode(const std::vector<std::uint8_t>& wav, int bitrate,
                     std::vector<std::uint8_t>& mp3, std::string& error,
                     const std::function<bool(int)>& progress);

 private:
  struct Job;
  void finish(bool ok, std::vector<std::uint8_t>&& mp3, const std::string& error);

  std::vector<std::uint8_t> wav_;
  std::vector<std::uint8_t> mp3_;
  std::shared_ptr<Job> job_;
  int bitrate_ = 0;
  bool running_ = false;
};

}  // namespace platform
