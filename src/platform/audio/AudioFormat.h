#pragma once
// The one sample format the runtime mixes and hands around: 44 100 Hz, stereo,
// interleaved 32-bit floats (left, right).

namespace platform {

struct AudioFormat {
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;
  static constexpr double kFramesPerMs = kSampleRate / 1000.0;
};

}  // namespace platform
