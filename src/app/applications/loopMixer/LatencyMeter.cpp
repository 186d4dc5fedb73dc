/*
 * Drives one measurement through its states: start() waits for permission, the grant opens the
 * microphone, the first input block starts the sound, and later blocks fill recording_ until it
 * covers the whole signal. finish() then hands the recording to a worker, whose answer is posted
 * back to the app loop and raised as an event. Success, failure and cancelling all pass through
 * stopAll(), which releases the sound and the timer, restores the microphone and raises
 * generation_, so a late answer from an earlier run no longer matches.
 */
#include "applications/loopMixer/LatencyMeter.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "StoredKeys.h"
#include "Utils.h"
#include "assets/Permissions.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/MicrophoneDataEvent.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Timer.h"
#include "platform/core/WeakRef.h"
#include "platform/core/Workers.h"

using platform::Event;
using platform::Microphone;
using platform::MicrophoneDataEvent;
using platform::Ref;
using platform::SampleDataEvent;

namespace loopMixer {

namespace {

// 44100 * 50 / 1000 gives 2205 frames for a burst, and 22050 frames for the longest round trip
// searched.
constexpr int kBurstFrames = LatencyMeter::kSampleRate * LatencyMeter::kBurstMs / 1000;
constexpr int kMaxLagFrames = LatencyMeter::kSampleRate * LatencyMeter::kMaxRoundTripMs / 1000;

// The same seeded noise every time, so a measurement can be repeated exactly.
std::vector<float> makeBurst() {
  std::mt19937 random(LatencyMeter::kSeed);
  std::uniform_real_distribution<float> level(-LatencyMeter::kBurstLevel,
                                              LatencyMeter::kBurstLevel);
  std::vector<float> burst(kBurstFrames);
  for (float& v : burst) v = level(random);
  return burst;
}

// Bursts start at frames 4410, 30870 and so on, 26460 apart, in a signal of 136710 frames that is
// silent everywhere else.
std::vector<float> makeSignal(const std::vector<float>& burst) {
  std::vector<float> signal(static_cast<std::size_t>(LatencyMeter::signalFrames()), 0.0f);
  for (int b = 0; b < LatencyMeter::kBursts; ++b)
    std::copy(burst.begin(), burst.end(),
              signal.begin() + static_cast<std::ptrdiff_t>(LatencyMeter::burstStart(b)));
  return signal;
}

// Takes a copy to sort, so the caller's order survives. The list must not be empty; with five
// values it returns the third smallest.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

// makeBurst() runs twice but gives the same noise both times, so the estimator searches for
// exactly what the signal plays.
LatencyMeter::LatencyMeter()
    : signal_(makeSignal(makeBurst())),
      estimator_(std::make_shared<const RoundTripEstimator>(makeBurst(), kMaxLagFrames)) {
  static_assert(kBursts % 2 == 1, "the median is one burst's");
  static_assert(kBurstMs + kMaxRoundTripMs < kPeriodMs, "a window must end before the next burst");
}

LatencyMeter::~LatencyMeter() {
  stopAll();
}

void LatencyMeter::storeLatency(int ms) {
  Utils::setStoredValue(StoredKeys::latency, std::to_string(std::max(ms, 0)));
}

void LatencyMeter::start() {
  // Holds the meter while it runs, since a refusal can raise an event inside this call and a
  // listener may let go of the meter. The state is set and the handlers are subscribed before
  // asking, or an immediate answer would be missed.
  Ref<LatencyMeter> self(this);
  stopAll();
  state_ = State::WaitingForPermission;
  // Kept while the meter lives: the service answers on its one shared object, and
  // answers to other requests pass by a meter that is not waiting.
  if (!grantedSub_.active()) {
    assets::Permissions& p = assets::Permissions::instance();
    grantedSub_ = p.on(assets::Permissions::GRANTED, [this](Event&) { doPermissionGranted(); });
    errorSub_ = p.on(assets::Permissions::ERROR, [this](Event&) { doPermissionError(); });
  }
  assets::Permissions::microphonePermission(Microphone::getMicrophone().get());
}

void LatencyMeter::cancel() {
  stopAll();
}

void LatencyMeter::stopAll() {
  state_ = State::Idle;
  // Raised on every stop, even when idle; finish() reads it only after its own stopAll(), so the
  // worker carries the number that is still current.
  ++generation_;
  sampleSub_.reset();
  if (channel_) channel_->stop();
  channel_ = nullptr;
  sound_ = nullptr;
  timeoutSub_.reset();
  if (timeout_) timeout_->stop();
  timeout_ = nullptr;
  if (mic_) {
    // The microphone stops capturing when its last listener goes.
    micSub_.reset();
    // The saved values are only meaningful once doPermissionGranted() has filled them, which is
    // the case whenever mic_ is set outside that method.
    mic_->setGain(savedGain_);
    mic_->setRate(savedRate_);
    mic_->setSilenceLevel(savedSilence_, savedTimeout_);
    mic_ = nullptr;
  }
  startFrame_ = -1;
  inputClock_.reset();
  heardUpTo_ = 0;
}

void LatencyMeter::doPermissionGranted() {
  if (state_ != State::WaitingForPermission) return;
  mic_ = Microphone::getMicrophone();
  if (!mic_) {
    fail(NO_MICROPHONE_MESSAGE);
    return;
  }
  // Read before the setters below overwrite them; stopAll() writes them back.
  savedGain_ = mic_->gain();
  savedRate_ = mic_->rate();
  savedSilence_ = mic_->silenceLevel();
  savedTimeout_ = mic_->silenceTimeout();
  // The input as it is, one sample per output frame, quiet stretches included.
  mic_->setGain(50);
  mic_->setRate(44);
  mic_->setSilenceLevel(0);
  state_ = State::WaitingForInput;
  micSub_ = mic_->on<MicrophoneDataEvent>(Microphone::SAMPLE_DATA,
                                          [this](MicrophoneDataEvent& e) { doMicData(e); });
  // The signal lasts 3100 ms, so with the grace the timer gives up after 8100 ms. It covers both
  // an input that never starts and one that dries up midway.
  timeout_ = platform::make<platform::Timer>(
      static_cast<double>(signalFrames()) * 1000.0 / kSampleRate + kInputGraceMs, 1);
  timeoutSub_ =
      timeout_->on(platform::Timer::TIMER_COMPLETE, [this](Event&) { fail(NO_INPUT_MESSAGE); });
  timeout_->start();
}

void LatencyMeter::doPermissionError() {
  if (state_ != State::WaitingForPermission) return;
  fail(Microphone::isSupported() ? DENIED_MESSAGE : NO_MICROPHONE_MESSAGE);
}

void LatencyMeter::doMicData(MicrophoneDataEvent& e) {
  if (state_ == State::WaitingForInput) {
    // The input runs: from now on nothing played goes unheard.
    state_ = State::Playing;
    // Starts as silence, so stretches for which no input arrives count as zeros. This first block
    // only triggers the sound and is not recorded itself.
    recording_.assign(signal_.size(), 0.0f);
    sound_ = platform::make<platform::Sound>();
    sampleSub_ = sound_->on<SampleDataEvent>(SampleDataEvent::SAMPLE_DATA,
                                             [this](SampleDataEvent& s) { doSampleData(s); });
    channel_ = sound_->play();
    return;
  }
  if (state_ != State::Playing || startFrame_ < 0) return;
  const auto count = static_cast<std::int64_t>(e.count());
  const std::int64_t first = inputClock_.firstFrame(e);
  const auto total = static_cast<std::int64_t>(recording_.size());
  for (std::int64_t i = 0; i < count; ++i) {
    // Position within the signal: with startFrame_ at 10000, a block whose first frame is 9900 has
    // its first 100 samples skipped, and sample 100 lands at index 0.
    const std::int64_t at = first + i - startFrame_;
    if (at < 0) continue;
    if (at >= total) break;
    recording_[static_cast<std::size_t>(at)] = e[static_cast<std::size_t>(i)];
    heardUpTo_ = std::max(heardUpTo_, at + 1);
  }
  if (heardUpTo_ >= total) finish();
}

void LatencyMeter::doSampleData(SampleDataEvent& e) {
  // The mixer asks for a block just before it mixes it, so the clock says where the signal
  // starts on the output.
  if (e.position() == 0) startFrame_ = platform::AudioEngine::instance().mixedFrames();
  const auto total = static_cast<std::int64_t>(signal_.size());
  // Past the end of the signal, from equals total and n is 0, so nothing is written; the last
  // block may be shorter than kMaxFrames.
  const std::int64_t from = std::clamp<std::int64_t>(e.position(), 0, total);
  const std::int64_t n = std::min<std::int64_t>(SampleDataEvent::kMaxFrames, total - from);
  for (std::int64_t i = 0; i < n; ++i) {
    const float v = signal_[static_cast<std::size_t>(from + i)];
    e.writeFrame(v, v);
  }
}

void LatencyMeter::finish() {
  // The recording is moved out before stopAll(), and the worker shares its ownership along with
  // the estimator's, so neither depends on the meter staying alive.
  auto recording = std::make_shared<const std::vector<float>>(std::move(recording_));
  stopAll();
  state_ = State::Analysing;
  platform::WeakRef<LatencyMeter> weak(this);
  platform::Workers::run([weak, generation = generation_, estimator = estimator_, recording] {
    Measurement m = analyse(*estimator, *recording);
    if (platform::Workers::stopping()) return;
    platform::AppLoop::instance().post([weak, generation, m = std::move(m)] {
      // The weak reference is locked only here, on the app loop. A meter that is gone, cancelled
      // or started again drops the result.
      Ref<LatencyMeter> self = weak.lock();
      if (self && self->state_ == State::Analysing && self->generation_ == generation)
        self->report(m);
    });
  });
}

void LatencyMeter::report(const Measurement& m) {
  // The state returns to Idle before the event goes out, so a listener sees running() as false and
  // may start the next measurement from its handler.
  Ref<LatencyMeter> self(this);
  state_ = State::Idle;
  LatencyEvent e(m.failure ? ERROR : COMPLETE, m.failure ? m.failure : "");
  e.roundTripMs = m.roundTripMs;
  e.confidence = m.confidence;
  e.spreadMs = m.spreadMs;
  e.burstMs = m.burstMs;
  raise(e);
}

void LatencyMeter::fail(const char* message) {
  Ref<LatencyMeter> self(this);
  // Everything is released before the event is raised, so a start() from a listener is not undone
  // afterwards.
  stopAll();
  LatencyEvent e(ERROR, message);
  raise(e);
}

void LatencyMeter::raise(LatencyEvent& e) {
  dispatchEvent(e);
}

LatencyMeter::Measurement LatencyMeter::analyse(const RoundTripEstimator& estimator,
                                                const std::vector<float>& recording) {
  Measurement m;
  std::vector<double> scores;
  for (int b = 0; b < kBursts; ++b) {
    const auto at = static_cast<std::size_t>(burstStart(b));
    RoundTripEstimator::Peak peak;
    // Each search begins at its burst's own start, so the lag found is the round trip itself. A
    // recording too short to reach the burst leaves the default peak.
    if (at < recording.size()) peak = estimator.find(recording.data() + at, recording.size() - at);
    m.burstMs.push_back(peak.lag * 1000.0 / kSampleRate);
    scores.push_back(peak.score);
  }
  std::vector<double> sorted = m.burstMs;
  std::sort(sorted.begin(), sorted.end());
  m.confidence = median(scores);
  // One stray burst on either side (a knock, a cough) does not spoil the other four.
  m.spreadMs = sorted[kBursts / 2 + 1] - sorted[kBursts / 2 - 1];
  m.roundTripMs = static_cast<int>(std::lround(sorted[kBursts / 2]));
  // A weak signal is named before an unsteady one, because lags found on poor matches scatter
  // anyway. The figures stay filled in beside the failure.
  if (m.confidence < kMinConfidence)
    m.failure = TOO_WEAK_MESSAGE;
  else if (m.spreadMs > kMaxSpreadMs)
    m.failure = UNSTEADY_MESSAGE;
  return m;
}

}  // namespace loopMixer
