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

// A one-shot call after a delay. Cancelled when the handle is dropped or cancel() runs, so
// an owner that keeps it as a member can never be called back after its end.
class Delay {
 public:
  Delay() = default;
  Delay(double ms, std::function<void()> fn);
  Delay(const Delay&) = delete;
  Delay& operator=(const Delay&) = delete;
  Delay(Delay&& o) noexcept;
  Delay& operator=(Delay&& o) noexcept;
  ~Delay() { cancel(); }
  void cancel();
  bool pending() const { return state_ && !state_->done; }

  // Fire and forget: fn runs after ms unless receiver has been freed by then.
  template <class T, class F>
  static void callLater(double ms, const T* receiver, F fn) {
    WeakRef<T> weak(receiver);
    AppLoop& loop = AppLoop::instance();
    loop.schedule(loop.now() + ms, [weak, fn = std::move(fn)]() mutable {
      if (auto r = weak.lock()) fn();
    });
  }

 private:
  struct State {
    AppLoop::TaskId id = 0;
    bool done = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace platform
