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
//
// When the count reaches zero the object is marked as dying before it is deleted: weak
// handles no longer lock it, and a Ref made while its destructors run (a dispatch raised
// from a destructor keeps its target "alive") only counts up and down from the dying mark,
// so it never deletes the object a second time. Retaining an object at count zero is a bug
// that debug builds stop at.

#include <cassert>
#include <climits>
#include <memory>

namespace platform {

class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  virtual ~RefCounted();

  void retain() const noexcept {
    assert(refs_ != 0 && "retain of an object whose count is zero");
    ++refs_;
  }
  void release() const noexcept {
    assert(refs_ != 0 && "release of an object whose count is zero");
    if (--refs_ == 0) {
      refs_ = kDying;
      if (alive_) *alive_ = false;
      delete this;
    }
  }
  // Strong references; 0 once the object is being destroyed.
  int refCount() const noexcept { return refs_ > 0 ? refs_ : 0; }
  bool dying() const noexcept { return refs_ < 0; }

  // Shared flag that turns false when this object is freed; used by WeakRef.
  std::shared_ptr<bool> aliveFlag() const;

 private:
  static constexpr int kDying = INT_MIN / 2;
  mutable int refs_ = 1;
  mutable std::shared_ptr<bool> alive_;
};

}  // namespace platform
