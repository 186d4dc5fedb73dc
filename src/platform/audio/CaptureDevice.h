#pragma once
// What the microphone needs from a backend's input device. All calls come from the app
// thread; the device may gather samples on its own thread in between.

#include <cstdint>
#include <vector>

namespace platform {

class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;
  // Whether an input device exists at all.
  virtual bool available() = 0;
  // Starts capturing mono samples at rateHz; false when the device cannot be opened.
  virtual bool start(int rateHz) = 0;
  virtual void stop() = 0;
  // Appends the samples captured since the last call to out.
  virtual void drain(std::vector<float>& out) = 0;
  // The mixer frame being heard (AudioEngine::playedFrames()) when the first sample of
  // the last drain() arrived, so input can be lined up with output; -1 when unknown.
  virtual std::int64_t drainedFrame() const { return -1; }
};

}  // namespace platform
