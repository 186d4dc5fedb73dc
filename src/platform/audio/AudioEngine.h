#pragma once
// The mixer: every playing SoundChannel summed at 44 100 Hz stereo float, times the master
// volume, limited to ±1. It runs on the app thread only, so sample requests, channel
// starts and volume changes all happen there, in order; channels started between two
// mixed blocks (inside one handler, say) begin on the same sample.
//
// Two ways to get the sound out:
//   device: a backend attaches a device; each frame (and whenever a loop turn finds the
//           ring low) the mixer tops a lock-free ring up to the latency, and the device's
//           callback only copies from it;
//   pull:   with no device, nothing plays until someone calls pull() (the headless
//           backend, tests, benchmarks). No device and no pull: silence, nothing advances.
// Whatever is mixed can also be written to a WAV file (setRecordPath).
//
// The output device is a backend's (setOutputDevice). When it cannot be opened the engine
// keeps the reason (deviceError()) and raises DEVICE_ERROR (an ErrorEvent with the reason)
// on events() on the next loop turn; a channel that starts while the device is closed
// tries it again, and a failure is raised again only after an open has succeeded.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioRing.h"
#include "platform/core/AppLoop.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Ref.h"

namespace platform {

class OutputDevice;
class SoundChannel;
class WavFileWriter;

class AudioEngine {
 public:
  static constexpr int kDefaultLatencyFrames = 2048;  // about 46 ms
  static constexpr int kBlockFrames = 2048;           // largest block mixed in one go
  static constexpr const char* DEVICE_ERROR = "deviceError";

  // The current runtime's engine.
  static AudioEngine& instance();

  // Frames of output buffered ahead of the device; read when a device is attached.
  void setLatencyFrames(int frames);
  int latencyFrames() const { return latencyFrames_; }

  double masterVolume() const { return masterVolume_; }
  void setMasterVolume(double v);

  // Pull mode: mixes the next frames into out (interleaved stereo) right now.
  void pull(float* out, int frames);
  // Pull mode for a program running on a clock: mixes the frames that fall into ms of time
  // (fractions carried over) and throws them away, except into the recording.
  void pullFor(double ms);

  // Writes everything mixed from now on to a WAV file; "" stops. False if it cannot write.
  bool setRecordPath(const std::string& path);
  // Brings the file's header up to date (done by itself about once a second).
  void flushRecording();

  // Stops every channel (no complete events).
  void stopAll();
  int channelCount() const { return static_cast<int>(channels_.size()); }
  // Frames mixed since the start: the mixer's sample clock.
  std::int64_t mixedFrames() const { return mixedFrames_; }
  // The mixer frame being heard now: what the device says it has played, or in pull mode
  // what was pulled. Capture is stamped on this clock.
  std::int64_t playedFrames() const;

  // The output device (not owned; null: none). A new one is opened at once.
  void setOutputDevice(OutputDevice* device);
  OutputDevice* outputDevice() const { return output_; }
  // Opens the output device if it is closed; false when there is none or it fails.
  bool openDevice();
  // Why the output device last failed to open; "" once it opened.
  const std::string& deviceError() const { return deviceError_; }
  // Output underruns so far, as the device counts them (each one is logged).
  std::int64_t underruns() const;
  // Where DEVICE_ERROR is raised.
  EventDispatcher& events() { return *events_; }

  // Device side.
  void attachDevice(int deviceBufferFrames);
  void detachDevice();
  bool deviceAttached() const { return device_; }
  AudioRing& ring() { return ring_; }
  // Tops the ring up to the latency (the audio pump).
  void fillRing();
  // The mixer frame the ring's first frame was mixed at (set by attachDevice).
  std::int64_t ringStartFrame() const { return ringStartFrame_; }
  // A device going away forgets itself here without being called.
  void forgetDevice(OutputDevice* device);

  // End of program: stops everything, closes the device, no recording, and waits for
  // decoding and encoding threads.
  void shutdown();

 private:
  friend class Runtime;
  friend class SoundChannel;
  AudioEngine();
  ~AudioEngine();
  void addChannel(Ref<SoundChannel> ch);
  void removeChannel(SoundChannel* ch);
  void mix(float* out, int frames);
  void mixBlock(float* out, int frames);
  void record(const float* data, int frames);
  void readUnderruns();
  void retryAfterMix();

  std::vector<Ref<SoundChannel>> channels_;
  std::vector<Ref<SoundChannel>> snapshot_;
  std::vector<Ref<SoundChannel>> completed_;
  std::vector<float> scratch_;
  double masterVolume_ = 1.0;
  int latencyFrames_ = kDefaultLatencyFrames;
  int ringTarget_ = 0;
  bool device_ = false;
  bool mixing_ = false;
  std::int64_t mixedFrames_ = 0;
  std::int64_t ringStartFrame_ = 0;
  double pullCarry_ = 0;
  AudioRing ring_;
  AppLoop::PumpId framePump_ = 0, turnPump_ = 0;
  std::unique_ptr<WavFileWriter> recorder_;
  std::int64_t recordedSinceFlush_ = 0;
  OutputDevice* output_ = nullptr;
  std::string deviceError_;
  bool failureReported_ = false;
  bool retryAfterMix_ = false;
  std::int64_t underrunsSeen_ = 0;
  Ref<EventDispatcher> events_;
};

}  // namespace platform
