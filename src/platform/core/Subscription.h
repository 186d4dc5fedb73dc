#pragma once
// A listener registration. Dropping or resetting it unsubscribes; it is safe to keep one
// longer than its dispatcher (it then does nothing).

#include <memory>
#include <utility>

namespace platform {

struct ListenerEntry;

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::shared_ptr<ListenerEntry> entry) : entry_(std::move(entry)) {}
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  Subscription(Subscription&& o) noexcept = default;
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      reset();
      entry_ = std::move(o.entry_);
    }
    return *this;
  }
  ~Subscription() { reset(); }

  void reset();
  bool active() const;

 private:
  std::shared_ptr<ListenerEntry> entry_;
};

}  // namespace platform
