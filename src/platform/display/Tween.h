#pragma once
// Moves a display object's x and y to a target over a time, easing out. Follows the loop's
// clock on the frame tick; does nothing once its object is freed.

#include <functional>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscription.h"
#include "platform/display/DisplayObject.h"
#include "platform/core/WeakRef.h"
#include "platform/core/Ref.h"

namespace platform {

class Tween : public EventDispatcher {
 public:
  // Raises Event::COMPLETE when it arrives. The tween keeps itself alive while running.
  static Ref<Tween> to(DisplayObject* target, double x, double y, double durationMs);
  ~Tween() override;

  void stop();
  bool running() const { return running_; }

  // Ease-out (decelerating) curve: t in 0..1 to progress in 0..1.
  static double easeOut(double t);

 private:
  Tween(DisplayObject* target, double x, double y, double durationMs);
  WeakRef<DisplayObject> target_;
  double fromX_, fromY_, toX_, toY_, duration_, start_;
  bool running_ = false;
  Subscription tick_;
  Ref<Tween> self_;
  void step();
};

}  // namespace platform
