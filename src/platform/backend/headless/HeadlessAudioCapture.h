#pragma once
// The headless backend's microphone: present or not as a test says; its samples are
// handed in by HeadlessAudio::feedMicrophone rather than captured.

#include "platform/audio/CaptureDevice.h"

namespace platform {

class HeadlessAudioCapture : public CaptureDevice {
 public:
  bool available() override { return present; }
  bool start(int rateHz) override {
    running = present;
    this->rateHz = rateHz;
    return running;
  }
  void stop() override { running = false; }
  void drain(std::vector<float>&) override {}

  bool present = true;
  bool running = false;
  int rateHz = 0;
};

}  // namespace platform
