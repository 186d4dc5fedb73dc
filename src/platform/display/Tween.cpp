#include "platform/display/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/AppLoop.h"
#include "platform/core/Ref.h"

namespace platform {

Ref<Tween> Tween::to(DisplayObject* target, double x, double y, double durationMs) {
  return Ref<Tween>::adopt(new Tween(target, x, y, durationMs));
}

Tween::Tween(DisplayObject* target, double x, double y, double durationMs)
    : target_(target),
      fromX_(target ? target->x() : 0),
      fromY_(target ? target->y() : 0),
      toX_(x),
      toY_(y),
      duration_(std::isfinite(durationMs) ? std::max(durationMs, 0.0) : 0),
      start_(AppLoop::instance().now()) {
  if (!target) return;
  running_ = true;
  tick_ = on(Event::ENTER_FRAME, [this](Event&) { step(); });
  self_ = Ref<Tween>(this);
}

Tween::~Tween() = default;

void Tween::stop() {
  if (!running_) return;
  // Dropping self_ may free this tween; stay alive until the end of the call.
  Ref<Tween> keep(this);
  running_ = false;
  tick_.reset();
  self_ = nullptr;
}

// Quadratic ease-out: full speed at the start, slowing to rest at the end.
double Tween::easeOut(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * (2 - t);
}

void Tween::step() {
  if (!running_) return;
  Ref<Tween> keep(this);
  Ref<DisplayObject> target = target_.lock();
  if (!target) {
    // Its object is gone: end quietly.
    stop();
    return;
  }
  double elapsed = AppLoop::instance().now() - start_;
  if (duration_ <= 0 || elapsed >= duration_) {
    target->setX(toX_);
    target->setY(toY_);
    stop();
    dispatch(Event::COMPLETE);
    return;
  }
  double k = easeOut(elapsed / duration_);
  target->setX(fromX_ + (toX_ - fromX_) * k);
  target->setY(fromY_ + (toY_ - fromY_) * k);
}

}  // namespace platform
