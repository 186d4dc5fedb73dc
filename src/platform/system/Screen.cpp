/*
 * Remembers the last full-screen and orientation requests per runtime and forwards them to the
 * current device services.
 */
#include "platform/system/Screen.h"

#include "platform/core/Runtime.h"
#include "platform/system/DeviceServices.h"

namespace platform {
namespace {
struct Requests {
  bool fullScreen = false;
  std::string orientation = Screen::DEFAULT;
};
Requests& requests() {
  return Runtime::current().get<Requests>();
}
}  // namespace

void Screen::requestFullScreen(bool on) {
  requests().fullScreen = on;
  DeviceServices::current().setFullScreen(on);
}

bool Screen::fullScreenRequested() {
  return requests().fullScreen;
}

void Screen::requestOrientation(const std::string& orientation) {
  requests().orientation = orientation;
  DeviceServices::current().setOrientation(orientation);
}

std::string Screen::orientation() {
  // The device's own answer wins; the remembered request shows through when the device returns
  // nullopt, and it is "default" until something is requested.
  return DeviceServices::current().orientation().value_or(requests().orientation);
}


}  // namespace platform
