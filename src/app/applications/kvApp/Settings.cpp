#include "applications/kvApp/Settings.h"

#include "StoredKeys.h"
#include "Utils.h"
#include "applications/kvApp/DocClass.h"
#include "applications/kvApp/PrivacyPolicyAlert.h"
#include "applications/loopMixer/SettingsXMLPicker.h"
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

  // The catalog chosen here goes through the hub, which rebuilds an open mixer.
  addRecord(make<loopMixer::SettingsXMLPicker>([](const std::string& url) {
    if (DocClass* hub = DocClass::hub())
      hub->setLoopMixerStoredXMLURL(url);
    else
      Utils::setStoredValue(StoredKeys::loopMixerXMLURL, url);
  }));
}

Settings::~Settings() = default;

}  // namespace kvApp
