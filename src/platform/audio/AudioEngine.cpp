#include "platform/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/OutputDevice.h"
#include "platform/audio/SoundChannel.h"
#include "platform/audio/WavFileWriter.h"
#include "platform/core/ErrorEvent.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/core/WeakRef.h"
#include "platform/core/Workers.h"

namespace platform {

AudioEngine& AudioEngine::instance() {
  return Runtime::current().get<AudioEngine>();
}

AudioEngine::AudioEngine()
    : scratch_(static_cast<std::size_t>(kBlockFrames) * 2), events_(make<EventDispatcher>()) {
  // The loop must outlive the engine: detaching a device removes its pumps.
  AppLoop::instance();
  channels_.reserve(64);
  snapshot_.reserve(64);
}

AudioEngine::~AudioEngine() {
  // A device made after the engine is gone already; one made before must stop reading
  // the ring now.
  if (output_) output_->stop();
  detachDevice();
  // Channels hold sounds; let them go while the rest of the runtime still exists.
  channels_.clear();
  if (recorder_) recorder_->close();
}

void AudioEngine::setLatencyFrames(int frames) {
  latencyFrames_ = std::clamp(frames, 256, 44100);
}

void AudioEngine::setMasterVolume(double v) {
  masterVolume_ = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1.0;
}

void AudioEngine::addChannel(Ref<SoundChannel> ch) {
  channels_.push_back(std::move(ch));
  if (!output_ || output_->isOpen() || !output_->available()) return;
  // A sound is wanted and nothing plays it: try the device again, though not in the
  // middle of a mix (a sample request that starts a channel).
  if (mixing_)
    retryAfterMix_ = true;
  else
    openDevice();
}

void AudioEngine::removeChannel(SoundChannel* ch) {
  auto it = std::find_if(channels_.begin(), channels_.end(),
                         [ch](const Ref<SoundChannel>& c) { return c.get() == ch; });
  if (it != channels_.end()) channels_.erase(it);
}

void AudioEngine::stopAll() {
  auto all = channels_;
  for (auto& ch : all) ch->stop();
}

void AudioEngine::pull(float* out, int frames) {
  if (!out || frames <= 0) return;
  mix(out, frames);
  retryAfterMix();
}

void AudioEngine::pullFor(double ms) {
  if (!(ms > 0)) return;
  pullCarry_ += ms * AudioFormat::kFramesPerMs;
  auto frames = static_cast<std::int64_t>(pullCarry_);
  pullCarry_ -= static_cast<double>(frames);
  while (frames > 0) {
    int n = static_cast<int>(std::min<std::int64_t>(frames, kBlockFrames));
    mix(scratch_.data(), n);
    frames -= n;
  }
  retryAfterMix();
}

void AudioEngine::retryAfterMix() {
  if (!retryAfterMix_ || mixing_) return;
  retryAfterMix_ = false;
  openDevice();
}

void AudioEngine::mix(float* out, int frames) {
  if (mixing_) {
    // A handler asked for audio while the mixer runs: it gets silence.
    std::fill(out, out + static_cast<std::size_t>(frames) * 2, 0.0f);
    return;
  }
  mixing_ = true;
  for (int done = 0; done < frames;) {
    int n = std::min(kBlockFrames, frames - done);
    mixBlock(out + static_cast<std::size_t>(done) * 2, n);
    done += n;
  }
  mixing_ = false;
  record(out, frames);
  if (!device_ && output_ && output_->isOpen()) output_->pulled(out, frames, mixedFrames_ - frames);
}

void AudioEngine::mixBlock(float* out, int n) {
  // Sample requests first (handlers may start and stop channels), then a mix that calls
  // nobody, then the completions.
  snapshot_.assign(channels_.begin(), channels_.end());
  for (auto& ch : snapshot_) ch->prepare(n);
  std::fill(out, out + static_cast<std::size_t>(n) * 2, 0.0f);
  for (auto& ch : snapshot_) ch->render(out, n);
  const float master = static_cast<float>(masterVolume_);
  for (int i = 0; i < n * 2; ++i) out[i] = std::clamp(out[i] * master, -1.0f, 1.0f);
  mixedFrames_ += n;

  completed_.clear();
  for (auto& ch : snapshot_)
    if (ch->ended()) completed_.push_back(ch);
  snapshot_.clear();
  if (completed_.empty()) return;
  channels_.erase(std::remove_if(channels_.begin(), channels_.end(),
                                 [](const Ref<SoundChannel>& c) { return c->ended(); }),
                  channels_.end());
  auto done = std::move(completed_);
  completed_.clear();
  for (auto& ch : done) {
    ch->clearPeaks();
    ch->dispatch(SoundChannel::SOUND_COMPLETE);
  }
}

void AudioEngine::attachDevice(int deviceBufferFrames) {
  detachDevice();
  deviceBufferFrames = std::max(deviceBufferFrames, 64);
  // The ring holds the latency less what the device buffers itself, and at least one
  // frame's worth more than a device period, so a frame tick always arrives in time.
  int perFrame = static_cast<int>(std::ceil(AudioFormat::kSampleRate / AppLoop::kFrameRate));
  ringTarget_ = std::max(latencyFrames_ - deviceBufferFrames, deviceBufferFrames + perFrame);
  ring_.resize(static_cast<std::size_t>(ringTarget_ + deviceBufferFrames + kBlockFrames), 2);
  ringStartFrame_ = mixedFrames_;
  device_ = true;
  fillRing();
  AppLoop& loop = AppLoop::instance();
  framePump_ = loop.addAudioPump([this] { fillRing(); });
  // A slow frame must not starve the device: loop turns top up a ring that runs low.
  turnPump_ = loop.addServicePump([this] {
    if (ring_.fillFrames() < static_cast<std::size_t>(ringTarget_ / 2)) fillRing();
    readUnderruns();
  });
}

void AudioEngine::detachDevice() {
  if (!device_) return;
  AppLoop::instance().removePump(framePump_);
  AppLoop::instance().removePump(turnPump_);
  framePump_ = turnPump_ = 0;
  device_ = false;
}

void AudioEngine::fillRing() {
  if (!device_) return;
  std::size_t fill = ring_.fillFrames();
  if (fill >= static_cast<std::size_t>(ringTarget_)) return;
  int want = ringTarget_ - static_cast<int>(fill);
  while (want > 0) {
    int n = std::min(want, kBlockFrames);
    mix(scratch_.data(), n);
    ring_.write(scratch_.data(), static_cast<std::size_t>(n));
    want -= n;
  }
}

bool AudioEngine::setRecordPath(const std::string& path) {
  if (recorder_) {
    recorder_->close();
    recorder_.reset();
  }
  if (path.empty()) return true;
  auto w = std::make_unique<WavFileWriter>();
  if (!w->open(path)) {
    Log::error("AudioEngine: cannot write the recording to " + path);
    return false;
  }
  recorder_ = std::move(w);
  recordedSinceFlush_ = 0;
  return true;
}

void AudioEngine::flushRecording() {
  if (recorder_) recorder_->flush();
  recordedSinceFlush_ = 0;
}

void AudioEngine::record(const float* data, int frames) {
  if (!recorder_) return;
  recorder_->append(data, static_cast<std::size_t>(frames));
  recordedSinceFlush_ += frames;
  if (recordedSinceFlush_ >= AudioFormat::kSampleRate) flushRecording();
}

std::int64_t AudioEngine::playedFrames() const {
  return device_ && output_ ? output_->playedFrames() : mixedFrames_;
}

void AudioEngine::setOutputDevice(OutputDevice* device) {
  if (output_ == device) return;
  if (output_) output_->stop();
  detachDevice();
  output_ = device;
  failureReported_ = false;
  deviceError_.clear();
  if (output_) openDevice();
}

void AudioEngine::forgetDevice(OutputDevice* device) {
  if (output_ != device) return;
  detachDevice();
  output_ = nullptr;
}

bool AudioEngine::openDevice() {
  if (!output_) return false;
  if (output_->isOpen()) return true;
  if (output_->start(latencyFrames_)) {
    deviceError_.clear();
    failureReported_ = false;
    underrunsSeen_ = output_->underruns();
    return true;
  }
  deviceError_ = output_->lastError();
  if (deviceError_.empty()) deviceError_ = "the output device cannot be opened";
  // Told once until the device works again; on the next turn, so that a failure while the
  // backend starts reaches the app that subscribes right after.
  if (!failureReported_) {
    failureReported_ = true;
    Log::warn("audio: no sound: " + deviceError_);
    WeakRef<EventDispatcher> weak(events_.get());
    AppLoop::instance().post([weak, reason = deviceError_] {
      if (auto events = weak.lock()) events->dispatchEvent(ErrorEvent(reason, 0, DEVICE_ERROR));
    });
  }
  return false;
}

std::int64_t AudioEngine::underruns() const {
  return output_ ? output_->underruns() : 0;
}

void AudioEngine::readUnderruns() {
  if (!output_) return;
  std::int64_t count = output_->underruns();
  // One line per glitch, so the console shows how often the sound broke up.
  for (; underrunsSeen_ < count; ++underrunsSeen_)
    Log::warn("audio: output underrun " + std::to_string(underrunsSeen_ + 1) +
              " (nothing was ready to play)");
}

void AudioEngine::shutdown() {
  if (output_) output_->stop();
  detachDevice();
  stopAll();
  channels_.clear();
  setRecordPath("");
  Workers::joinAll();
}

}  // namespace platform
