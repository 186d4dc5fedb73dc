#pragma once

#include <cstddef>
#include <memory>

#include "platform/core/Ref.h"

namespace platform {

// A handle that does not keep its object alive.
template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(std::nullptr_t) {}
  WeakRef(const T* p) {
    if (p) {
      p_ = const_cast<T*>(p);
      alive_ = p->aliveFlag();
    }
  }
  WeakRef(const Ref<T>& r) : WeakRef(r.get()) {}

  // The flag turns false as the count reaches zero, before any destructor runs.
  bool expired() const { return !p_ || !alive_ || !*alive_; }
  // A strong reference, or null when the object is gone.
  Ref<T> lock() const { return expired() ? Ref<T>() : Ref<T>(p_); }
  // The raw pointer, or null when the object is gone.
  T* get() const { return expired() ? nullptr : p_; }
  void reset() {
    p_ = nullptr;
    alive_.reset();
  }

 private:
  T* p_ = nullptr;
  std::shared_ptr<bool> alive_;
};

}  // namespace platform
