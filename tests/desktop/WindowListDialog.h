#pragma once
// A dialog listing the desktop's windows by title in a list box: Show raises the selected
// window and closes the dialog, Close only closes it.

#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/core/WeakRef.h"
#include "platform/display/DisplayObject.h"
#include "window/DialogBox.h"

namespace window {
class DialogBoxManager;
class ListBox;
class WinButton;
class WindowManager;
}  // namespace window

class WindowListDialog : public window::DialogBox {
 public:
  static constexpr double kWidth = 340, kHeight = 280;

  explicit WindowListDialog(window::WindowManager& windows,
                            window::DialogBoxManager* layer = nullptr);
  ~WindowListDialog() override;

  window::ListBox* list() const { return list_.get(); }
  window::WinButton* showButton() const;
  window::WinButton* closeButton() const;

  void destroy() override;

 private:
  static platform::Ref<platform::DisplayObject> makeDrawing();
  void doShow();

  platform::WeakRef<window::WindowManager> windows_;
  // The stack's window names, by the list's identifiers (their indexes here).
  std::vector<std::string> names_;
  platform::Ref<window::ListBox> list_;
  std::vector<platform::Subscription> subs_;
};
