#pragma once
// A modal dialog of the test desktop: a line of text, an Alert button that opens an alert
// over it (the dialog is shut off until the alert is dismissed) and a Close button.

#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/display/DisplayObject.h"
#include "window/DialogBox.h"

namespace window {
class DialogBoxManager;
class WinButton;
}  // namespace window

class DemoDialog : public window::DialogBox {
 public:
  static constexpr double kWidth = 360, kHeight = 170;

  explicit DemoDialog(window::DialogBoxManager* layer = nullptr);
  ~DemoDialog() override;

  window::WinButton* alertButton() const;
  window::WinButton* closeButton() const;

  void destroy() override;

 private:
  static platform::Ref<platform::DisplayObject> makeDrawing();
  std::vector<platform::Subscription> subs_;
};
