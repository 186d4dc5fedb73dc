#pragma once

#include <functional>
#include <memory>

#include "platform/core/AppLoop.h"

namespace platform {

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

 private:
  struct State {
    AppLoop::TaskId id = 0;
    bool done = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace platform
