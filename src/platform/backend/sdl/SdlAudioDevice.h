#pragma once
// The SDL audio output: 44 100 Hz stereo float, fed from the mixer's ring (the callback
// only copies). While it is open the SDL microphone (SdlCapture) is the capture device,
// stamped on this device's clock. Works with any SDL driver, SDL_AUDIODRIVER=disk
// included. On failure the mixer stays without a device and says why; it tries again
// when a sound starts.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/OutputDevice.h"

namespace platform {

class SdlAudioDevice : public OutputDevice {
 public:
  // The backend's entry points: makes this the engine's output device and opens it
  // (true when it opened); close() gives it up. Both on the app thread.
  static bool open(int latencyFrames = AudioEngine::kDefaultLatencyFrames);
  static void close();
  static SdlAudioDevice& instance();
  ~SdlAudioDevice() override;

  bool available() override;
  bool start(int latencyFrames) override;
  void stop() override;
  bool isOpen() const override { return device_ != 0; }
  std::string lastError() const override { return lastError_; }
  std::int64_t underruns() const override { return underruns_.load(std::memory_order_relaxed); }
  // Frames the callback took from the ring, less the period SDL still holds; any thread.
  std::int64_t playedFrames() const override;
  // Frames of output the device buffers (its period), once open.
  int bufferFrames() const { return bufferFrames_.load(std::memory_order_relaxed); }

 private:
  friend class Runtime;
  SdlAudioDevice();
  static void callback(void* self, unsigned char* stream, int len);
  bool initAudio();
  void quitAudio();

  std::uint32_t device_ = 0;
  bool audioInit_ = false;
  std::string lastError_;
  AudioRing* ring_ = nullptr;
  std::atomic<std::int64_t> underruns_{0};
  std::atomic<std::int64_t> consumed_{0};
  std::atomic<std::int64_t> startFrame_{0};
  std::atomic<int> bufferFrames_{0};
};

}  // namespace platform
