/*
 * Builds a repeating timer out of one-shot loop tasks: start() schedules the first, and fire()
 * books the next, unless the count is used up, before it dispatches. task_ holds the pending
 * task's id, with zero for none. The task keeps a weak reference, so a pending tick does not hold
 * the timer alive.
 */
#include "platform/core/Timer.h"
#include "platform/core/WeakRef.h"
#include "platform/core/Ref.h"

namespace platform {

Timer::Timer(double delayMs, int repeatCount) : delay_(delayMs), repeat_(repeatCount) {}

Timer::~Timer() {
  if (task_) AppLoop::instance().cancel(task_);
}

void Timer::start() {
  if (task_) return;
  nextAt_ = AppLoop::instance().now() + delay_;
  arm();
}

void Timer::stop() {
  if (task_) AppLoop::instance().cancel(task_);
  task_ = 0;
}

void Timer::reset() {
  stop();
  count_ = 0;
}

void Timer::setDelay(double ms) {
  delay_ = ms;
  if (running()) {
    stop();
    start();
  }
}

void Timer::arm() {
  WeakRef<Timer> weak(this);
  task_ = AppLoop::instance().schedule(nextAt_, [weak] {
    if (auto t = weak.lock()) t->fire();
  });
}

void Timer::fire() {
  task_ = 0;
  ++count_;
  bool last = repeat_ > 0 && count_ >= repeat_;
  if (!last) {
    // Ticks keep their grid even when a turn runs late.
    nextAt_ += delay_ > 0 ? delay_ : AppLoop::kFrameMs;
    double now = AppLoop::instance().now();
    // With a delay of 100, a tick due at 200 that runs at 350 would be due next at 300, so it
    // moves to 350 and missed ticks are not made up.
    if (nextAt_ < now) nextAt_ = now;
    arm();
  }
  Ref<Timer> keep(this);
  dispatch(TIMER);
  if (last) {
    dispatch(TIMER_COMPLETE);
  }
}

}  // namespace platform
