#pragma once
// The keyboard tracker: which keys are held, and names for key codes. One per runtime;
// attached to the stage once by initialize().

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "platform/display/KeyCode.h"

namespace platform {
class Stage;
}  // namespace platform

class Key : public platform::EventDispatcher {
 public:
  using Code = platform::KeyCode;
  static constexpr unsigned SHIFT = Code::Shift, SPACE = Code::Space, UP = Code::Up,
                            DOWN = Code::Down, LEFT = Code::Left, RIGHT = Code::Right,
                            BACKSPACE = Code::Backspace, DELETE = Code::Delete,
                            INSERT = Code::Insert, ENTER = Code::Enter, TAB = Code::Tab,
                            CTRL = Code::Control, ALT = Code::Alt;

  // Creates the instance; with a stage, attaches to its key and focus-lost notifications
  // (once: later calls change nothing).
  static void initialize(platform::Stage* stage = nullptr);
  // Throws std::logic_error("Key class has yet been initialized.") before initialize(stage).
  static bool isDown(unsigned keyCode);
  // The code a name stands for ("a", "space", "-", "_", "keypad3", "7"), or 0.
  static unsigned keyCode(const std::string& name);
  static Key& instance();
  static bool initialized();
  // Stops following the stage (the hub ends it with itself), so that a later initialize()
  // attaches to a new stage.
  static void shutdown();

 private:
  Key() = default;
  std::set<unsigned> held_;
  bool attached_ = false;
  std::vector<platform::Subscription> subs_;
  void doKeyDown(unsigned code);
  void doKeyUp(unsigned code);
};
