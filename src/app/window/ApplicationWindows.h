#pragma once
// What the window stack needs of a toolkit application shown in one of its windows: the
// application's own stack, which stops with that window. An application shown in a window
// is that window's content, and implements this.

namespace window {

class WindowManager;

class ApplicationWindows {
 public:
  // The application's own window stack (null once it is gone).
  virtual WindowManager* windowManager() = 0;

 protected:
  ~ApplicationWindows() = default;
};

}  // namespace window
