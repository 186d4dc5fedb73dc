#pragma once
// What the mixer needs from a backend's output device. All calls come from the app
// thread; the device plays on its own thread in between.
//
// A device either pulls from the mixer's ring (it calls AudioEngine::attachDevice in
// start() and reads ring() from its callback) or leaves the mixer in pull mode, where
// whoever pulls plays the sound and the device hears of it through pulled().

#include <cstdint>
#include <string>

namespace platform {

class OutputDevice {
 public:
  virtual ~OutputDevice() = default;
  // Whether an output device exists at all.
  virtual bool available() = 0;
  // Opens the device with latencyFrames of buffering and starts it; false, with
  // lastError() saying why, when it cannot be opened.
  virtual bool start(int latencyFrames) = 0;
  virtual void stop() = 0;
  virtual bool isOpen() const = 0;
  // Why the last start() failed ("" when it did not).
  virtual std::string lastError() const = 0;
  // Device periods that found nothing to play (a glitch each), since it was made.
  virtual std::int64_t underruns() const = 0;
  // The mixer frame (AudioEngine::mixedFrames() counts them) being heard right now: what
  // has left the device, less what it still buffers, as well as the device knows.
  virtual std::int64_t playedFrames() const = 0;
  // Pull mode: frames a caller has just pulled (interleaved stereo), the first of them
  // mixer frame firstFrame; they count as played.
  virtual void pulled(const float* /*frames*/, int /*count*/, std::int64_t /*firstFrame*/) {}
};

}  // namespace platform
