#pragma once
// Runs an action when a button is pressed and, while the button stays held, again and again
// after a short pause: the arrows of steppers and scroll bars and the scroll bar's track.
// Repeating ends when the pointer is released anywhere, or on stop(). The stage sends the
// release to the pressed object, so the repeater listens for it there.

#include <functional>

#include "platform/core/Subscription.h"
#include "platform/core/Timer.h"
#include "platform/core/Ref.h"

namespace platform {

class DisplayObject;
class Stage;

class PressRepeater {
 public:
  static constexpr double kFirstDelayMs = 400;
  static constexpr double kIntervalMs = 60;

  PressRepeater() = default;
  PressRepeater(const PressRepeater&) = delete;
  PressRepeater& operator=(const PressRepeater&) = delete;
  ~PressRepeater() { stop(); }

  // Runs action once now, then repeats it until the release of the press on `pressed` (or
  // on one of its children). Off the stage the action runs once.
  void start(DisplayObject& pressed, std::function<void()> action);
  // The same for a press anywhere on the stage; without a stage the action runs once.
  void start(Stage* stage, std::function<void()> action);
  void stop();
  bool active() const { return static_cast<bool>(timer_); }

 private:
  Ref<Timer> timer_;
  Subscription tick_;
  Subscription release_;
  std::function<void()> action_;
  void fire();
};

}  // namespace platform
