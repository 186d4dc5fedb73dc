#pragma once
// The SDL microphone: a capture device opened on demand (mono float at the rate the
// microphone asks for); its callback only writes into a lock-free ring that the app
// thread drains.

#include <atomic>
#include <cstdint>

#include "platform/audio/AudioRing.h"
#include "platform/audio/CaptureDevice.h"

namespace platform {

class SdlCapture : public CaptureDevice {
 public:
  static SdlCapture& instance();

  bool available() override;
  bool start(int rateHz) override;
  void stop() override;
  void drain(std::vector<float>& out) override;

  // Samples lost because the app thread did not drain in time.
  std::int64_t overruns() const { return overruns_.load(); }

 private:
  SdlCapture() = default;
  static void callback(void* self, unsigned char* stream, int len);
  std::uint32_t device_ = 0;
  AudioRing ring_{1 << 16, 1};
  std::atomic<std::int64_t> overruns_{0};
};

}  // namespace platform
