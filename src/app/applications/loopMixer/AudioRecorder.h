#pragma once
// One track's microphone take in the loop mixer: recorded into memory as interleaved
// stereo floats at 44 100 Hz (each microphone sample twice, left = right) and played back
// once as a generated sound, after a stretch of silence that makes up for the latency of
// the passes recorded since.
//
// While recording, the take is also streamed to a WAV in the cache folder (TakeFile), so
// a crash loses at most the last half second. The take before the current one is kept,
// so the latest REC can be undone once.
//
// The microphone is asked for through assets::Permissions; only a recorder that is still
// recording and waiting for that answer acts on it, and of several recorders refused at
// once only one shows the alert.

#include <cstdint>
#include <string>
#include <vector>

#include "applications/loopMixer/InputClock.h"
#include "applications/loopMixer/TakeFile.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"

namespace platform {
class Microphone;
class MicrophoneDataEvent;
class SampleDataEvent;
class Sound;
class SoundChannel;
}  // namespace platform

namespace objects {

class AudioRecorder : public platform::EventDispatcher {
 public:
  static constexpr int kSampleRate = 44100;
  // Frames answered per sample request at most.
  static constexpr int kMaxFrames = 4096;
  // How the microphone is set up for a take: no silence suppression.
  static constexpr double kMicGain = 70;
  static constexpr int kMicRateKhz = 44;
  static constexpr const char* GRANTED_LINE = "Microphone permission granted!";
  static constexpr const char* DENIED_LINE = "Microphone permission denied.";
  static constexpr const char* DENIED_ALERT =
      "You have not given permission to use the microphone.";

  // songName and trackName only name the take's file in the cache folder; trackIndex
  // (from 0) keeps tracks of the same name apart (negative: left out).
  explicit AudioRecorder(const std::string& songName = "", int trackIndex = -1,
                         const std::string& trackName = "");
  ~AudioRecorder() override;

  // Starts a new take: the current one is kept for undoTake(), the microphone is asked for,
  // and samples are taken from the moment it is granted. The latency amount is kept.
  // With passStartFrame (the mixer frame at which the pass's loops start), the take is laid
  // on the duplex clock instead: its frame 0 is what the person heard at passStartFrame,
  // and input arriving roundTripFrames after the output it answers lands beside it, so the
  // take plays in time with loops started together with it, however long the microphone
  // took to open (silence fills what it missed).
  void doRecordClick(std::int64_t passStartFrame = -1, std::int64_t roundTripFrames = 0);
  // A take kept from an earlier run (interleaved stereo): it becomes the track's take, with
  // nothing to undo.
  void restoreTake(std::vector<float> interleaved);
  // Stops first, then plays the take from its start, padding included.
  void doPlayClick();
  // Ends a recording and stops playback; nothing when neither runs.
  void doStopClick();
  void doStopRecording();
  // Adds round(44 100 × ms / 1000) frames of silence before the take (halves upward).
  void addLatencyMilliseconds(int ms);
  // Brings back what the track had before the latest doRecordClick (a take or none), once.
  // False when there is nothing to bring back.
  bool undoTake();
  // Stops everything, lets go of the microphone, the permission service and the file, and
  // answers no more sample requests.
  void destroy();

  bool recording() const { return recording_; }
  bool playing() const { return playing_; }
  // Whether the track has a take (an empty one too: REC was pressed).
  bool hasTake() const { return hasTake_; }
  bool canUndo() const { return canUndo_; }
  // The take, interleaved left, right.
  const std::vector<float>& take() const { return take_; }
  std::int64_t latencyOffsetFrames() const { return latencyFrames_; }
  platform::Sound* sound() const { return sound_.get(); }
  // The current playback's channel (an idle one before the first).
  platform::SoundChannel* channel() const { return channel_.get(); }
  // Where the current take is streamed to.
  std::string takePath() const { return takeFile_.path(); }
  bool takeFileOpen() const { return takeFile_.isOpen(); }

 private:
  void connectMicrophone();
  void disconnectMicrophone();
  void doPermissionGranted();
  void doPermissionError(const std::string& message);
  void doMicData(platform::MicrophoneDataEvent& e);
  void appendFrames(const float* mono, std::size_t count);
  void doSampleData(platform::SampleDataEvent& e);

  std::vector<float> take_;
  std::vector<float> previousTake_;
  bool hasTake_ = false, previousHadTake_ = false, canUndo_ = false;
  bool recording_ = false;
  // Recording, and the permission's answer has not come yet.
  bool waitingForMic_ = false;
  bool playing_ = false;
  std::int64_t latencyFrames_ = 0;
  // The duplex clock of the take being recorded (-1: none) and the round trip taken off.
  std::int64_t timelineStart_ = -1;
  std::int64_t roundTrip_ = 0;
  loopMixer::InputClock inputClock_;
  std::int64_t paddedFrames_ = 0;
  std::size_t readPos_ = 0;  // next value of the take to play

  platform::Ref<platform::Microphone> mic_;
  platform::Ref<platform::Sound> sound_;
  platform::Ref<platform::SoundChannel> channel_;
  platform::Subscription micSub_, sampleSub_, completeSub_, grantedSub_, errorSub_;
  loopMixer::TakeFile takeFile_;
};

}  // namespace objects
