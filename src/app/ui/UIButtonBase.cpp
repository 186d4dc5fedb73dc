#include "ui/UIButtonBase.h"

#include "assets/KVEvent.h"
#include "platform/display/InputEvents.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace ui {
UIButtonBase::UIButtonBase() {
  setMouseChildren(false);
  setButtonMode(true);
  pressSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) { doMouseDown(); });
}

UIButtonBase::~UIButtonBase() = default;

void UIButtonBase::doMouseDown() {
  // The stage sends the release here, wherever the pointer is by then.
  releaseSub_ = on(MouseEvent::MOUSE_UP, [this](Event&) { doMouseUp(); });
  isOn = true;
  draw();
}

void UIButtonBase::doMouseUp() {
  Ref<UIButtonBase> self(this);  // a click handler may close the button's owner
  releaseSub_.reset();
  isOn = false;
  draw();
  doClick();
}

void UIButtonBase::doClick() {
  if (disposed()) return;
  KVEvent e(KVEvent::CLICK);
  dispatchEvent(e);
}

void UIButtonBase::destroy() {
  if (disposed()) return;
  Ref<UIButtonBase> self(this);
  pressSub_.reset();
  releaseSub_.reset();
  KVClip::destroy();
}

}  // namespace ui
