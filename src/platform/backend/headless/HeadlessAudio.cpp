#include "platform/backend/headless/HeadlessAudio.h"

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Microphone.h"
#include "platform/backend/headless/HeadlessAudioCapture.h"

namespace platform {

HeadlessAudioCapture& HeadlessAudio::capture() {
  static HeadlessAudioCapture c;
  return c;
}

void HeadlessAudio::install() {
  AudioEngine::instance().detachDevice();
  capture().present = true;
  Microphone::setCaptureDevice(&capture());
  Microphone::setPermissionStatus(PermissionEvent::GRANTED);
  Microphone::setPermissionAnswer(PermissionEvent::GRANTED);
}

void HeadlessAudio::uninstall() {
  if (Microphone::captureDevice() == &capture()) Microphone::setCaptureDevice(nullptr);
  AudioEngine::instance().setRecordPath("");
}

void HeadlessAudio::pull(float* out, int frames) {
  AudioEngine::instance().pull(out, frames);
}

bool HeadlessAudio::recordTo(const std::string& wavPath) {
  return AudioEngine::instance().setRecordPath(wavPath);
}

void HeadlessAudio::feedMicrophone(const float* mono, int count) {
  if (!mono || count <= 0 || !capture().present) return;
  if (auto mic = Microphone::getMicrophone()) mic->deliver(mono, static_cast<std::size_t>(count));
}

void HeadlessAudio::setMicrophoneSupported(bool present) {
  capture().present = present;
}

void HeadlessAudio::setMicrophonePermission(const std::string& status, const std::string& answer) {
  Microphone::setPermissionStatus(status);
  Microphone::setPermissionAnswer(answer);
}

}  // namespace platform
