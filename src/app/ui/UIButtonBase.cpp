#include "ui/UIButtonBase.h"

#include "applications/DocClassBaseMaster.h"
#include "assets/KVEvent.h"
#include "platform/display/InputEvents.h"
#include "platform/display/Stage.h"

using namespace platform;

namespace ui {
namespace {
// The stage every control hears its releases on, reached through the app's root so that
// it works also once the control has left the display tree. Without a root (a control
// used on its own) the live stage serves.
Stage* rootStage() {
  if (DocClassBaseMaster::instance) return &DocClassBaseMaster::instance->stage();
  return Stage::current();
}
}  // namespace

UIButtonBase::UIButtonBase() {
  setMouseChildren(false);
  setButtonMode(true);
  pressSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) { doMouseDown(); });
}

UIButtonBase::~UIButtonBase() = default;

void UIButtonBase::doMouseDown() {
  if (destroyed_) return;
  if (Stage* s = rootStage())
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
