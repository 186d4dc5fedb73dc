#pragma once
// What a window asks of the one that owns it: the window stack or the dialog layer.
// List-box panes have no owner.

#include <optional>
#include <string>

namespace window {

class Win;

class WindowOwner {
 public:
  virtual ~WindowOwner() = default;
  // Window `name` was pressed (or made); `leave` names a window to leave where it is in
  // the stack, or none.
  virtual void makeActive(const std::string& name, const std::optional<std::string>& leave) = 0;
  // The window closes itself; the owner takes it off its books (the window destroys itself
  // afterwards).
  virtual void closeWindow(Win& win) = 0;
};

}  // namespace window
