#pragma once
// The answer to a permission request ("permissionStatus"), raised on the device object.

#include <string>

#include "platform/core/Event.h"

namespace platform {

class PermissionEvent : public Event {
 public:
  static constexpr const char* PERMISSION_STATUS = "permissionStatus";
  static constexpr const char* GRANTED = "granted";
  static constexpr const char* DENIED = "denied";
  static constexpr const char* UNKNOWN = "unknown";

  explicit PermissionEvent(std::string s) : Event(PERMISSION_STATUS), status(std::move(s)) {}
  std::string status;
};

}  // namespace platform
