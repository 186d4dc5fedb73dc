#include "synth/Knob.h"

#include <algorithm>
#include <cmath>

#include "platform/display/InputEvents.h"
#include "platform/symbols/SymbolLibrary.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace synth {

Knob::Knob(const std::string& artName) {
  art_ = SymbolLibrary::instance().create(artName);
  if (art_) {
    addChild(art_);
    inside_ = art_->findByName("inside");
  }
  // The whole knob is the target, whichever part of the art is under the pointer.
  setMouseChildren(false);
  setLevel(0);
  pressSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) { doMouseDown(); });
  removedSub_ = on(Event::REMOVED_FROM_STAGE, [this](Event&) {
    // Off the stage nobody can release it: the drag ends here.
    moveSub_.reset();
    releaseSub_.reset();
  });
}

Knob::~Knob() = default;

void Knob::setLevel(double v) {
  if (std::isnan(v)) return;
  level_ = std::clamp(v, 0.0, 1.0);
  if (inside_) inside_->setRotation(startingDegrees + level_ * range);
}

Rect Knob::artBox() const {
  return art_ ? art_->documentRect() : Rect{};
}

void Knob::doMouseDown() {
  yO_ = mouseY();
  startingLevel_ = level_;
  // The stage sends the knob every move and the release until the button goes up.
  moveSub_ = on(MouseEvent::MOUSE_MOVE, [this](Event&) { doDrag(); });
  releaseSub_ = on(MouseEvent::MOUSE_UP, [this](Event&) { doMouseUp(); });
}

void Knob::doDrag() {
  setLevel(startingLevel_ + (yO_ - mouseY()) * sensitivity);
}

void Knob::doMouseUp() {
  if (!moveSub_.active()) return;
  // Where the pointer was let go counts, even when it did not move there first.
  doDrag();
  moveSub_.reset();
  releaseSub_.reset();
  // Once, at the end of the turn: a listener that stores the level does not write on
  // every frame of the drag.
  if (level_ != startingLevel_) dispatch(CHANGE);
}

void Knob::destroy() {
  if (disposed()) return;
  Ref<Knob> self(this);
  pressSub_.reset();
  moveSub_.reset();
  releaseSub_.reset();
  removedSub_.reset();
  KVClip::destroy();
}

}  // namespace synth
