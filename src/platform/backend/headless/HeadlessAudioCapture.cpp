/*
 * Plays the part of a microphone that hears the looped-back output, timed by the engine's frame
 * count. start() notes the current output frame, drain() fetches the samples that have arrived
 * since, and holdFrom() tells the output device which history is still needed. captured_ carries
 * the position from one drain to the next.
 */
#include "platform/backend/headless/HeadlessAudioCapture.h"

#include <limits>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/Microphone.h"
#include "platform/backend/headless/HeadlessAudioDevice.h"
#include "platform/core/Runtime.h"

namespace platform {

HeadlessAudioCapture& HeadlessAudioCapture::instance() {
  return Runtime::current().get<HeadlessAudioCapture>();
}

HeadlessAudioCapture::HeadlessAudioCapture() {
  // What this reads from and who points at it must outlive it.
  HeadlessAudioDevice::instance();
  Microphone::captureDevice();
}

HeadlessAudioCapture::~HeadlessAudioCapture() {
  if (Microphone::captureDevice() == this) Microphone::setCaptureDevice(nullptr);
}

bool HeadlessAudioCapture::start(int rate) {
  running = present && rate > 0;
  rateHz = rate;
  captured_ = 0;
  drainedFrame_ = -1;
  startFrame_ = AudioEngine::instance().playedFrames();
  if (running) HeadlessAudioDevice::instance().holdFrom(startFrame_);
  return running;
}

void HeadlessAudioCapture::stop() {
  running = false;
  HeadlessAudioDevice::instance().holdFrom(std::numeric_limits<std::int64_t>::max());
}

// At 22050 Hz with a start at 1000, sample 3 arrives at 1000 + 3·44100/22050 = 1006. Counting from
// the start each time keeps rounding errors from adding up. rateHz must not be 0.
std::int64_t HeadlessAudioCapture::arrivalFrame(std::int64_t sample) const {
  return startFrame_ + sample * AudioFormat::kSampleRate / rateHz;
}

void HeadlessAudioCapture::drain(std::vector<float>& out) {
  drainedFrame_ = -1;
  HeadlessAudioDevice& device = HeadlessAudioDevice::instance();
  if (!running || device.roundTrip() < 0) return;
  // Everything that reached the microphone up to what is being heard now.
  const std::int64_t now = AudioEngine::instance().playedFrames();
  // Frame now itself has not been played yet, so it is left for the next drain.
  for (std::int64_t at = arrivalFrame(captured_); at < now; at = arrivalFrame(++captured_)) {
    if (drainedFrame_ < 0) drainedFrame_ = at;
    out.push_back(device.heardAt(at));
  }
  // Only now may the device drop what was just read.
  device.holdFrom(arrivalFrame(captured_));
}

}  // namespace platform
