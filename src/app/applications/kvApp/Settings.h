#pragma once
// The app's settings screen: the version line, the debug console, the privacy notice, the
// two switches and the latency field. Made once by the hub at start-up, where it also
// writes the first-run defaults of its keys; it becomes SettingsScreen::instance().

#include "objects/SettingsScreen.h"

namespace kvApp {

class Settings : public SettingsScreen {
 public:
  static constexpr const char* kDefaultLatency = "10";

  // Makes the app's screen and makes it the settings screen (a screen left from before
  // goes first). It is not shown.
  static Settings& create();

  Settings();
  ~Settings() override;
};

}  // namespace kvApp
