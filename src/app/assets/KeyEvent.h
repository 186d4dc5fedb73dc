#pragma once
// Raised on Key::instance() for every tracked key press and release.

#include "platform/core/Event.h"

class KeyEvent : public platform::Event {
 public:
  static constexpr const char* KEY_DOWN = "keyDown";
  static constexpr const char* KEY_UP = "keyUp";

  explicit KeyEvent(std::string type, unsigned code = 0)
      : platform::Event(std::move(type)), keyCode(code) {}

  unsigned keyCode;
};
