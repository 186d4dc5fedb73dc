#pragma once
// The one home of program-wide state: the loop, the frame ticker, the audio and HTTP
// engines, the symbol library, the fonts, the store and every other service that exists
// once per program. Each lives in a slot of the current runtime, made on first use and
// destroyed with the runtime (the last made goes first, so a service made by another's
// constructor outlives it). A fresh runtime starts from nothing, so no service needs a
// reset of its own: the program's main (or a backend, when nobody made one) creates the
// runtime, and the test runner gives every test a new one.
//
// One runtime exists at a time. Slots are looked up from any thread (workers post to the
// loop); they are made under a lock.

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace platform {

class Runtime {
 public:
  static constexpr std::size_t kMaxSlots = 128;

  // Becomes the current runtime; aborts when another one is current.
  Runtime();
  // Destroys every slot, last made first, then stops being current.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The current runtime; aborts with a message when there is none.
  static Runtime& current();
  static Runtime* currentOrNull() { return current_.load(std::memory_order_acquire); }

  // The slot of type T, made with T's default constructor on first use (a class with a
  // private constructor befriends Runtime).
  template <class T>
  T& get() {
    void* p = slots_[slotIndex<T>()].load(std::memory_order_acquire);
    if (p) return *static_cast<T*>(p);
    return *static_cast<T*>(make(slotIndex<T>(), [] { return static_cast<void*>(new T()); },
                                 [](void* q) { delete static_cast<T*>(q); }));
  }
  // The slot of type T if it was made, else null.
  template <class T>
  T* find() const {
    return static_cast<T*>(slots_[slotIndex<T>()].load(std::memory_order_acquire));
  }
  // True while the runtime destroys its slots.
  bool tearingDown() const { return tearingDown_; }

 private:
  using Maker = void* (*)();
  using Deleter = void (*)(void*);
  struct Made {
    std::size_t index;
    Deleter destroy;
  };

  static std::atomic<Runtime*> current_;
  static std::size_t nextSlotIndex();
  template <class T>
  static std::size_t slotIndex() {
    static const std::size_t index = nextSlotIndex();
    return index;
  }
  void* make(std::size_t index, Maker maker, Deleter deleter);

  std::array<std::atomic<void*>, kMaxSlots> slots_{};
  std::vector<Made> made_;
  std::recursive_mutex mutex_;
  bool tearingDown_ = false;
};

}  // namespace platform
