/*
 * Imitates a sound card: opening sets a flag, and the engine's mixed frames count as played. With
 * the loopback on, pulled() appends mono samples to a queue, heardAt() looks one round trip back
 * in it, and trim() drops what is no longer needed. historyStart_ is the output frame of the
 * queue's first entry and must move along with every removal.
 */
#include "platform/backend/headless/HeadlessAudioDevice.h"

#include <algorithm>

#include "platform/audio/AudioEngine.h"
#include "platform/core/Runtime.h"

namespace platform {

HeadlessAudioDevice& HeadlessAudioDevice::instance() {
  return Runtime::current().get<HeadlessAudioDevice>();
}

HeadlessAudioDevice::HeadlessAudioDevice() {
  // The engine must outlive its device.
  AudioEngine::instance();
}

HeadlessAudioDevice::~HeadlessAudioDevice() {
  AudioEngine::instance().forgetDevice(this);
}

bool HeadlessAudioDevice::start(int) {
  // Counted before the failure check, so refused attempts are included.
  ++openAttempts_;
  if (!failure_.empty()) {
    lastError_ = failure_;
    return false;
  }
  lastError_.clear();
  open_ = true;
  return true;
}

std::int64_t HeadlessAudioDevice::playedFrames() const {
  return AudioEngine::instance().mixedFrames();
}

void HeadlessAudioDevice::setFailure(const std::string& reason) {
  failure_ = reason;
  if (!failure_.empty()) stop();
}

void HeadlessAudioDevice::setLoopback(int roundTripFrames) {
  roundTrip_ = roundTripFrames < 0 ? -1 : roundTripFrames;
  history_.clear();
  // Starting at the current count means that nothing played before this call is heard.
  historyStart_ = playedFrames();
}

void HeadlessAudioDevice::pulled(const float* frames, int count, std::int64_t firstFrame) {
  if (roundTrip_ < 0 || count <= 0) return;
  // Frames mixed while nothing listened leave a gap: heard as silence.
  if (firstFrame != historyStart_ + static_cast<std::int64_t>(history_.size())) {
    history_.clear();
    historyStart_ = firstFrame;
  }
  for (int i = 0; i < count; ++i) history_.push_back(0.5f * (frames[2 * i] + frames[2 * i + 1]));
  trim();
}

float HeadlessAudioDevice::heardAt(std::int64_t frame) const {
  if (roundTrip_ < 0) return 0;
  // With a round trip of 100 and history from 1000, frame 1150 reads entry 50, while frame 1050
  // gives −50 and is silent.
  std::int64_t at = frame - roundTrip_ - historyStart_;
  if (at < 0 || at >= static_cast<std::int64_t>(history_.size())) return 0;
  return history_[static_cast<std::size_t>(at)];
}

void HeadlessAudioDevice::holdFrom(std::int64_t frame) {
  holdFrom_ = frame;
  trim();
}

void HeadlessAudioDevice::trim() {
  // Keep a round trip's worth for a microphone that starts now, and whatever the running
  // one has not heard yet.
  std::int64_t end = historyStart_ + static_cast<std::int64_t>(history_.size());
  // With history from 1000 to 1500, a round trip of 100 and a microphone that needs frame 1300
  // next, keep is 1200 and 200 entries go. With no microphone end is the limit, and the last 100
  // stay.
  std::int64_t keep = std::min(end, holdFrom_) - std::max(roundTrip_, 0);
  std::int64_t drop =
      std::clamp<std::int64_t>(keep - historyStart_, 0, static_cast<std::int64_t>(history_.size()));
  history_.erase(history_.begin(), history_.begin() + drop);
  historyStart_ += drop;
}

}  // namespace platform
