/*
 * Both calls look up the current device services afresh, so a newly started backend is used at
 * once.
 */
#include "platform/system/Clipboard.h"

#include "platform/system/DeviceServices.h"

namespace platform {

void Clipboard::setText(const std::string& text) {
  DeviceServices::current().setClipboardText(text);
}

std::optional<std::string> Clipboard::text() {
  return DeviceServices::current().clipboardText();
}

}  // namespace platform
