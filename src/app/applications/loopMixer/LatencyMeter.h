#pragma once
// Measures the round trip from the app's output to its microphone: plays five short bursts
// of seeded white noise, records the microphone over the same stretch on the duplex clock
// (each input block says which output frame was being heard), finds each burst in its own
// window by cross-correlation and reports the median. Raises a LatencyEvent on the app
// thread: COMPLETE with the round trip, a confidence figure and the spread, or ERROR with
// a message a person can act on (no microphone, no permission, too weak, unsteady, nothing
// came back).
//
// Bursts are spaced so that a burst's window (its length plus the largest round trip
// searched) ends before the next burst starts, and the sound opens with a little silence
// while the input settles. The sound starts only once the microphone delivers, so no
// burst is played before anyone listens. The correlation runs once, after recording, on a
// worker (tens of milliseconds, too long for a frame); running() stays true until then.
//
// The microphone is asked for through assets::Permissions, like a recorder, and set up
// for the measurement (unchanged gain, full rate, no silence suppression); its settings
// are put back afterwards.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "applications/loopMixer/InputClock.h"
#include "applications/loopMixer/LatencyEvent.h"
#include "applications/loopMixer/RoundTripEstimator.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"

namespace platform {
class Microphone;
class MicrophoneDataEvent;
class SampleDataEvent;
class Sound;
class SoundChannel;
class Timer;
}  // namespace platform

namespace loopMixer {

class LatencyMeter : public platform::EventDispatcher {
 public:
  static constexpr const char* COMPLETE = KVEvent::COMPLETE;
  static constexpr const char* ERROR = KVEvent::ERROR;

  static constexpr int kSampleRate = 44100;
  static constexpr int kBursts = 5;
  static constexpr int kBurstMs = 50;
  static constexpr int kLeadInMs = 100;
  static constexpr int kMaxRoundTripMs = 500;
  // Burst start to burst start: a window plus a little room.
  static constexpr int kPeriodMs = 600;
  static constexpr float kBurstLevel = 0.3f;  // peak, about -10 dBFS
  static constexpr unsigned kSeed = 20261225;
  // Below this median correlation the bursts did not come back clearly.
  static constexpr double kMinConfidence = 0.3;
  // Middle three round trips further apart than this (ms) are not one latency.
  static constexpr double kMaxSpreadMs = 3;
  // How long to wait for the input beyond the sound itself.
  static constexpr int kInputGraceMs = 5000;

  static constexpr const char* NO_MICROPHONE_MESSAGE =
      "No microphone was found, so the latency cannot be measured.";
  static constexpr const char* DENIED_MESSAGE =
      "The latency cannot be measured without permission to use the microphone.";
  static constexpr const char* TOO_WEAK_MESSAGE =
      "The signal is too weak to measure the latency. Turn the speakers up, bring the "
      "microphone closer and try again.";
  static constexpr const char* UNSTEADY_MESSAGE =
      "The result is unsteady. Keep the room quiet, leave the speakers and the microphone "
      "where they are and try again.";
  static constexpr const char* NO_INPUT_MESSAGE =
      "No sound came back from the microphone, so the latency cannot be measured.";

  LatencyMeter();
  ~LatencyMeter() override;

  // Starts a measurement (one under way starts over). The answer may come at once, inside
  // this call, when the microphone is missing or refused.
  void start();
  // Stops a measurement under way; no event follows.
  void cancel();
  bool running() const { return state_ != State::Idle; }
  // Recording is over and the result is being worked out.
  bool analysing() const { return state_ == State::Analysing; }
  // The output frame (on the mixer's clock) of the signal's first frame; -1 until it plays.
  std::int64_t signalStartFrame() const { return startFrame_; }

  // Writes a round trip into the stored latency setting (the value the recorders pad with).
  static void storeLatency(int ms);

  // Where each burst starts in the signal, and the signal's length (frames).
  static constexpr std::int64_t burstStart(int burst) {
    return std::int64_t{kSampleRate} * (kLeadInMs + burst * kPeriodMs) / 1000;
  }
  static constexpr std::int64_t signalFrames() { return burstStart(kBursts); }
  // The whole signal played, mono (the same on both sides).
  const std::vector<float>& signal() const { return signal_; }

  // What a recording that starts on the signal's first frame shows. Pure: any thread.
  struct Measurement {
    const char* failure = nullptr;  // one of the messages above, or null
    int roundTripMs = 0;
    double confidence = 0, spreadMs = 0;
    std::vector<double> burstMs;
  };
  static Measurement analyse(const RoundTripEstimator& estimator,
                             const std::vector<float>& recording);
  const RoundTripEstimator& estimator() const { return *estimator_; }

 private:
  enum class State { Idle, WaitingForPermission, WaitingForInput, Playing, Analysing };

  void doPermissionGranted();
  void doPermissionError();
  void doMicData(platform::MicrophoneDataEvent& e);
  void doSampleData(platform::SampleDataEvent& e);
  void finish();
  void report(const Measurement& m);
  void fail(const char* message);
  void stopAll();
  void raise(LatencyEvent& e);

  std::vector<float> signal_;
  // Shared with the worker, which may outlive the meter.
  std::shared_ptr<const RoundTripEstimator> estimator_;
  // Counts measurements, so a result that comes back after a cancel or restart is dropped.
  std::uint64_t generation_ = 0;
  State state_ = State::Idle;
  platform::Ref<platform::Microphone> mic_;
  double savedGain_ = 50, savedSilence_ = 10;
  int savedRate_ = 44, savedTimeout_ = 2000;
  platform::Ref<platform::Sound> sound_;
  platform::Ref<platform::SoundChannel> channel_;
  platform::Ref<platform::Timer> timeout_;
  // Output frame of the signal's first frame, once the mixer asked for it.
  std::int64_t startFrame_ = -1;
  std::vector<float> recording_;
  std::int64_t heardUpTo_ = 0;  // frames of the recording that have arrived
  InputClock inputClock_;
  platform::Subscription grantedSub_, errorSub_, micSub_, sampleSub_, timeoutSub_;
};

}  // namespace loopMixer
