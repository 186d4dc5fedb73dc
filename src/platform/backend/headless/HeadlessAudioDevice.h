#pragma once
// The headless backend's sound output. Nothing is played in real time: the mixer stays in
// pull mode and whatever a caller pulls counts as played, at once. A test can make the
// device refuse to open (as a machine without a sound card would), and can loop the output
// back to the microphone with an exact round trip (HeadlessAudioCapture hears it).

#include <cstdint>
#include <deque>
#include <limits>
#include <string>

#include "platform/audio/OutputDevice.h"

namespace platform {

class HeadlessAudioDevice : public OutputDevice {
 public:
  static HeadlessAudioDevice& instance();
  ~HeadlessAudioDevice() override;

  bool available() override { return true; }
  bool start(int latencyFrames) override;
  void stop() override { open_ = false; }
  bool isOpen() const override { return open_; }
  std::string lastError() const override { return lastError_; }
  std::int64_t underruns() const override { return 0; }
  std::int64_t playedFrames() const override;
  void pulled(const float* frames, int count, std::int64_t firstFrame) override;

  // Opens fail with this reason from now on ("" lets them succeed again); an open device
  // closes, as if it had gone away.
  void setFailure(const std::string& reason);
  int openAttempts() const { return openAttempts_; }

  // What is played reaches the microphone roundTripFrames later (left and right averaged);
  // a negative round trip turns the loopback off (the default).
  void setLoopback(int roundTripFrames);
  int roundTrip() const { return roundTrip_; }
  // The sample at the microphone at output frame: what played a round trip earlier, or 0.
  float heardAt(std::int64_t frame) const;
  // The microphone still needs what is heard from output frame on (max(): nothing).
  void holdFrom(std::int64_t frame);

 private:
  friend class Runtime;
  HeadlessAudioDevice();
  void trim();

  bool open_ = false;
  std::string failure_, lastError_;
  int openAttempts_ = 0;
  int roundTrip_ = -1;
  std::deque<float> history_;  // mono, from output frame historyStart_
  std::int64_t historyStart_ = 0;
  std::int64_t holdFrom_ = std::numeric_limits<std::int64_t>::max();
};

}  // namespace platform
