/*
 * Turns captured mono samples into SAMPLE_DATA events. One microphone, its device and the
 * permission state are shared per runtime. A pump on the app loop opens the device only while
 * permission is granted and someone listens, stops it otherwise, and hands what it drained to
 * deliver, which applies gain, measures activity, holds back long silence and dispatches block by
 * block. Rate and listener changes therefore take effect at the next pump, not at once.
 */
#include "platform/audio/Microphone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/CaptureDevice.h"
#include "platform/audio/MicrophoneDataEvent.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/core/WeakRef.h"

namespace platform {

namespace {

struct Shared {
  // The loop must outlive the microphone kept here (its destructor removes a pump).
  Shared() { AppLoop::instance(); }
  CaptureDevice* device = nullptr;
  std::string status = PermissionEvent::GRANTED;
  // What requestPermission puts in place of an UNKNOWN status.
  std::string answer = PermissionEvent::GRANTED;
  Ref<Microphone> mic;
};

Shared& shared() {
  return Runtime::current().get<Shared>();
}

}  // namespace

bool Microphone::isSupported() {
  CaptureDevice* d = shared().device;
  return d && d->available();
}

Ref<Microphone> Microphone::getMicrophone() {
  if (!isSupported()) return nullptr;
  Shared& s = shared();
  if (!s.mic) s.mic = Ref<Microphone>::adopt(new Microphone());
  return s.mic;
}

void Microphone::setCaptureDevice(CaptureDevice* device) {
  Shared& s = shared();
  if (s.device == device) return;
  // The old device stops before it is swapped out; clearing capturing_ then lets the next pump
  // start the new one.
  if (s.mic && s.mic->capturing_ && s.device) s.device->stop();
  if (s.mic) s.mic->capturing_ = false;
  s.device = device;
}

CaptureDevice* Microphone::captureDevice() {
  return shared().device;
}

void Microphone::setPermissionStatus(const std::string& status) {
  shared().status = status;
}
void Microphone::setPermissionAnswer(const std::string& status) {
  shared().answer = status;
}

Microphone::Microphone() {
  pump_ = AppLoop::instance().addServicePump([this] { pump(); });
}

Microphone::~Microphone() {
  AppLoop::instance().removePump(pump_);
  if (capturing_ && shared().device) shared().device->stop();
}

std::string Microphone::permissionStatus() const {
  return shared().status;
}

void Microphone::requestPermission() {
  Shared& s = shared();
  // Only an UNKNOWN status takes the answer; a decided one stays. The event is posted, so a
  // listener added right after this call still hears it.
  if (s.status == PermissionEvent::UNKNOWN) s.status = s.answer;
  WeakRef<Microphone> weak(this);
  AppLoop::instance().post([weak] {
    if (auto m = weak.lock()) m->dispatchEvent(PermissionEvent(shared().status));
  });
}

void Microphone::setGain(double g) {
  gain_ = std::isfinite(g) ? std::clamp(g, 0.0, 100.0) : 50;
}

void Microphone::setRate(int khz) {
  static const int kRates[] = {5, 8, 11, 16, 22, 44};
  // The nearest rate wins, and a tie keeps the earlier candidate because the test is strict: 30
  // gives 22, 19 gives 16, 33 stays at 44.
  int best = 44;
  for (int r : kRates)
    if (std::abs(r - khz) < std::abs(best - khz)) best = r;
  rate_ = best;
}

int Microphone::rateHz() const {
  switch (rate_) {
    case 5:
      return 5512;
    case 8:
      return 8000;
    case 11:
      return 11025;
    case 16:
      return 16000;
    case 22:
      return 22050;
    default:
      return 44100;
  }
}

void Microphone::setSilenceLevel(double level, int timeoutMs) {
  silenceLevel_ = std::isfinite(level) ? std::clamp(level, 0.0, 100.0) : 0;
  // A negative timeout keeps the previous one.
  if (timeoutMs >= 0) silenceTimeout_ = timeoutMs;
}

bool Microphone::wantsSamples() const {
  return shared().status == PermissionEvent::GRANTED && hasEventListener(SAMPLE_DATA);
}

void Microphone::pump() {
  CaptureDevice* dev = shared().device;
  bool want = dev && wantsSamples();
  // capturing_ implies a device, since setCaptureDevice clears it on every change, so dev is not
  // null here. Stopping comes before starting, so a new rate reopens the device within the same
  // pump.
  if (capturing_ && (!want || deviceRate_ != rateHz())) {
    dev->stop();
    capturing_ = false;
    activity_ = 0;
  }
  if (want && !capturing_) {
    deviceRate_ = rateHz();
    capturing_ = dev->start(deviceRate_);
    if (!capturing_) {
      Log::warn("Microphone: the input device cannot be opened");
      return;
    }
  }
  if (!capturing_) return;
  raw_.clear();
  dev->drain(raw_);
  if (!raw_.empty()) deliver(raw_.data(), raw_.size(), dev->drainedFrame());
}

void Microphone::deliver(const float* mono, std::size_t count, std::int64_t outputFrame) {
  if (!mono || !wantsSamples()) return;
  if (!capturing_) fed_ = true;
  // A listener may drop the last outside reference while the loop is still running.
  Ref<Microphone> keep(this);
  // Gain 50 leaves samples unchanged, 100 doubles them and 0 mutes.
  const float g = static_cast<float>(gain_ / 50.0);
  for (std::size_t at = 0; at < count;) {
    std::size_t n = std::min(kBlockSamples, count - at);
    block_.resize(n);
    float peak = 0;
    for (std::size_t i = 0; i < n; ++i) {
      float v = std::clamp(mono[at + i] * g, -1.0f, 1.0f);
      // NaN passes through clamp and is the only value unequal to itself; it becomes silence.
      if (!(v == v)) v = 0;
      block_[i] = v;
      peak = std::max(peak, std::abs(v));
    }
    // Advanced before the silence check, whose continue would otherwise repeat this block. The
    // block's start is then at - n: starting at sample 2048 at 22050 Hz, it lies 4096 output
    // frames after outputFrame.
    at += n;
    activity_ = std::round(peak * 100.0);
    // Silence suppression: a quiet stretch longer than the timeout is not passed on.
    double ms = n * 1000.0 / rateHz();
    // With a timeout of 25 and quiet blocks of 10 ms, the first two still go out and the third, at
    // 30, is held back; one loud block restarts the count.
    if (silenceLevel_ > 0 && activity_ < silenceLevel_) {
      quietMs_ += ms;
      if (quietMs_ > silenceTimeout_) continue;
    } else {
      quietMs_ = 0;
    }
    // Input samples are rateHz() apart on the output's 44 100 Hz clock.
    std::int64_t frame = outputFrame < 0 ? -1
                                         : outputFrame + static_cast<std::int64_t>(at - n) *
                                                             AudioFormat::kSampleRate / rateHz();
    MicrophoneDataEvent e(block_.data(), n, frame);
    dispatchEvent(e);
    if (!wantsSamples()) break;  // the last listener left
  }
}

}  // namespace platform
