#pragma once
// One playing sound, made by Sound::play (or idle, when made directly: peaks 0, stop does
// nothing). Volume and pan changes reach the next mixed block, gliding over 64 frames so
// a fader never clicks. "soundComplete" is raised when the sound ends by itself, never
// after stop().

#include <cstdint>
#include <memory>

#include "platform/audio/SoundTransform.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Ref.h"

namespace platform {

class Sound;

class SoundChannel : public EventDispatcher {
 public:
  static constexpr const char* SOUND_COMPLETE = Event::SOUND_COMPLETE;

  // An idle channel.
  SoundChannel();
  ~SoundChannel() override;

  // Peak level (0..1, after volume and pan) of what the channel plays now: the loudest
  // sample of its latest 1024 frames or so.
  double leftPeak() const;
  double rightPeak() const;
  // Milliseconds into the sound (a generated sound: of its output so far).
  double position() const;
  bool isPlaying() const { return state_ == State::Playing; }
  void stop();

  const SoundTransform& soundTransform() const { return transform_; }
  void setSoundTransform(const SoundTransform& t) { transform_ = t; }
  double volume() const { return transform_.volume; }
  void setVolume(double v) { transform_.volume = v; }
  double pan() const { return transform_.pan; }
  void setPan(double p) { transform_.pan = p; }

  Sound* sound() const { return sound_.get(); }

 private:
  friend class Sound;
  friend class AudioEngine;
  enum class State { Idle, Playing, Ended, Stopped };
  static constexpr int kRampFrames = 64;
  static constexpr int kPeakWindow = 1024;

  SoundChannel(Ref<Sound> sound, bool generated, std::int64_t startFrame, int loops,
               SoundTransform transform);
  void start();
  // Mixer, app thread: before a block of n frames (raises the sample requests it needs).
  void prepare(int n);
  // Mixer: adds the next n frames into out (interleaved stereo).
  void render(float* out, int n);
  bool ended() const { return state_ == State::Ended; }

  void requestBlock();
  void renderDecoded(float* out, int n);
  void renderGenerated(float* out, int n);
  void mixSpan(const float* src, float* out, int n);
  void clearPeaks();

  Ref<Sound> sound_;
  bool generated_ = false;
  State state_ = State::Idle;
  SoundTransform transform_;
  float gainL_ = 0, gainR_ = 0;  // what the last frame used
  bool gainsSet_ = false;

  std::int64_t pos_ = 0;  // decoded: next frame of the sound
  int loopsLeft_ = 1;     // passes still to play, this one included
  std::int64_t played_ = 0;

  // Generated: frames received from the handler and not yet mixed, in floats. The
  // handler writes straight in behind what is left of the previous block.
  std::unique_ptr<float[]> pending_;
  int pendingBegin_ = 0, pendingEnd_ = 0;
  int pendingFrames() const { return (pendingEnd_ - pendingBegin_) / 2; }
  std::int64_t requested_ = 0;
  bool lastBlock_ = false;

  float winL_ = 0, winR_ = 0, lastL_ = 0, lastR_ = 0;
  int winFrames_ = 0;
};

}  // namespace platform
