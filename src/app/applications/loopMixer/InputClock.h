#pragma once
// Where microphone blocks fall on the output's clock: the frame being heard when a block's
// first sample arrived. Input that says so (the duplex clock) is taken at its word; input
// that does not is taken as arriving just now for its first block and as following on
// without a gap after that.

#include <cstdint>

namespace platform {
class MicrophoneDataEvent;
}

namespace loopMixer {

class InputClock {
 public:
  // Forgets the blocks seen, for a new recording.
  void reset() { next_ = -1; }
  // The output frame of the block's first sample.
  std::int64_t firstFrame(const platform::MicrophoneDataEvent& e);

 private:
  std::int64_t next_ = -1;
};

}  // namespace loopMixer
