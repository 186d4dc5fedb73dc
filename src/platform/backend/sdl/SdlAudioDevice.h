#pragma once
// The SDL audio output: 44 100 Hz stereo float, fed from the mixer's ring (the callback
// only copies). open() also makes the SDL microphone (SdlCapture) the capture device.
// Works with any SDL driver, SDL_AUDIODRIVER=disk included. On failure the mixer simply
// stays without a device.

#include <cstdint>

#include "platform/audio/AudioEngine.h"

namespace platform {

class SdlAudioDevice {
 public:
  static bool open(int latencyFrames = AudioEngine::kDefaultLatencyFrames);
  static void close();
  static bool isOpen();
  // Device periods that found the ring short (a glitch each).
  static std::int64_t underruns();
};

}  // namespace platform
