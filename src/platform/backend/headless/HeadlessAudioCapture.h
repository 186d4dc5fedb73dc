#pragma once
// The headless backend's microphone: present or not as a test says. Its samples are handed
// in by HeadlessAudio::feedMicrophone or, with the device's loopback on, captured from
// what was played: sample j after the start arrives at output frame start + j·44100/rate
// and hears HeadlessAudioDevice::heardAt that frame, so the duplex clock is exact.

#include <cstdint>
#include <vector>

#include "platform/audio/CaptureDevice.h"

namespace platform {

class HeadlessAudioCapture : public CaptureDevice {
 public:
  static HeadlessAudioCapture& instance();
  ~HeadlessAudioCapture() override;

  bool available() override { return present; }
  bool start(int rateHz) override;
  void stop() override;
  void drain(std::vector<float>& out) override;
  std::int64_t drainedFrame() const override { return drainedFrame_; }

  bool present = true;
  bool running = false;
  int rateHz = 0;

 private:
  friend class Runtime;
  HeadlessAudioCapture();
  std::int64_t arrivalFrame(std::int64_t sample) const;

  std::int64_t startFrame_ = 0;
  std::int64_t captured_ = 0;
  std::int64_t drainedFrame_ = -1;
};

}  // namespace platform
