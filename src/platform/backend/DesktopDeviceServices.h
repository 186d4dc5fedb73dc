#pragma once
// The Linux desktop's helpers as device services: xdg-open opens addresses, zenity (or
// kdialog on KDE) is the file chooser. Each helper runs as a separate program started
// with an argument vector; a worker thread waits for it, and a failure (the helper exits
// with an error, or is killed) is reported on the app thread with the helper's error
// output in the log. The rest (clipboard, screen) is the in-process default; the SDL
// backend builds on this.

#include <memory>
#include <string>
#include <vector>

#include "platform/system/DeviceServices.h"

namespace platform {

class DesktopDeviceServices : public DeviceServices {
 public:
  DesktopDeviceServices() = default;

  bool openUrl(const std::string& url, OpenFailed failed, std::string& reason) override;
  bool chooserAvailable() override;
  std::unique_ptr<Chooser> openChooser(const ChooserRequest& request, ChooserDone done,
                                       std::string& reason) override;

  // The chooser's argument vector (program first) for zenity or kdialog.
  static std::vector<std::string> chooserCommand(const std::string& program,
                                                 const ChooserRequest& request);
};

}  // namespace platform
