#include "applications/kvApp/Settings.h"

#include <cstdio>

#include "StoredKeys.h"
#include "Utils.h"
#include "applications/kvApp/DocClass.h"
#include "applications/kvApp/PrivacyPolicyAlert.h"
#include "applications/loopMixer/SettingsXMLPicker.h"
#include "assets/Permissions.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace kvApp {

Settings& Settings::create() {
  SettingsScreen::destroyCurrent();
  make<Settings>();  // the screen keeps itself as the instance
  return static_cast<Settings&>(SettingsScreen::instance());
}

Settings::Settings() {
  addAppVersion("Kelvor App");
  addDebugger();
  // The notice shows itself on top of everything; a second one opened while one is up
  // lies above it.
  addButton("View Privacy Policy", [] { make<PrivacyPolicyAlert>(); });
  addOnOffSetting(StoredKeys::randomizeLoopMixer, "Randomize Loop Mixer",
                  "Randomize what track track plays when loop mixer opens.");

  // Pitch shift starts disabled on a new install. The second key only records that this
  // default was applied, so that afterwards the user's choice is kept.
  if (Utils::getStoredValue(StoredKeys::disablePitchShift).empty() ||
      Utils::getStoredValue(StoredKeys::disablePitchShift2).empty()) {
    Utils::setStoredValue(StoredKeys::disablePitchShift, "1");
    Utils::setStoredValue(StoredKeys::disablePitchShift2, "1");
  }
  addOnOffSetting(StoredKeys::disablePitchShift, "Disable Pitch Shift",
                  "Some devices may produce a skipping sound if pitch shift is not disabled.  "
                  "Octaves will still be usable.");

  if (Utils::getStoredValue(StoredKeys::latency).empty())
    Utils::setStoredValue(StoredKeys::latency, kDefaultLatency);
  addTextSetting(StoredKeys::latency, "Latency in milliseconds.", "small");
  latencyField_ = rows().back().inputText;
  meter_ = make<loopMixer::LatencyMeter>();
  meterSubs_.push_back(meter_->on<loopMixer::LatencyEvent>(
      loopMixer::LatencyMeter::COMPLETE, [this](loopMixer::LatencyEvent& e) { doMeasured(e); }));
  meterSubs_.push_back(meter_->on<loopMixer::LatencyEvent>(
      loopMixer::LatencyMeter::ERROR, [this](loopMixer::LatencyEvent& e) { doMeasured(e); }));
  addRowAction(kMeasureLabel, [this] { doMeasureClick(); });
  measureButton_ = rows().back().action;
  measureStatus_ = rows().back().status;
  // A measurement needs the person at the screen: leaving it stops one under way.
  meterSubs_.push_back(on(Event::REMOVED_FROM_STAGE, [this](Event&) {
    if (!meter_ || !meter_->running()) return;
    meter_->cancel();
    setMeasureLabel(kMeasureLabel);
  }));

  addSwitch(
      kMicrophoneLabel,
      [] {
        return assets::Permissions::microphoneAnswer() == assets::Permissions::Answer::Allowed;
      },
      [](bool on) { assets::Permissions::setMicrophoneAnswer(on); });

  // The catalog chosen here goes through the hub, which rebuilds an open mixer.
  addRecord(make<loopMixer::SettingsXMLPicker>([](const std::string& url) {
    if (DocClass* hub = DocClass::hub())
      hub->setLoopMixerStoredXMLURL(url);
    else
      Utils::setStoredValue(StoredKeys::loopMixerXMLURL, url);
  }));
}

Settings::~Settings() = default;

void Settings::destroy() {
  if (disposed()) return;
  meterSubs_.clear();
  if (meter_) meter_->cancel();
  meter_ = nullptr;
  latencyField_ = nullptr;
  measureButton_ = nullptr;
  measureStatus_ = nullptr;
  SettingsScreen::destroy();
}

void Settings::doMeasureClick() {
  if (!meter_ || meter_->running()) return;
  setMeasureLabel(kMeasuringLabel);
  measureStatus_->setText("");
  resize();
  // The answer may come inside start() (no microphone, a stored refusal).
  meter_->start();
}

void Settings::doMeasured(loopMixer::LatencyEvent& e) {
  if (e.type() == loopMixer::LatencyMeter::COMPLETE) {
    loopMixer::LatencyMeter::storeLatency(e.roundTripMs);
    latencyField_->setText(Utils::getStoredValue(StoredKeys::latency));
    latencyField_->refreshPlaceholder();
    char line[96];
    std::snprintf(line, sizeof line, "Measured %s ms (confidence %.2f)",
                  Utils::getStoredValue(StoredKeys::latency).c_str(), e.confidence);
    measureStatus_->setText(line);
  } else {
    measureStatus_->setText(e.message);
  }
  setMeasureLabel(kMeasureLabel);
}

void Settings::setMeasureLabel(const char* label) {
  if (!measureButton_) return;
  measureButton_->label()->setText(label);
  measureButton_->sizeToTFWidth();
  resize();
}

}  // namespace kvApp
