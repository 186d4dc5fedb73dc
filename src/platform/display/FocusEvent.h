#pragma once

#include <string>

#include "platform/core/Event.h"

namespace platform {

class FocusEvent : public Event {
 public:
  static constexpr const char* FOCUS_IN = "focusIn";
  static constexpr const char* FOCUS_OUT = "focusOut";
  explicit FocusEvent(std::string type) : Event(std::move(type), true) {}
};

// Text from the keyboard (any layout, composed characters), to the focused object.

}  // namespace platform
