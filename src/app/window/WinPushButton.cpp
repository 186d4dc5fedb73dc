/*
 * Adds a lasting pushed state to the button: a click flips pushed_, and lookFor() then holds look
 * 3 whatever the pointer does.
 */
#include "window/WinPushButton.h"

#include "platform/display/MouseEvent.h"
#include "platform/symbols/PlaceholderSpec.h"
#include "platform/symbols/SymbolLibrary.h"

using namespace platform;

namespace window {

WinPushButton::WinPushButton(double width) : WinButton("WinPushButton", width) {
  clickSub_ = on(MouseEvent::CLICK, [this](Event&) { doClick(); });
}

WinPushButton::~WinPushButton() = default;

// The state and look are settled before the event goes out, so listeners can read pushed(). The
// extra reference keeps the button alive if a listener drops it.
void WinPushButton::doClick() {
  Ref<WinPushButton> self(this);
  pushed_ = !pushed_;
  // Let out, it shows the normal look even with the pointer still on it.
  if (!pushed_) resetPointerLook(1);
  refreshLook();
  dispatch(PUSHED);
}

void WinPushButton::unpush() {
  pushed_ = false;
  resetPointerLook(1);
  refreshLook();
}

void WinPushButton::destroy() {
  if (disposed()) return;
  clickSub_.reset();
  WinButton::destroy();
}

void WinPushButton::registerClass() {
  SymbolLibrary& lib = SymbolLibrary::instance();
  if (lib.factory().hasClass(kClassName)) return;
  lib.registerClass(kClassName, [](const PlaceholderSpec& spec) -> Ref<DisplayObject> {
    return make<WinPushButton>(spec.width);
  });
}

}  // namespace window
