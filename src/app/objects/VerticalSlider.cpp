/*
 * Converts between a lever's height on its line and a fraction. Dragging and setPercentage() both
 * end in store(), which alone changes the value and raises the events. The subscriptions double as
 * the drag state: dragging() is true while the move subscription is active.
 */
#include "objects/VerticalSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/display/InputEvents.h"
#include "platform/symbols/SymbolLibrary.h"
#include "platform/core/Ref.h"

using namespace platform;

VerticalSlider::VerticalSlider(const std::string& symbolName) {
  art_ = SymbolLibrary::instance().create(symbolName);
  if (art_) {
    addChild(art_);
    lever_ = art_->findByName("lever");
    line_ = art_->findByName("line");
  }
  if (lever_) {
    if (auto* c = dynamic_cast<Container*>(lever_)) c->setButtonMode(true);
    pressSub_ = lever_->on(MouseEvent::MOUSE_DOWN, [this](Event&) { doLeverDown(); });
  }
  setPercentage(0);
}

VerticalSlider::~VerticalSlider() = default;

void VerticalSlider::store(double p) {
  // An unchanged value raises nothing, so the constructor's setPercentage(0) only places the
  // lever.
  if (p == percentage_) return;
  percentage_ = p;
  dispatch(VOLUME_CHANGE);
  dispatch(LEVEL_CHANGE);
}

void VerticalSlider::setPercentage(double p) {
  p = std::isnan(p) ? 0 : std::clamp(p, 0.0, 1.0);
  // With the line's y at 200 and its height 100, 0.25 puts the lever at 175, and doDrag() turns
  // 175 back into 0.25.
  if (lever_ && line_) lever_->setY(line_->y() - p * line_->height());
  store(p);
}

void VerticalSlider::doLeverDown() {
  if (dragging()) {
    stopDrag();
    return;
  }
  // The stage sends the held lever every move and the release, wherever the pointer is.
  moveSub_ = lever_->on(MouseEvent::MOUSE_MOVE, [this](Event&) { doDrag(); });
  releaseSub_ = lever_->on(MouseEvent::MOUSE_UP, [this](Event&) { stopDrag(); });
}

void VerticalSlider::doDrag() {
  if (!lever_ || !line_ || !lever_->parent()) return;
  // A listener called by store() may drop the last other reference to the slider.
  Ref<VerticalSlider> self(this);
  const double bottom = line_->y(), length = line_->height();
  const double y = std::min(std::max(lever_->parent()->mouseY(), bottom - length), bottom);
  lever_->setY(y);
  store(length > 0 ? (bottom - y) / length : 0);
}

void VerticalSlider::stopDrag() {
  moveSub_.reset();
  releaseSub_.reset();
}

void VerticalSlider::destroy() {
  if (disposed()) return;
  Ref<VerticalSlider> self(this);
  pressSub_.reset();
  stopDrag();
  KVClip::destroy();
}
