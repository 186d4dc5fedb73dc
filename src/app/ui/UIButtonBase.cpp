#include "ui/UIButtonBase.h"

#include "applications/DocClassBaseMaster.h"
#include "assets/KVEvent.h"
#include "platform/display/InputEvents.h"
#include "platform/display/Stage.h"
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
  if (destroyed_) return;
  if (Stage* s = DocClassBaseMaster::appStage())
    releaseSub_ = s->on(MouseEvent::MOUSE_UP, [this](Event&) { doMouseUp(); });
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
  if (destroyed_) return;
  KVEvent e(KVEvent::CLICK);
  dispatchEvent(e);
}

void UIButtonBase::destroy() {
  Ref<UIButtonBase> self(this);
  destroyed_ = true;
  pressSub_.reset();
  releaseSub_.reset();
  KVClip::destroy();
}

}  // namespace ui
