#include "applications/loopMixer/AudioRecorder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "assets/KVEvent.h"
#include "assets/Permissions.h"
#include "objects/Alert.h"
#include "objects/Tracer.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/MicrophoneDataEvent.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/core/Runtime.h"
#include "platform/core/WeakRef.h"

using platform::Event;
using platform::Microphone;
using platform::MicrophoneDataEvent;
using platform::Ref;
using platform::SampleDataEvent;

namespace objects {

namespace {
// The refusal alert on screen, shared by every recorder: one REC press asks once per
// armed track, and the person should see the answer once.
struct RefusalAlert {
  platform::WeakRef<Alert> shown;
};

// A day of silence is far beyond any latency; it keeps the sum from overflowing.
constexpr std::int64_t kMaxLatencyFrames = std::int64_t{AudioRecorder::kSampleRate} * 86400;
}  // namespace

AudioRecorder::AudioRecorder(const std::string& songName, int trackIndex,
                             const std::string& trackName)
    : sound_(platform::make<platform::Sound>()),
      channel_(platform::make<platform::SoundChannel>()),
      takeFile_(songName, trackIndex, trackName) {
  sampleSub_ = sound_->on<SampleDataEvent>(SampleDataEvent::SAMPLE_DATA,
                                           [this](SampleDataEvent& e) { doSampleData(e); });
}

AudioRecorder::~AudioRecorder() = default;

void AudioRecorder::doRecordClick(std::int64_t passStartFrame, std::int64_t roundTripFrames) {
  Ref<AudioRecorder> self(this);
  if (disposed()) return;
  doStopClick();
  timelineStart_ = passStartFrame;
  roundTrip_ = std::max<std::int64_t>(0, roundTripFrames);
  inputClock_.reset();
  // What the track had until now stays for one undo.
  previousTake_ = std::move(take_);
  previousHadTake_ = hasTake_;
  canUndo_ = true;
  take_ = {};
  readPos_ = 0;
  hasTake_ = true;
  if (!takeFile_.begin(previousHadTake_))
    Tracer::instance().doTrace("The take cannot be kept on disk; it lives in memory only.");
  recording_ = true;
  waitingForMic_ = true;
  // Kept until destroy: the service answers on its one shared object.
  if (!grantedSub_.active()) {
    assets::Permissions& p = assets::Permissions::instance();
    grantedSub_ = p.on(assets::Permissions::GRANTED, [this](Event&) { doPermissionGranted(); });
    errorSub_ = p.on<KVEvent>(assets::Permissions::ERROR,
                              [this](KVEvent& e) { doPermissionError(e.message); });
  }
  // May answer at once.
  assets::Permissions::microphonePermission(Microphone::getMicrophone().get());
}

void AudioRecorder::doPermissionGranted() {
  // Answers to other recorders' requests pass by a recorder that is not waiting.
  if (!waitingForMic_) return;
  waitingForMic_ = false;
  Tracer::instance().doTrace(GRANTED_LINE);
  connectMicrophone();
}

void AudioRecorder::doPermissionError(const std::string& message) {
  if (!waitingForMic_) return;
  waitingForMic_ = false;
  Tracer::instance().doTrace(DENIED_LINE);
  RefusalAlert& slot = platform::Runtime::current().get<RefusalAlert>();
  Alert* open = slot.shown.get();
  if (open && !open->closed()) return;
  // The service says why (no microphone at all reads differently from a refusal).
  slot.shown = platform::make<Alert>(message.empty() ? DENIED_ALERT : message).get();
}

void AudioRecorder::connectMicrophone() {
  disconnectMicrophone();
  mic_ = Microphone::getMicrophone();
  if (!mic_) return;
  mic_->setSilenceLevel(0);
  mic_->setGain(kMicGain);
  mic_->setRate(kMicRateKhz);
  micSub_ = mic_->on<MicrophoneDataEvent>(Microphone::SAMPLE_DATA,
                                          [this](MicrophoneDataEvent& e) { doMicData(e); });
}

void AudioRecorder::disconnectMicrophone() {
  // The microphone stops capturing when its last listener goes.
  micSub_.reset();
  mic_ = nullptr;
}

void AudioRecorder::doMicData(MicrophoneDataEvent& e) {
  if (!recording_) return;
  if (timelineStart_ < 0) {
    appendFrames(e.samples(), e.count());
    return;
  }
  const auto count = static_cast<std::int64_t>(e.count());
  const std::int64_t first = inputClock_.firstFrame(e);
  // Where this block's first sample belongs in the take.
  const std::int64_t at = first - roundTrip_ - timelineStart_;
  const auto have = static_cast<std::int64_t>(take_.size() / 2);
  // Input from before the pass, or heard again after a jitter of the clock, is dropped.
  const std::int64_t skip = std::clamp<std::int64_t>(std::max(-at, have - at), 0, count);
  if (skip == count) return;
  if (at > have) {
    // What the microphone missed (it was still opening) is silence.
    std::vector<float> gap(static_cast<std::size_t>(std::min<std::int64_t>(at - have, 4096)), 0.0f);
    for (std::int64_t left = at - have; left > 0;) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, 4096));
      appendFrames(gap.data(), n);
      left -= static_cast<std::int64_t>(n);
    }
  }
  appendFrames(e.samples() + skip, static_cast<std::size_t>(count - skip));
}

void AudioRecorder::appendFrames(const float* mono, std::size_t count) {
  const std::size_t start = take_.size();
  take_.resize(start + count * 2);
  float* out = take_.data() + start;
  for (std::size_t i = 0; i < count; ++i) {
    out[2 * i] = mono[i];
    out[2 * i + 1] = mono[i];
  }
  takeFile_.append(out, count);
}

void AudioRecorder::restoreTake(std::vector<float> interleaved) {
  Ref<AudioRecorder> self(this);
  if (disposed()) return;
  doStopClick();
  interleaved.resize(interleaved.size() / 2 * 2);
  take_ = std::move(interleaved);
  hasTake_ = true;
  canUndo_ = false;
  previousTake_ = {};
  previousHadTake_ = false;
  readPos_ = 0;
}

void AudioRecorder::doPlayClick() {
  Ref<AudioRecorder> self(this);
  if (disposed()) return;
  doStopClick();
  playing_ = true;
  readPos_ = 0;
  paddedFrames_ = 0;
  channel_ = sound_->play();
  completeSub_ =
      channel_->on(platform::SoundChannel::SOUND_COMPLETE, [this](Event&) { playing_ = false; });
}

void AudioRecorder::doStopClick() {
  if (recording_) doStopRecording();
  if (playing_) {
    playing_ = false;
    completeSub_.reset();
    channel_->stop();
  }
}

void AudioRecorder::doStopRecording() {
  recording_ = false;
  waitingForMic_ = false;
  disconnectMicrophone();
  takeFile_.close();
}

void AudioRecorder::addLatencyMilliseconds(int ms) {
  // 44.1 frames a millisecond, rounded half up: exact in integers.
  const std::int64_t half = std::int64_t{ms} * 441 + 5;  // (frames + 0.5) × 10
  const std::int64_t frames = half >= 0 ? half / 10 : -((-half + 9) / 10);
  latencyFrames_ = std::clamp(latencyFrames_ + frames, -kMaxLatencyFrames, kMaxLatencyFrames);
}

void AudioRecorder::doSampleData(SampleDataEvent& e) {
  int frames = 0;
  while (paddedFrames_ < latencyFrames_ && frames < kMaxFrames) {
    e.writeFrame(0.0f, 0.0f);
    ++paddedFrames_;
    ++frames;
  }
  const std::size_t left = readPos_ < take_.size() ? (take_.size() - readPos_) / 2 : 0;
  const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(kMaxFrames - frames));
  if (n > 0)
    readPos_ +=
        static_cast<std::size_t>(e.writeFloats(take_.data() + readPos_, static_cast<int>(n * 2)));
}

bool AudioRecorder::undoTake() {
  Ref<AudioRecorder> self(this);
  if (!canUndo_ || disposed()) return false;
  doStopClick();
  take_ = std::move(previousTake_);
  previousTake_ = {};
  hasTake_ = previousHadTake_;
  previousHadTake_ = false;
  canUndo_ = false;
  readPos_ = 0;
  takeFile_.restorePrevious(hasTake_);
  return true;
}

void AudioRecorder::destroy() {
  if (disposed()) return;
  Ref<AudioRecorder> self(this);
  doStopClick();
  disconnectMicrophone();
  grantedSub_.reset();
  errorSub_.reset();
  sampleSub_.reset();
  completeSub_.reset();
  takeFile_.close();
  markDisposed();
  removeAllListeners();
}

}  // namespace objects
