#include "platform/backend/sdl/SdlCapture.h"

#include <SDL.h>

#include "platform/core/Log.h"

namespace platform {

SdlCapture& SdlCapture::instance() {
  static SdlCapture c;
  return c;
}

bool SdlCapture::available() {
  if (!SDL_WasInit(SDL_INIT_AUDIO)) return false;
  // -1 means the driver cannot list its devices; the default one may still open.
  return SDL_GetNumAudioDevices(1) != 0;
}

bool SdlCapture::start(int rateHz) {
  stop();
  SDL_AudioSpec want{}, have{};
  want.freq = rateHz;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlCapture::callback;
  want.userdata = this;
  ring_.clear();
  device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (!device_) {
    Log::warn(std::string("audio: cannot open the input device: ") + SDL_GetError());
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlCapture::stop() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlCapture::callback(void* self, unsigned char* stream, int len) {
  auto* c = static_cast<SdlCapture*>(self);
  std::size_t n = static_cast<std::size_t>(len) / sizeof(float);
  std::size_t put = c->ring_.write(reinterpret_cast<const float*>(stream), n);
  if (put < n) c->overruns_.fetch_add(static_cast<std::int64_t>(n - put));
}

void SdlCapture::drain(std::vector<float>& out) {
  std::size_t n = ring_.fillFrames();
  if (!n) return;
  std::size_t at = out.size();
  out.resize(at + n);
  out.resize(at + ring_.read(out.data() + at, n));
}

}  // namespace platform
