#pragma once

#include <string>

#include "platform/core/Event.h"

namespace platform {

class MouseEvent : public Event {
 public:
  static constexpr const char* MOUSE_DOWN = "mouseDown";
  static constexpr const char* MOUSE_UP = "mouseUp";
  static constexpr const char* CLICK = "click";  // press and release on the same object
  static constexpr const char* DOUBLE_CLICK = "doubleClick";
  static constexpr const char* MOUSE_MOVE = "mouseMove";
  static constexpr const char* MOUSE_OVER = "mouseOver";  // bubbles
  static constexpr const char* MOUSE_OUT = "mouseOut";    // bubbles
  static constexpr const char* ROLL_OVER = "rollOver";    // does not bubble
  static constexpr const char* ROLL_OUT = "rollOut";      // does not bubble
  static constexpr const char* MOUSE_WHEEL = "mouseWheel";
  static constexpr const char* MOUSE_LEAVE = "mouseLeave";  // pointer left the window

  MouseEvent(std::string type, bool bubbles, double sx, double sy)
      : Event(std::move(type), bubbles), stageX(sx), stageY(sy) {}

  double stageX, stageY;
  // In the coordinates of the current target; filled in before each listener runs.
  double localX = 0, localY = 0;
  int delta = 0;  // wheel: positive away from the user, in lines
  bool buttonDown = false;
  bool shiftKey = false, ctrlKey = false, altKey = false;
};

}  // namespace platform
