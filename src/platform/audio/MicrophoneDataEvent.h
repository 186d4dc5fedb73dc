#pragma once
// One block of microphone input ("sampleData"): mono 32-bit floats at the microphone's
// rate, gain already applied. The samples are only valid during the dispatch.
// outputFrame() is the mixer frame being heard when the first sample arrived (the duplex
// clock: AudioEngine::playedFrames()), or -1 when the input did not say.

#include <cstddef>
#include <cstdint>

#include "platform/core/Event.h"

namespace platform {

class MicrophoneDataEvent : public Event {
 public:
  static constexpr const char* SAMPLE_DATA = "sampleData";

  MicrophoneDataEvent(const float* samples, std::size_t count, std::int64_t outputFrame = -1)
      : Event(SAMPLE_DATA), samples_(samples), count_(count), outputFrame_(outputFrame) {}

  const float* samples() const { return samples_; }
  std::size_t count() const { return count_; }
  float operator[](std::size_t i) const { return samples_[i]; }
  std::int64_t outputFrame() const { return outputFrame_; }

 private:
  const float* samples_;
  std::size_t count_;
  std::int64_t outputFrame_;
};

}  // namespace platform
