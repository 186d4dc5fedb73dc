#pragma once
// Audio of the headless backend: nothing plays in real time; the caller pulls the mixed
// output, and the microphone is fed with samples or hears the output looped back.
// install() once when the backend starts, uninstall() at its end (which also finishes a
// recording started with recordTo).

#include <string>

namespace platform {

class HeadlessAudioCapture;
class HeadlessAudioDevice;

class HeadlessAudio {
 public:
  static void install();
  static void uninstall();

  // Mixes the next frames (interleaved stereo, 2 floats a frame) into out; silence, with
  // the mixer standing still, while the output device is closed.
  static void pull(float* out, int frames);
  // --audio-out: everything mixed from now on goes to this WAV file.
  static bool recordTo(const std::string& wavPath);

  // Mono samples as if the microphone had just captured them (app thread).
  static void feedMicrophone(const float* mono, int count);
  static void setMicrophoneSupported(bool present);
  // The permission as it stands ("granted", "denied", "unknown") and the answer a
  // request will get when it is "unknown".
  static void setMicrophonePermission(const std::string& status,
                                      const std::string& answer = "granted");
  // What is pulled reaches the microphone exactly roundTripFrames later; negative: off.
  static void setLoopback(int roundTripFrames);
  // The output device refuses to open with this reason ("" lets it open again).
  static void setOutputFailure(const std::string& reason);

  static HeadlessAudioCapture& capture();
  static HeadlessAudioDevice& device();
};

}  // namespace platform
