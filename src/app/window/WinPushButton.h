#pragma once
// A toggle button drawn like the dialogs' push button: each click pushes it in or lets it
// out and then raises "btnPushed". While pushed in, every piece shows the pressed look.

#include "window/WinButton.h"

namespace window {

class WinPushButton : public WinButton {
 public:
  static constexpr const char* PUSHED = "btnPushed";
  static constexpr const char* kClassName = "window.WinPushButton";

  explicit WinPushButton(double width = kDefaultWidth);
  ~WinPushButton() override;

  bool pushed() const { return pushed_; }
  // Lets it out without a notification.
  void unpush();

  void destroy() override;
  static void registerClass();

 protected:
  int lookFor(int pointerLook) const override { return pushed_ ? 3 : pointerLook; }

 private:
  void doClick();

  bool pushed_ = false;
  platform::Subscription clickSub_;
};

}  // namespace window
