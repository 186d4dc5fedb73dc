/*
 * Ties one AppLoop task to a handle through a shared state that the task holds weakly, so dropping
 * the handle leaves the task nothing to act on.
 */
#include "platform/core/Delay.h"

namespace platform {

Delay::Delay(double ms, std::function<void()> fn) : state_(std::make_shared<State>()) {
  AppLoop& loop = AppLoop::instance();
  std::weak_ptr<State> weak = state_;
  state_->id = loop.schedule(loop.now() + ms, [weak, fn = std::move(fn)] {
    auto s = weak.lock();
    if (!s || s->done) return;
    // Set before the call, so pending() is already false inside fn and fn may drop its own handle.
    s->done = true;
    fn();
  });
}

Delay::Delay(Delay&& o) noexcept : state_(std::move(o.state_)) {}

Delay& Delay::operator=(Delay&& o) noexcept {
  if (this != &o) {
    cancel();
    state_ = std::move(o.state_);
  }
  return *this;
}

void Delay::cancel() {
  if (state_ && !state_->done) {
    state_->done = true;
    AppLoop::instance().cancel(state_->id);
  }
  state_.reset();
}

}  // namespace platform
