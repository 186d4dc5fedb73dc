/*
 * Turns vertical pointer movement into a level and the level into a rotation. A press records the
 * starting point and adds move and release listeners, each move sets the level relative to that
 * start, and the release drops both listeners.
 */
#include "objects/Knob.h"

#include <algorithm>
#include <cmath>

#include "platform/display/InputEvents.h"
#include "platform/symbols/SymbolLibrary.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace objects {
Knob::Knob(const std::string& symbolName) {
  art_ = SymbolLibrary::instance().create(symbolName);
  if (art_) addChild(art_);
  setMouseChildren(false);
  setButtonMode(true);
  setLevel(0.5);
  pressSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) { doMouseDown(); });
}

Knob::~Knob() = default;

void Knob::setLevel(double value) {
  // NaN would pass through clamp unchanged, so it is turned into 0 first. A level of 0.75 gives
  // −150 + 225 = 75 degrees.
  level_ = std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
  setRotation(-150 + level_ * 300);
  dispatch(PAN_CHANGE);
}

double Knob::pointerY() const {
  // Measured in the parent's coordinates, because the knob's own axes turn with it.
  return parent() ? parent()->mouseY() : 0;
}

void Knob::doMouseDown() {
  startY_ = pointerY();
  startLevel_ = level_;
  // The stage sends the knob every move and the release until the button goes up.
  moveSub_ = on(MouseEvent::MOUSE_MOVE, [this](Event&) { doDrag(); });
  releaseSub_ = on(MouseEvent::MOUSE_UP, [this](Event&) { doMouseUp(); });
}

void Knob::doDrag() {
  Ref<Knob> self(this);
  // From level 0.5, moving up 25 pixels gives 0.75. The reference keeps the knob alive if a
  // listener lets go of it during the event.
  setLevel(startLevel_ + (startY_ - pointerY()) / kPixelsPerLevel);
}

void Knob::doMouseUp() {
  moveSub_.reset();
  releaseSub_.reset();
}

void Knob::destroy() {
  if (disposed()) return;
  Ref<Knob> self(this);
  pressSub_.reset();
  doMouseUp();
  KVClip::destroy();
}

}  // namespace objects
