/*
 * Builds a modal dialog's drawing and ties its two buttons to what they do. makeDrawing names the
 * pieces, the base class takes the finished drawing, and the constructor then finds the buttons by
 * name to subscribe to their clicks. The subscriptions live in subs_ until destroy drops them.
 */
#include "DemoDialog.h"

#include "DesktopReport.h"
#include "Utils.h"
#include "platform/display/Container.h"
#include "platform/display/MouseEvent.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"
#include "window/AlertBox.h"
#include "window/DialogBoxManager.h"
#include "window/WinButton.h"

using platform::make;
using platform::Ref;

namespace {

Ref<window::WinButton> button(const char* name, const char* text, double x, double y) {
  auto b = make<window::WinButton>(window::WinButton::kDefaultWidth);
  b->setName(name);
  b->setPosition(x, y);
  b->setTextCenter(text);
  return b;
}

}  // namespace

DemoDialog::DemoDialog(window::DialogBoxManager* layer) : DialogBox(makeDrawing(), layer) {
  fitToBackground();
  if (auto* b = alertButton())
    subs_.push_back(b->on(platform::MouseEvent::CLICK, [](platform::Event&) {
      DesktopReport::line("command dialogAlert");
      // The alert window owns the box once it is made.
      auto a = make<window::AlertBox>(window::DialogBoxManager::instance());
      a->setText("An alert over the dialog. OK closes it.");
      if (auto* ok = a->btnOK()) DesktopReport::button("alertOK", *ok);
    }));
  if (auto* b = closeButton())
    subs_.push_back(b->on(platform::MouseEvent::CLICK, [this](platform::Event&) {
      // Closing the window may drop the last other reference to this dialog and clear the
      // subscription being run, so the handler holds a reference of its own until it returns.
      Ref<DemoDialog> self(this);
      DesktopReport::line("command dialogClose");
      if (window::Win* w = win()) w->closeWindow();
    }));
  if (auto* b = alertButton()) DesktopReport::button("dialogAlert", *b);
  if (auto* b = closeButton()) DesktopReport::button("dialogClose", *b);
}

DemoDialog::~DemoDialog() = default;

// Null when the piece is not found or is not a WinButton. The name must match the one given in
// makeDrawing.
window::WinButton* DemoDialog::alertButton() const {
  return dynamic_cast<window::WinButton*>(piece("btnAlert"));
}

window::WinButton* DemoDialog::closeButton() const {
  return dynamic_cast<window::WinButton*>(piece("btnClose"));
}

Ref<platform::DisplayObject> DemoDialog::makeDrawing() {
  auto d = make<platform::Container>();
  auto bg = Utils::fill("f4f2ea");
  bg->setName(kBackground);
  bg->setWidth(kWidth);
  bg->setHeight(kHeight);
  d->addChild(bg);
  auto text = make<platform::TextField>();
  text->setSelectable(false);
  text->setMouseEnabled(false);
  text->setDefaultTextFormat(platform::TextFormat("Lato", 14, 0x1b1f24));
  text->setMultiline(true);
  text->setWordWrap(true);
  // 320 wide from x = 20 leaves a margin of 20 on both sides of the 360.
  text->setWidth(kWidth - 40);
  text->setAutoSize(platform::TextFieldAutoSize::Left);
  text->setText("A modal dialog. The windows beneath take no presses while it is open.");
  text->setPosition(20, 24);
  d->addChild(text);
  d->addChild(button("btnAlert", "Alert", kWidth - 180, kHeight - 40));
  d->addChild(button("btnClose", "Close", kWidth - 95, kHeight - 40));
  return d;
}

// A second call does nothing. The subscriptions go before the base class takes the rest down, and
// the extra reference keeps the object alive until that is done.
void DemoDialog::destroy() {
  if (disposed()) return;
  Ref<DemoDialog> self(this);
  subs_.clear();
  DialogBox::destroy();
}
