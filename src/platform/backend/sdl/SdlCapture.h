#pragma once
// The SDL microphone: a capture device opened on demand (mono float at the rate the
// microphone asks for); its callback only writes into a lock-free ring that the app
// thread drains. Each callback also stamps its block on the output's clock: the frames
// the output has played when the block was handed over, less the block's own length, is
// when its first sample arrived.

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioRing.h"
#include "platform/audio/CaptureDevice.h"

namespace platform {

class SdlAudioDevice;

class SdlCapture : public CaptureDevice {
 public:
  static SdlCapture& instance();
  ~SdlCapture() override;

  bool available() override;
  bool start(int rateHz) override;
  void stop() override;
  void drain(std::vector<float>& out) override;
  std::int64_t drainedFrame() const override { return drainedFrame_; }

  // The output whose clock stamps the input (null: none, no stamps); while stopped only.
  void setOutput(const SdlAudioDevice* output) { output_ = output; }
  // Samples lost because the app thread did not drain in time.
  std::int64_t overruns() const { return overruns_.load(); }

 private:
  friend class Runtime;
  SdlCapture();
  static void callback(void* self, unsigned char* stream, int len);
  void stamp(std::int64_t sample, std::int64_t frame);
  bool readStamp(std::int64_t* sample, std::int64_t* frame) const;

  std::uint32_t device_ = 0;
  int rateHz_ = 0;
  const SdlAudioDevice* output_ = nullptr;
  AudioRing ring_{1 << 16, 1};
  std::atomic<std::int64_t> overruns_{0};
  std::atomic<std::int64_t> written_{0};  // samples put into the ring (callback)
  std::int64_t read_ = 0;                 // samples taken out of it (app thread)
  std::int64_t drainedFrame_ = -1;
  // The latest stamp, published by the callback under a sequence count (odd: writing).
  std::atomic<std::uint32_t> stampSeq_{0};
  std::atomic<std::int64_t> stampSample_{0};
  std::atomic<std::int64_t> stampFrame_{-1};
};

}  // namespace platform
