#pragma once
// The keyboard tracker: which keys are held, and names for key codes. One for the app;
// attached to the stage once by initialize().

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"

namespace platform {
class Stage;
}

class Key : public platform::EventDispatcher {
 public:
  static constexpr unsigned SHIFT = 16, SPACE = 32, UP = 38, DOWN = 40, LEFT = 37, RIGHT = 39,
                            BACKSPACE = 8, DELETE = 46, INSERT = 45, ENTER = 13, TAB = 9,
                            CTRL = 17, ALT = 18;

  // Creates the instance; with a stage, attaches to its key and focus-lost notifications
  // (once: later calls change nothing).
  static void initialize(platform::Stage* stage = nullptr);
  // Throws std::logic_error("Key class has yet been initialized.") before initialize(stage).
  static bool isDown(unsigned keyCode);
  static unsigned keyCode(const std::string& name);
  static Key& instance();
  static bool initialized();
  // Forgets the tracker (a new stage in tests).
  static void shutdown();

 private:
  Key() = default;
  std::set<unsigned> held_;
  bool attached_ = false;
  std::vector<platform::Subscription> subs_;
  void doKeyDown(unsigned code);
  void doKeyUp(unsigned code);
};
