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

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // Takes a new reference to p (retains it).
  Ref(T* p) : p_(p) {
    if (p_) p_->retain();
  }
  Ref(const Ref& o) : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}
  template <class U>
  Ref(Ref<U>&& o) noexcept : p_(static_cast<T*>(o.leak())) {}
  ~Ref() {
    if (p_) p_->release();
  }
  Ref& operator=(const Ref& o) {
    Ref(o).swap(*this);
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    Ref(std::move(o)).swap(*this);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    Ref().swap(*this);
    return *this;
  }

  // Wraps p without retaining it (takes over the creator's reference).
  static Ref adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  // Gives up ownership without releasing.
  T* leak() noexcept { return std::exchange(p_, nullptr); }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  void swap(Ref& o) noexcept { std::swap(p_, o.p_); }

  template <class U>
  bool operator==(const Ref<U>& o) const noexcept {
    return p_ == o.get();
  }
  bool operator==(std::nullptr_t) const noexcept { return p_ == nullptr; }
  bool operator==(const T* o) const noexcept { return p_ == o; }

 private:
  T* p_ = nullptr;
};

template <class T, class... Args>
Ref<T> make(Args&&... args) {
  return Ref<T>::adopt(new T(std::forward<Args>(args)...));
}

template <class T, class U>
Ref<T> refCast(const Ref<U>& r) {
  return Ref<T>(dynamic_cast<T*>(r.get()));
}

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
