/*
 * Connects the headless microphone and sound output to the shared AudioEngine and Microphone, and
 * lets a caller drive them by hand. It keeps no state of its own: calls go on to the two device
 * singletons, the engine or the Microphone.
 */
#include "platform/backend/headless/HeadlessAudio.h"

#include <algorithm>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Microphone.h"
#include "platform/backend/headless/HeadlessAudioCapture.h"
#include "platform/backend/headless/HeadlessAudioDevice.h"

namespace platform {

HeadlessAudioCapture& HeadlessAudio::capture() {
  return HeadlessAudioCapture::instance();
}

HeadlessAudioDevice& HeadlessAudio::device() {
  return HeadlessAudioDevice::instance();
}

void HeadlessAudio::install() {
  // The capture object may have been used before, so an earlier setMicrophoneSupported(false) is
  // undone here.
  capture().present = true;
  AudioEngine::instance().setOutputDevice(&device());
  Microphone::setCaptureDevice(&capture());
  Microphone::setPermissionStatus(PermissionEvent::GRANTED);
  Microphone::setPermissionAnswer(PermissionEvent::GRANTED);
}

void HeadlessAudio::uninstall() {
  // A device that someone else has set since install() is left in place; the same goes for the
  // output below.
  if (Microphone::captureDevice() == &capture()) Microphone::setCaptureDevice(nullptr);
  AudioEngine& engine = AudioEngine::instance();
  if (engine.outputDevice() == &device()) engine.setOutputDevice(nullptr);
  // Done whichever device is set, because the recording belongs to the engine.
  engine.setRecordPath("");
}

void HeadlessAudio::pull(float* out, int frames) {
  if (!out || frames <= 0) return;
  // A closed device plays nothing, and the mixer waits.
  if (!device().isOpen()) {
    std::fill(out, out + static_cast<std::size_t>(frames) * 2, 0.0f);
    return;
  }
  AudioEngine::instance().pull(out, frames);
}

bool HeadlessAudio::recordTo(const std::string& wavPath) {
  return AudioEngine::instance().setRecordPath(wavPath);
}

void HeadlessAudio::feedMicrophone(const float* mono, int count) {
  // With the microphone marked absent, the samples are silently dropped.
  if (!mono || count <= 0 || !capture().present) return;
  if (auto mic = Microphone::getMicrophone()) mic->deliver(mono, static_cast<std::size_t>(count));
}

// A capture that is already running goes on with its loopback: only a new start() looks at this
// flag, drain() does not.
void HeadlessAudio::setMicrophoneSupported(bool present) {
  capture().present = present;
}

void HeadlessAudio::setMicrophonePermission(const std::string& status, const std::string& answer) {
  Microphone::setPermissionStatus(status);
  Microphone::setPermissionAnswer(answer);
}

void HeadlessAudio::setLoopback(int roundTripFrames) {
  device().setLoopback(roundTripFrames);
}

void HeadlessAudio::setOutputFailure(const std::string& reason) {
  device().setFailure(reason);
}

}  // namespace platform
