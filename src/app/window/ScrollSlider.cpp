/*
 * Turns pointer events and activation into one of four looks and shows it on the end caps, the
 * middle and the handle together. adopt() has to run before looks or sizes reach anything, because
 * the pieces are searched by name in the art it stores. A press starts on the slider itself but
 * ends on the stage, so setMouseOut() has to be called while a stage exists.
 */
#include "window/ScrollSlider.h"

#include "platform/display/MouseEvent.h"
#include "platform/display/Stage.h"
#include "window/SkinParts.h"

using namespace platform;

namespace window {

ScrollSlider::ScrollSlider(bool vertical, std::string startName, std::string endName)
    : vertical_(vertical), startName_(std::move(startName)), endName_(std::move(endName)) {
  setMouseChildren(false);
  overSub_ = on(MouseEvent::ROLL_OVER, [this](Event&) {
    if (active_) showLook(pressed_ ? kPressed : kOver);
  });
  outSub_ = on(MouseEvent::ROLL_OUT, [this](Event&) { pointerOut(); });
  pressSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) {
    if (!active_) return;
    pressed_ = true;
    showLook(kPressed);
  });
}

ScrollSlider::~ScrollSlider() = default;

void ScrollSlider::adopt(Symbol& part) {
  SkinParts::takePlace(*this, part);
  art_ = Ref<Symbol>(&part);
  showLook(kNormal);
}

int ScrollSlider::look() const {
  auto* piece = SkinParts::part(art_.get(), "middle");
  return piece ? piece->currentLook() : 0;
}

void ScrollSlider::showLook(int n) {
  for (const std::string& name :
       {startName_, std::string("middle"), endName_, std::string("handle")})
    SkinParts::gotoLook(SkinParts::find(art_.get(), name), n);
}

void ScrollSlider::pointerOut() {
  if (!active_) {
    showLook(kInactive);
  } else if (!drag) {
    // While the window drags the slider it keeps its pressed look.
    showLook(kNormal);
  }
}

void ScrollSlider::setActive(bool on) {
  active_ = on;
  showLook(on ? kNormal : kInactive);
}

void ScrollSlider::setSize(double length) {
  DisplayObject* middle = SkinParts::find(art_.get(), "middle");
  DisplayObject* end = SkinParts::find(art_.get(), endName_);
  DisplayObject* handle = SkinParts::find(art_.get(), "handle");
  // A length of 50 leaves 50 - 3 - 5 = 42 for the middle and puts the end cap at 45. Below 8 the
  // stretch helpers hold the middle at 0.
  double m = length - kStartCap - kEndCap;
  if (vertical_) {
    SkinParts::stretchHeight(middle, m);
    if (end) end->setY(length - kEndCap);
    if (handle) handle->setY(length / 2);
  } else {
    SkinParts::stretchWidth(middle, m);
    if (end) end->setX(length - kEndCap);
    if (handle) handle->setX(length / 2);
  }
}

double ScrollSlider::size() const {
  auto b = subtreeBounds();
  if (!b) return 0;
  return vertical_ ? b->height : b->width;
}

void ScrollSlider::setMouseOut() {
  Stage* stage = Stage::current();
  if (!stage) return;
  auto release = [this](Event&) {
    pressed_ = false;
    pointerOut();
  };
  stageUp_ = stage->on(MouseEvent::MOUSE_UP, release);
  stageLeave_ = stage->on(MouseEvent::MOUSE_LEAVE, release);
}

void ScrollSlider::destroy() {
  if (disposed()) return;
  // Keeps the object alive to the end of the function, should dropping the subscriptions and
  // children release other references to it.
  Ref<ScrollSlider> self(this);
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
