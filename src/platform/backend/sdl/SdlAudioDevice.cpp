#include "platform/backend/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/Microphone.h"
#include "platform/backend/sdl/SdlCapture.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

SDL_AudioDeviceID gDevice = 0;
std::atomic<std::int64_t> gUnderruns{0};
std::atomic<bool> gStarted{false};

void callback(void*, Uint8* stream, int len) {
  auto* out = reinterpret_cast<float*>(stream);
  std::size_t frames = static_cast<std::size_t>(len) / (sizeof(float) * 2);
  std::size_t got = AudioEngine::instance().ring().read(out, frames);
  if (got < frames) {
    std::memset(out + got * 2, 0, (frames - got) * 2 * sizeof(float));
    if (gStarted.load(std::memory_order_relaxed)) gUnderruns.fetch_add(1);
  }
}

}  // namespace

bool SdlAudioDevice::open(int latencyFrames) {
  close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::error(std::string("audio: SDL audio unavailable: ") + SDL_GetError());
    return false;
  }
  AudioEngine& engine = AudioEngine::instance();
  engine.setLatencyFrames(latencyFrames);
  // The device's own period: a quarter of the latency, a power of two from 256 to 1024.
  int period = 256;
  while (period * 2 <= std::min(engine.latencyFrames() / 4, 1024)) period *= 2;

  SDL_AudioSpec want{}, have{};
  want.freq = AudioFormat::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(period);
  want.callback = callback;
  gDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!gDevice) {
    Log::error(std::string("audio: cannot open the output device: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  gUnderruns = 0;
  engine.attachDevice(have.samples ? have.samples : period);
  gStarted = true;
  SDL_PauseAudioDevice(gDevice, 0);
  Microphone::setCaptureDevice(&SdlCapture::instance());
  Log::info(std::string("audio: output on ") + SDL_GetCurrentAudioDriver() + ", " +
            std::to_string(engine.latencyFrames()) + " frames latency");
  return true;
}

void SdlAudioDevice::close() {
  if (!gDevice) return;
  if (Microphone::captureDevice() == &SdlCapture::instance()) Microphone::setCaptureDevice(nullptr);
  SdlCapture::instance().stop();
  gStarted = false;
  SDL_CloseAudioDevice(gDevice);  // waits for a callback under way
  gDevice = 0;
  AudioEngine::instance().detachDevice();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioDevice::isOpen() {
  return gDevice != 0;
}

std::int64_t SdlAudioDevice::underruns() {
  return gUnderruns.load();
}

}  // namespace platform
