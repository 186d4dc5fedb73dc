#pragma once
// The window's device services: the desktop's clipboard and screen saver through SDL, full
// screen by the window; browser and file chooser are the desktop helpers.

#include <optional>
#include <string>

#include "platform/backend/DesktopDeviceServices.h"

namespace platform {

class Stage;

class SdlDeviceServices : public DesktopDeviceServices {
 public:
  // stage is the window's; the services must go before it does.
  explicit SdlDeviceServices(Stage& stage) : stage_(stage) {}

  // While SDL's video is down (it failed, or is not up yet) the in-process clipboard.
  void setClipboardText(const std::string& text) override;
  std::optional<std::string> clipboardText() override;
  void setKeepAwake(bool on) override;
  void setFullScreen(bool on) override;

 private:
  Stage& stage_;
};

}  // namespace platform
