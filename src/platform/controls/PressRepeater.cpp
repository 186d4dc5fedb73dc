#include "platform/controls/PressRepeater.h"

#include "platform/display/Stage.h"
#include "platform/core/Ref.h"

namespace platform {

void PressRepeater::start(Stage* stage, std::function<void()> action) {
  if (stage) {
    start(*static_cast<DisplayObject*>(stage), std::move(action));
    return;
  }
  stop();
  action();
}

void PressRepeater::start(DisplayObject& pressed, std::function<void()> action) {
  stop();
  if (pressed.stage()) {
    action_ = action;
    timer_ = make<Timer>(kFirstDelayMs);
    tick_ = timer_->on(Timer::TIMER, [this](Event&) {
      // After the first pause the action repeats at the shorter interval.
      if (timer_ && timer_->delay() != kIntervalMs) timer_->setDelay(kIntervalMs);
      fire();
    });
    release_ = pressed.on(MouseEvent::MOUSE_UP, [this](Event&) { stop(); });
    timer_->start();
  }
  // Last: the action may stop this repeater or end the life of its owner.
  action();
}

void PressRepeater::fire() {
  // A copy, so the action may stop (or free) this repeater while it runs.
  auto fn = action_;
  if (fn) fn();
}

void PressRepeater::stop() {
  tick_.reset();
  release_.reset();
  if (timer_) timer_->stop();
  timer_ = nullptr;
  action_ = nullptr;
}

}  // namespace platform
