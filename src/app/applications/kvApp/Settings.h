#pragma once
// The app's settings screen: the version line, the debug console, the privacy notice, the
// two switches, the latency field with its measurement and the microphone answer. Made once
// by the hub at start-up, where it also writes the first-run defaults of its keys; it becomes
// SettingsScreen::instance().

#include <vector>

#include "applications/loopMixer/LatencyMeter.h"
#include "objects/SettingsScreen.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"

namespace kvApp {

class Settings : public SettingsScreen {
 public:
  static constexpr const char* kDefaultLatency = "10";
  static constexpr const char* kMeasureLabel = "Measure latency";
  static constexpr const char* kMeasuringLabel = "Measuring…";
  static constexpr const char* kMicrophoneLabel = "Allow the microphone";

  // Makes the app's screen and makes it the settings screen (a screen left from before
  // goes first). It is not shown.
  static Settings& create();

  Settings();
  ~Settings() override;

  // Stops a measurement under way.
  void destroy() override;

  loopMixer::LatencyMeter& latencyMeter() const { return *meter_; }

 private:
  platform::Ref<loopMixer::LatencyMeter> meter_;
  platform::Ref<KVTextField> latencyField_;
  platform::Ref<KVButton> measureButton_;
  platform::Ref<KVTextField> measureStatus_;
  std::vector<platform::Subscription> meterSubs_;

  void doMeasureClick();
  void doMeasured(loopMixer::LatencyEvent& e);
  void setMeasureLabel(const char* label);
};

}  // namespace kvApp
