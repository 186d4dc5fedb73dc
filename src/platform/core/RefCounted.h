#pragma once
// Intrusive reference counting for the runtime's objects.
//
// A new object starts with a count of one: the creator's reference, which make<T>() adopts.
// Because the count is already one while the constructor runs, an object may hand out a
// Ref to itself from inside its own constructor (overlays add themselves to the stage
// while they are being built) without being freed when that Ref goes away.
//
// Weak handles (WeakRef) let timers, tweens, delayed calls and worker completions call
// back later without keeping their receiver alive; once the receiver is freed they do
// nothing. Everything here is for the single app thread.

#include <cstdint>
#include <memory>
#include <utility>

namespace platform {

class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  virtual ~RefCounted();

  void retain() const noexcept { ++refs_; }
  void release() const noexcept {
    if (--refs_ == 0) delete this;
  }
  int refCount() const noexcept { return refs_; }

  // Shared flag that turns false when this object is freed; used by WeakRef.
  std::shared_ptr<bool> aliveFlag() const;

 private:
  mutable int refs_ = 1;
  mutable std::shared_ptr<bool> alive_;
};

}  // namespace platform

#include "platform/core/Ref.h"
#include "platform/core/WeakRef.h"
