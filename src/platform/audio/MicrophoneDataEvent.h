#pragma once
// One block of microphone input ("sampleData"): mono 32-bit floats at the microphone's
// rate, gain already applied. The samples are only valid during the dispatch.

#include <cstddef>

#include "platform/core/Event.h"

namespace platform {

class MicrophoneDataEvent : public Event {
 public:
  static constexpr const char* SAMPLE_DATA = "sampleData";

  MicrophoneDataEvent(const float* samples, std::size_t count)
      : Event(SAMPLE_DATA), samples_(samples), count_(count) {}

  const float* samples() const { return samples_; }
  std::size_t count() const { return count_; }
  float operator[](std::size_t i) const { return samples_[i]; }

 private:
  const float* samples_;
  std::size_t count_;
};

}  // namespace platform
