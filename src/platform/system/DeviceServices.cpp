/*
 * Chooses who answers for the device. Each runtime has its own list of installed services;
 * current() takes the last one, or the fallback object kept beside the list. The base-class
 * methods are that fallback's behaviour, so a backend overrides just what its device can do.
 */
#include "platform/system/DeviceServices.h"

#include <vector>

#include "platform/core/Runtime.h"

namespace platform {
namespace {

// Backends in the order they started; the newest one's services are current, and one
// that ends gives the device back to the one before.
struct Installed {
  // Borrowed pointers: services must be uninstalled before they are destroyed, or current() would
  // return a dangling reference.
  std::vector<DeviceServices*> stack;
  DeviceServices fallback;
};

Installed& installed() {
  return Runtime::current().get<Installed>();
}

}  // namespace

DeviceServices::~DeviceServices() = default;

DeviceServices& DeviceServices::current() {
  Installed& i = installed();
  return i.stack.empty() ? i.fallback : *i.stack.back();
}

void DeviceServices::install(DeviceServices* services) {
  // A null entry is refused because current() dereferences the last one unchecked.
  if (services) installed().stack.push_back(services);
}

void DeviceServices::uninstall(DeviceServices* services) {
  Runtime* rt = Runtime::currentOrNull();
  Installed* i = rt ? rt->find<Installed>() : nullptr;
  if (!i) return;
  // Matches by pointer anywhere in the list, so backends may end out of order: with A then B
  // installed, removing A leaves B current.
  std::erase(i->stack, services);
}

void DeviceServices::setClipboardText(const std::string& text) {
  clipboard_ = text;
}

std::optional<std::string> DeviceServices::clipboardText() {
  return clipboard_;
}

void DeviceServices::setKeepAwake(bool) {}

bool DeviceServices::openUrl(const std::string&, OpenFailed, std::string& reason) {
  reason = "no browser on this device";
  return false;
}

bool DeviceServices::chooserAvailable() {
  return false;
}

std::unique_ptr<DeviceServices::Chooser> DeviceServices::openChooser(const ChooserRequest&,
                                                                     ChooserDone,
                                                                     std::string& reason) {
  reason = "no file chooser on this device";
  return nullptr;
}

void DeviceServices::setFullScreen(bool) {}

void DeviceServices::setOrientation(const std::string&) {}

std::optional<std::string> DeviceServices::orientation() {
  return std::nullopt;
}

}  // namespace platform
