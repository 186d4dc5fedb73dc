#pragma once
// The device's microphone. Capture runs while permission is granted and someone listens
// for "sampleData" (MicrophoneDataEvent: mono floats at rate(), gain applied, at most
// kBlockSamples per event, on the app thread); dropping the last such listener stops it.
// Each block carries the output frame at which its first sample arrived, when the input
// device knows it (the duplex clock, see MicrophoneDataEvent).
//
// Permission: on the desktop it is granted whenever an input device exists, unless the
// user refused in the app's own prompt (setPermissionStatus(DENIED)). A backend or test
// can start it out "unknown" and say what the answer to requestPermission() will be.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/PermissionEvent.h"
#include "platform/core/AppLoop.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Ref.h"

namespace platform {

class CaptureDevice;

class Microphone : public EventDispatcher {
 public:
  static constexpr const char* SAMPLE_DATA = "sampleData";
  static constexpr const char* PERMISSION_STATUS = PermissionEvent::PERMISSION_STATUS;
  static constexpr std::size_t kBlockSamples = 2048;

  // Whether the device has a microphone at all.
  static bool isSupported();
  // The default microphone (always the same object), or null without support.
  static Ref<Microphone> getMicrophone();

  // Backends: where samples come from (not owned; null: none).
  static void setCaptureDevice(CaptureDevice* device);
  static CaptureDevice* captureDevice();
  // The permission as it stands, and what requestPermission() turns "unknown" into.
  static void setPermissionStatus(const std::string& status);
  static void setPermissionAnswer(const std::string& status);

  ~Microphone() override;

  std::string permissionStatus() const;
  // Answers with a PermissionEvent on a later loop turn.
  void requestPermission();

  // 0..100; 50 passes the input unchanged, 100 doubles it, 0 silences it.
  double gain() const { return gain_; }
  void setGain(double g);
  // Sample rate in kHz as the platform names it: 5, 8, 11, 16, 22 or 44 (others round to
  // the nearest of these); 44 means 44 100 Hz.
  int rate() const { return rate_; }
  void setRate(int khz);
  int rateHz() const;
  // Input whose activity stays under level (0..100) for timeoutMs is withheld; level 0
  // never withholds anything.
  double silenceLevel() const { return silenceLevel_; }
  int silenceTimeout() const { return silenceTimeout_; }
  void setSilenceLevel(double level, int timeoutMs = -1);
  // Loudness of the latest block, 0..100 (0 while not capturing).
  double activityLevel() const { return capturing_ || fed_ ? activity_ : 0.0; }
  bool isCapturing() const { return capturing_; }

  // Backends, app thread: raw input samples (before gain) as the device delivered them;
  // outputFrame as in MicrophoneDataEvent.
  void deliver(const float* mono, std::size_t count, std::int64_t outputFrame = -1);

 private:
  Microphone();
  bool wantsSamples() const;
  void pump();

  double gain_ = 50;
  int rate_ = 44;
  double silenceLevel_ = 10;
  int silenceTimeout_ = 2000;
  double activity_ = 0;
  double quietMs_ = 0;
  bool capturing_ = false;
  bool fed_ = false;  // samples arrived without a device (headless feed)
  int deviceRate_ = 0;
  std::vector<float> raw_, block_;
  AppLoop::PumpId pump_ = 0;
};

}  // namespace platform
