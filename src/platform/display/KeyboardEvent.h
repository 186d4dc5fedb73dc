#pragma once

#include <string>

#include "platform/core/Event.h"

namespace platform {

class KeyboardEvent : public Event {
 public:
  static constexpr const char* KEY_DOWN = "keyDown";
  static constexpr const char* KEY_UP = "keyUp";

  KeyboardEvent(std::string type, unsigned keyCode, unsigned charCode = 0)
      : Event(std::move(type), true), keyCode(keyCode), charCode(charCode) {}

  unsigned keyCode;   // the system's key codes (letters as upper-case character codes, …)
  unsigned charCode;  // the character typed, when there is one
  bool shiftKey = false, ctrlKey = false, altKey = false;
  bool repeat = false;
};

}  // namespace platform
