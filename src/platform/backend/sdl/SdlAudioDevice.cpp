/*
 * Plays the engine's ring through an SDL device and reports how far playback has come. The static
 * open and close register the object with the engine, while start and stop handle the SDL device
 * itself. The app thread and SDL's audio thread share the ring and the atomic counters, so start
 * sets the counters before unpausing, and stop closes the device before detaching it.
 */
#include "platform/backend/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/Microphone.h"
#include "platform/backend/sdl/SdlCapture.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace platform {

SdlAudioDevice& SdlAudioDevice::instance() {
  return Runtime::current().get<SdlAudioDevice>();
}

SdlAudioDevice::SdlAudioDevice() {
  // The engine owns the ring the callback reads: it must outlive the device.
  ring_ = &AudioEngine::instance().ring();
}

SdlAudioDevice::~SdlAudioDevice() {
  stop();
  AudioEngine::instance().forgetDevice(this);
  quitAudio();
}

bool SdlAudioDevice::open(int latencyFrames) {
  AudioEngine& engine = AudioEngine::instance();
  engine.setLatencyFrames(latencyFrames);
  SdlAudioDevice& d = instance();
  if (engine.outputDevice() != &d)
    engine.setOutputDevice(&d);  // opens it
  else
    engine.openDevice();
  return d.isOpen();
}

void SdlAudioDevice::close() {
  // Looks the device up without creating one, so closing when none exists does nothing.
  SdlAudioDevice* d = Runtime::current().find<SdlAudioDevice>();
  if (!d) return;
  AudioEngine& engine = AudioEngine::instance();
  if (engine.outputDevice() == d) engine.setOutputDevice(nullptr);
  d->stop();
  d->quitAudio();
}

bool SdlAudioDevice::initAudio() {
  // The flag pairs one subsystem start with one quit, however often available and start come
  // through here.
  if (audioInit_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    lastError_ = std::string("SDL audio is unavailable: ") + SDL_GetError();
    return false;
  }
  audioInit_ = true;
  return true;
}

void SdlAudioDevice::quitAudio() {
  if (!audioInit_) return;
  audioInit_ = false;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioDevice::available() {
  if (!initAudio()) return false;
  // -1 means the driver cannot list its devices; the default one may still open.
  return SDL_GetNumAudioDevices(0) != 0;
}

bool SdlAudioDevice::start(int latencyFrames) {
  // A restart closes the old device first, so its handle is not lost and its callback no longer
  // runs.
  stop();
  // Failures are the engine's to report (once, not at every retry).
  if (!initAudio()) return false;
  // The device's own period: a quarter of the latency, a power of two from 256 to 1024.
  int period = 256;
  while (period * 2 <= std::min(latencyFrames / 4, 1024)) period *= 2;

  // The open call allows no changes, so SDL converts where the hardware differs and the callback
  // can rely on stereo float.
  SDL_AudioSpec want{}, have{};
  want.freq = AudioFormat::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(period);
  want.callback = &SdlAudioDevice::callback;
  want.userdata = this;
  // Opened paused: the callback starts once the ring is attached.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    lastError_ = std::string("cannot open the output device: ") + SDL_GetError();
    return false;
  }
  lastError_.clear();
  AudioEngine& engine = AudioEngine::instance();
  // The period SDL granted sizes the ring and the clock; a latency of 2048 asks for 512.
  int buffer = have.samples ? have.samples : period;
  engine.attachDevice(buffer);
  startFrame_.store(engine.ringStartFrame(), std::memory_order_relaxed);
  consumed_.store(0, std::memory_order_relaxed);
  bufferFrames_.store(buffer, std::memory_order_relaxed);
  SDL_PauseAudioDevice(device_, 0);
  SdlCapture& capture = SdlCapture::instance();
  capture.setOutput(this);
  Microphone::setCaptureDevice(&capture);
  Log::info(std::string("audio: output on ") + SDL_GetCurrentAudioDriver() + ", " +
            std::to_string(engine.latencyFrames()) + " frames latency");
  return true;
}

void SdlAudioDevice::stop() {
  if (!device_) return;
  if (SdlCapture* capture = Runtime::current().find<SdlCapture>()) {
    if (Microphone::captureDevice() == capture) Microphone::setCaptureDevice(nullptr);
    capture->stop();
    capture->setOutput(nullptr);
  }
  // Only after this may the ring be detached, since the callback reads from it.
  SDL_CloseAudioDevice(device_);  // waits for a callback under way
  device_ = 0;
  AudioEngine::instance().detachDevice();
}

std::int64_t SdlAudioDevice::playedFrames() const {
  std::int64_t start = startFrame_.load(std::memory_order_relaxed);
  // Pairs with the callback's release add. With start 1000, 1536 frames taken and a buffer of 512,
  // the result is 2024; until a whole buffer has been taken it stays at the start frame.
  std::int64_t taken = consumed_.load(std::memory_order_acquire);
  return start + std::max<std::int64_t>(0, taken - bufferFrames_.load(std::memory_order_relaxed));
}

void SdlAudioDevice::callback(void* self, unsigned char* stream, int len) {
  auto* d = static_cast<SdlAudioDevice*>(self);
  auto* out = reinterpret_cast<float*>(stream);
  // A stereo float frame is 8 bytes, so 4096 bytes are 512 frames.
  std::size_t frames = static_cast<std::size_t>(len) / (sizeof(float) * 2);
  std::size_t got = d->ring_->read(out, frames);
  // Counts only real frames, so silence filled in below does not move the playback clock.
  d->consumed_.fetch_add(static_cast<std::int64_t>(got), std::memory_order_release);
  // The rest must be zeroed or stale data would be heard; a short read counts as one underrun,
  // whatever its length.
  if (got < frames) {
    std::memset(out + got * 2, 0, (frames - got) * 2 * sizeof(float));
    d->underruns_.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace platform
