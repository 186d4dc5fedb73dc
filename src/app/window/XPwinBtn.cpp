/*
 * Turns pointer events into one of the art's four looks. Rolling over, rolling out and pressing
 * update over_ and pressed_, then showLook moves the art; setActive binds or drops those three
 * handlers. Only the release handlers bound by setMouseOut clear pressed_, so a user that relies
 * on it must call that too.
 */
#include "window/XPwinBtn.h"

#include "platform/display/MouseEvent.h"
#include "platform/display/Stage.h"
#include "window/SkinParts.h"

using namespace platform;

namespace window {

XPwinBtn::XPwinBtn(Ref<Symbol> art) : art_(std::move(art)) {
  if (art_ && !art_->parent()) addChild(art_);
  setMouseChildren(false);
  showLook(kNormal);
  bindPointer();
}

Ref<XPwinBtn> XPwinBtn::replacing(Symbol& part) {
  auto btn = make<XPwinBtn>(nullptr);
  // The button takes the part's place first and adopts it as its face afterwards; the constructor,
  // given null, adds no child.
  SkinParts::takePlace(*btn, part);
  btn->art_ = Ref<Symbol>(&part);
  btn->showLook(kNormal);
  return btn;
}

XPwinBtn::~XPwinBtn() = default;

int XPwinBtn::look() const {
  return art_ ? art_->currentLook() : 0;
}

void XPwinBtn::showLook(int n) {
  if (art_) art_->gotoLook(n);
}

void XPwinBtn::bindPointer() {
  overSub_ = on(MouseEvent::ROLL_OVER, [this](Event&) {
    over_ = true;
    showLook(pressed_ ? kPressed : kOver);
  });
  outSub_ = on(MouseEvent::ROLL_OUT, [this](Event&) { pointerOut(); });
  pressSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) {
    pressed_ = true;
    showLook(kPressed);
  });
}

void XPwinBtn::pointerOut() {
  over_ = false;
  showLook(active_ ? kNormal : kInactive);
}

void XPwinBtn::setActive(bool on) {
  active_ = on;
  if (on) {
    bindPointer();
  } else {
    overSub_.reset();
    outSub_.reset();
    pressSub_.reset();
  }
  if (!over_) showLook(on ? kNormal : kInactive);
}

void XPwinBtn::setMouseOut() {
  Stage* stage = Stage::current();
  if (!stage) return;
  auto release = [this](Event&) {
    pressed_ = false;
    pointerOut();
  };
  stageUp_ = stage->on(MouseEvent::MOUSE_UP, release);
  stageLeave_ = stage->on(MouseEvent::MOUSE_LEAVE, release);
}

void XPwinBtn::destroy() {
  if (disposed()) return;
  // Holds a reference to itself so that dropping children and the base destroy cannot free the
  // button midway.
  Ref<XPwinBtn> self(this);
  overSub_.reset();
  outSub_.reset();
  pressSub_.reset();
  stageUp_.reset();
  stageLeave_.reset();
  removeChildren();
  art_ = nullptr;
  KVClip::destroy();
}

}  // namespace window
