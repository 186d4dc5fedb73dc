/*
 * A block that names its output frame leaves next_ alone; otherwise, with 5000 frames played, a
 * first block of 1024 starts at 3976 and the next at 5000.
 */
#include "applications/loopMixer/InputClock.h"

#include "platform/audio/AudioEngine.h"
#include "platform/audio/MicrophoneDataEvent.h"

namespace loopMixer {

std::int64_t InputClock::firstFrame(const platform::MicrophoneDataEvent& e) {
  if (e.outputFrame() >= 0) return e.outputFrame();
  const auto count = static_cast<std::int64_t>(e.count());
  const std::int64_t first =
      next_ >= 0 ? next_ : platform::AudioEngine::instance().playedFrames() - count;
  next_ = first + count;
  return first;
}

}  // namespace loopMixer
