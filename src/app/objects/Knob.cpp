#include "objects/Knob.h"

#include <algorithm>
#include <cmath>

#include "applications/DocClassBaseMaster.h"
#include "platform/display/InputEvents.h"
#include "platform/display/Stage.h"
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
  level_ = std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
  setRotation(-150 + level_ * 300);
  dispatch(PAN_CHANGE);
}

double Knob::pointerY() const {
  return parent() ? parent()->mouseY() : 0;
}

void Knob::doMouseDown() {
  if (destroyed_) return;
  startY_ = pointerY();
  startLevel_ = level_;
  frameSub_ = on(Event::ENTER_FRAME, [this](Event&) { doDragFrame(); });
  if (Stage* s = DocClassBaseMaster::appStage())
    releaseSub_ = s->on(MouseEvent::MOUSE_UP, [this](Event&) { doMouseUp(); });
}

void Knob::doDragFrame() {
  Ref<Knob> self(this);
  setLevel(startLevel_ + (startY_ - pointerY()) / kPixelsPerLevel);
}

void Knob::doMouseUp() {
  frameSub_.reset();
  releaseSub_.reset();
}

void Knob::destroy() {
  if (destroyed_) return;
  Ref<Knob> self(this);
  destroyed_ = true;
  pressSub_.reset();
  frameSub_.reset();
  releaseSub_.reset();
  KVClip::destroy();
}

}  // namespace objects
