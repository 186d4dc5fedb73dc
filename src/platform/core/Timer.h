#pragma once
// A repeating or counted timer on the loop's clock. Raises "timer" on every tick and
// "timerComplete" after the last of repeatCount ticks (0 repeats forever).

#include <cstdint>
#include <functional>

#include "platform/core/AppLoop.h"
#include "platform/core/EventDispatcher.h"

namespace platform {

class Timer : public EventDispatcher {
 public:
  static constexpr const char* TIMER = "timer";
  static constexpr const char* TIMER_COMPLETE = "timerComplete";

  explicit Timer(double delayMs, int repeatCount = 0);
  ~Timer() override;

  void start();
  void stop();
  // Stops and sets the count back to zero.
  void reset();

  bool running() const { return task_ != 0; }
  int currentCount() const { return count_; }
  double delay() const { return delay_; }
  void setDelay(double ms);
  int repeatCount() const { return repeat_; }
  void setRepeatCount(int n) { repeat_ = n; }

 private:
  double delay_;
  int repeat_;
  int count_ = 0;
  double nextAt_ = 0;
  AppLoop::TaskId task_ = 0;
  void arm();
  void fire();
};

}  // namespace platform

#include "platform/core/Delay.h"
