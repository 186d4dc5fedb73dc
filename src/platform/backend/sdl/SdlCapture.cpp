/*
 * Records mono float samples from SDL's default input device and hands them to the app thread
 * along with their time on the output's clock. SDL's audio thread runs callback(), which stamps
 * each block and puts it into the ring; drain() on the app thread takes the samples out and turns
 * the latest stamp into drainedFrame_. The two sides share the ring and atomics, and positions
 * count samples since start().
 */
#include "platform/backend/sdl/SdlCapture.h"

#include <SDL.h>

#include <string>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/Microphone.h"
#include "platform/backend/sdl/SdlAudioDevice.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace platform {

SdlCapture& SdlCapture::instance() {
  return Runtime::current().get<SdlCapture>();
}

SdlCapture::SdlCapture() {
  // The microphone that points here must outlive it.
  Microphone::captureDevice();
}

// The microphone's pointer is cleared only if it still names this object. stop() then closes the
// device before the members go, since a callback still running would write into them.
SdlCapture::~SdlCapture() {
  if (Microphone::captureDevice() == this) Microphone::setCaptureDevice(nullptr);
  stop();
}

bool SdlCapture::available() {
  if (!SDL_WasInit(SDL_INIT_AUDIO)) return false;
  // -1 means the driver cannot list its devices; the default one may still open.
  return SDL_GetNumAudioDevices(1) != 0;
}

bool SdlCapture::start(int rateHz) {
  // With the old device closed no callback runs, so the ring and the counters below can be reset
  // without a race.
  stop();
  SDL_AudioSpec want{}, have{};
  want.freq = rateHz;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlCapture::callback;
  want.userdata = this;
  ring_.clear();
  written_ = 0;
  read_ = 0;
  drainedFrame_ = -1;
  stampFrame_ = -1;
  rateHz_ = rateHz;
  // SDL converts to the rate asked for, so samples are rateHz apart.
  device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (!device_) {
    Log::warn(std::string("audio: cannot open the input device: ") + SDL_GetError());
    return false;
  }
  // SDL opens devices paused; callbacks begin here, after the state above is set.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlCapture::stop() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);  // waits for a callback under way
  device_ = 0;
}

void SdlCapture::stamp(std::int64_t sample, std::int64_t frame) {
  std::uint32_t seq = stampSeq_.load(std::memory_order_relaxed);
  stampSeq_.store(seq + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  stampSample_.store(sample, std::memory_order_relaxed);
  stampFrame_.store(frame, std::memory_order_relaxed);
  stampSeq_.store(seq + 2, std::memory_order_release);
}

// Retries while the count is odd or moved during the read: 6 before and 8 after means the pair may
// be mixed. A negative frame counts as no stamp.
bool SdlCapture::readStamp(std::int64_t* sample, std::int64_t* frame) const {
  for (;;) {
    std::uint32_t before = stampSeq_.load(std::memory_order_acquire);
    *sample = stampSample_.load(std::memory_order_relaxed);
    *frame = stampFrame_.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    std::uint32_t after = stampSeq_.load(std::memory_order_relaxed);
    if (!(before & 1) && before == after) return *frame >= 0;
  }
}

void SdlCapture::callback(void* self, unsigned char* stream, int len) {
  auto* c = static_cast<SdlCapture*>(self);
  std::size_t n = static_cast<std::size_t>(len) / sizeof(float);
  std::int64_t first = c->written_.load(std::memory_order_relaxed);
  if (c->output_ && c->rateHz_ > 0) {
    // The block took its own length to fill: its first sample came that long ago.
    std::int64_t span = static_cast<std::int64_t>(n) * AudioFormat::kSampleRate / c->rateHz_;
    c->stamp(first, c->output_->playedFrames() - span);
  }
  std::size_t put = c->ring_.write(reinterpret_cast<const float*>(stream), n);
  // Only samples that fitted are counted, which keeps positions in step with read_: if 1000 of
  // 1024 fit, written_ grows by 1000 and overruns_ by 24.
  c->written_.store(first + static_cast<std::int64_t>(put), std::memory_order_relaxed);
  if (put < n) c->overruns_.fetch_add(static_cast<std::int64_t>(n - put));
}

void SdlCapture::drain(std::vector<float>& out) {
  drainedFrame_ = -1;
  std::size_t n = ring_.fillFrames();
  if (!n) return;
  std::size_t at = out.size();
  out.resize(at + n);
  std::size_t got = ring_.read(out.data() + at, n);
  out.resize(at + got);
  std::int64_t sample = 0, frame = -1;
  // The stamp may be for a later or earlier sample than the first one drained, so the distance is
  // scaled to output frames. At two output frames per sample, a stamp of sample 3000 at frame 9000
  // puts read_ 2500 at frame 8000.
  if (got && rateHz_ > 0 && readStamp(&sample, &frame))
    drainedFrame_ = frame + (read_ - sample) * AudioFormat::kSampleRate / rateHz_;
  read_ += static_cast<std::int64_t>(got);
}

}  // namespace platform
