/*
 * Shows a track zone as pressed or normal. The press is heard on the zone and the release on the
 * stage, so doSetMouseUp() needs a current stage to bind to; without one it does nothing.
 */
#include "window/SliderBack.h"

#include "platform/display/MouseEvent.h"
#include "platform/display/Stage.h"
#include "window/SkinParts.h"

using namespace platform;

namespace window {

SliderBack::SliderBack() {
  setMouseChildren(false);
  pressSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) {
    pressed_ = true;
    showLook(kPressed);
  });
  overSub_ = on(MouseEvent::ROLL_OVER, [this](Event&) {
    if (pressed_) showLook(kPressed);
  });
  // Leaving changes the look but not pressed_, so coming back with the button still down shows the
  // pressed look again.
  outSub_ = on(MouseEvent::ROLL_OUT, [this](Event&) { showLook(kNormal); });
}

SliderBack::~SliderBack() = default;

Ref<SliderBack> SliderBack::replacing(Symbol& part) {
  auto zone = make<SliderBack>();
  SkinParts::takePlace(*zone, part);
  zone->art_ = Ref<Symbol>(&part);
  zone->showLook(kNormal);
  return zone;
}

int SliderBack::look() const {
  return art_ ? art_->currentLook() : 0;
}

void SliderBack::showLook(int n) {
  if (art_) art_->gotoLook(n);
}

void SliderBack::doSetMouseUp() {
  Stage* stage = Stage::current();
  if (!stage) return;
  stageUp_ = stage->on(MouseEvent::MOUSE_UP, [this](Event&) {
    pressed_ = false;
    showLook(kNormal);
  });
}

void SliderBack::destroy() {
  if (disposed()) return;
  // Keeps the zone alive until the base class has finished, whatever references the steps below
  // drop.
  Ref<SliderBack> self(this);
  pressSub_.reset();
  overSub_.reset();
  outSub_.reset();
  stageUp_.reset();
  removeChildren();
  art_ = nullptr;
  KVClip::destroy();
}

}  // namespace window
