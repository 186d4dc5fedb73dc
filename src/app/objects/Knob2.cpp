/*
 * Draws a round knob and points it at the held pointer, with the rotation doubling as the stored
 * value. A press turns the knob at once and starts three listeners: moves turn it, frames announce
 * the change, and the release ends all three. Setting the level from code only rotates it.
 */
#include "objects/Knob2.h"

#include <algorithm>
#include <cmath>

#include "Utils.h"
#include "assets/KVEvent.h"
#include "platform/display/InputEvents.h"
#include "platform/core/Ref.h"

using namespace platform;

Knob2::Knob2() {
  draw();
  setButtonMode(true);
  pressSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) { doMouseDown(); });
}

Knob2::~Knob2() = default;

void Knob2::draw() {
  const double d = diameter_;
  // At diameter 20 the bar is 14 long and runs from y −12 to 2, so it turns about a point near its
  // lower end.
  const double p = std::trunc(0.7 * d);
  Graphics& g = graphics();
  g.clear();
  g.lineStyle(1, Utils::colorValue(lineColor));
  g.beginFill(Utils::colorValue(borderColor));
  g.drawCircle(0, 0, d / 2);
  g.endFill();
  g.beginFill(Utils::colorValue(innerColor));
  g.drawCircle(0, 0, d / 2 - borderSize);
  g.endFill();
  g.beginFill(Utils::colorValue(pointerColor));
  g.drawRect(-pointerWidth / 2.0, -p + pointerYOffset, pointerWidth, p);
  g.endFill();
}

double Knob2::level() const {
  // With a lock of 150, a rotation of 75 gives 225 / 300 = 0.75. Changing lockDegrees therefore
  // changes the level read from the same rotation.
  return (rotation() + lockDegrees) / (2.0 * lockDegrees);
}

void Knob2::setLevel(double value) {
  setRotation(-lockDegrees + value * 2.0 * lockDegrees);
}

void Knob2::setWidth(double w) {
  diameter_ = w;
  draw();
}

void Knob2::doMouseDown() {
  turnToPointer();
  // The stage sends the knob every move and the release until the button goes up.
  moveSub_ = on(MouseEvent::MOUSE_MOVE, [this](Event&) { turnToPointer(); });
  releaseSub_ = on(MouseEvent::MOUSE_UP, [this](Event&) { doMouseUp(); });
  // Events follow the frames and not the moves, so listeners hear CHANGE even while the held
  // pointer rests.
  frameSub_ = on(Event::ENTER_FRAME, [this](Event&) { dispatchEvent(KVEvent(KVEvent::CHANGE)); });
}

void Knob2::turnToPointer() {
  if (Container* p = parent()) {
    // The direction from the knob's centre to the finger: 0 straight up, positive to
    // the left, so the knob's clockwise rotation is its negative.
    const double dx = p->mouseX() - x();
    const double dy = y() - p->mouseY();
    // Subtracting 90 leaves −270 to 90, and the lower left falls below −180. For dx −10 and dy −10
    // the angle is −225, which wraps to 135 and gives a rotation of −135. Without the wrap it
    // would be clamped to the opposite end.
    double a = std::atan2(dy, dx) * Utils::rd - 90;
    while (a < -180) a += 360;
    const double lock = lockDegrees;
    a = std::max(-lock, std::min(a, lock));
    setRotation(-a);
  }
}

void Knob2::doMouseUp() {
  moveSub_.reset();
  frameSub_.reset();
  releaseSub_.reset();
}

void Knob2::destroy() {
  if (disposed()) return;
  Ref<Knob2> self(this);
  pressSub_.reset();
  doMouseUp();
  KVClip::destroy();
}
