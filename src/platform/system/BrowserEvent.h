#pragma once

#include <string>

#include "platform/core/Event.h"

namespace platform {

// An address the browser could not open, and why; the user can still open it by hand.
class BrowserEvent : public Event {
 public:
  static constexpr const char* OPEN_FAILED = "browserOpenFailed";
  BrowserEvent(std::string type, std::string address, std::string why)
      : Event(std::move(type)), url(std::move(address)), reason(std::move(why)) {}
  std::string url;
  std::string reason;
};

}  // namespace platform
