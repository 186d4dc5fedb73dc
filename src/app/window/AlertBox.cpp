/*
 * Shows a message in a dialog window with an OK button. A new alert hides the OK buttons of alerts
 * already in the same window, so one button serves the stack; its click closes the window through
 * doOK().
 */
#include "window/AlertBox.h"

#include "platform/display/Container.h"
#include "platform/display/MouseEvent.h"
#include "platform/text/TextFormat.h"
#include "window/DialogBoxManager.h"
#include "window/WinButton.h"

using namespace platform;

namespace window {

AlertBox::AlertBox(DialogBoxManager* layer)
    : DialogBox(drawingNamed(kDrawing), Kind::Alert, layer) {
  if (Win* w = win())
    if (Container* inside = w->inside())
      for (auto& o : inside->children())
        if (auto* earlier = dynamic_cast<AlertBox*>(o.get()); earlier && earlier != this) {
          // The lowest alert's OK closes them all; the others' buttons would only repeat it.
          if (WinButton* ok = earlier->btnOK()) ok->setVisible(false);
          if (DisplayObject* band = earlier->piece("buttonBand")) band->setVisible(false);
        }
  if (WinButton* ok = btnOK()) {
    ok->setTextCenter("OK");
    okSub_ = ok->on(MouseEvent::CLICK, [this](Event&) { doOK(); });
  }
}

AlertBox::~AlertBox() = default;

WinButton* AlertBox::btnOK() const {
  // Null when the piece is absent or of another type, so callers test the result.
  return dynamic_cast<WinButton*>(piece("btnOK"));
}

void AlertBox::setText(const std::string& text) {
  auto tf = make<TextField>();
  tf->setSelectable(false);
  tf->setMouseEnabled(false);
  tf->setDefaultTextFormat(TextFormat("Lato", kTextSize, kTextColour));
  tf->setMultiline(true);
  tf->setWordWrap(true);
  tf->setWidth(kTextWidth);
  // With wrapping on and the width fixed, auto-sizing lets long text grow downwards only.
  tf->setAutoSize(TextFieldAutoSize::Left);
  tf->setText(text);
  tf->setPosition(kTextX, kTextY);
  addChild(tf);
  texts_.push_back(tf);
}

void AlertBox::doOK() {
  // Closing the window can drop the last outside reference to this box while its own click handler
  // still runs.
  Ref<AlertBox> self(this);
  if (Win* w = win()) w->closeWindow();
}

void AlertBox::destroy() {
  if (disposed()) return;
  Ref<AlertBox> self(this);
  okSub_.reset();
  texts_.clear();
  DialogBox::destroy();
}

}  // namespace window
