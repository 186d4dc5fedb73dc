/*
 * Publishes the current runtime through one atomic pointer, and makes and destroys the slots
 * behind get(). A service type draws its index from nextSlotIndex(); the first get() then falls
 * through to make(), which fills the slot and records its deleter in made_. The destructor takes
 * made_ from the back, so the order of recording decides the order of teardown.
 */
#include "platform/core/Runtime.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

std::atomic<Runtime*> Runtime::current_{nullptr};

Runtime::Runtime() {
  Runtime* expected = nullptr;
  if (!current_.compare_exchange_strong(expected, this, std::memory_order_acq_rel)) {
    std::fputs("kelvor: a second runtime was created while one is current\n", stderr);
    std::abort();
  }
}

Runtime::~Runtime() {
  tearingDown_ = true;
  // A destructor may still use (or even make) another slot; whatever it makes is destroyed
  // in this same loop.
  for (;;) {
    Made m;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      if (made_.empty()) break;
      m = made_.back();
      made_.pop_back();
    }
    void* p = slots_[m.index].load(std::memory_order_acquire);
    m.destroy(p);
    // Cleared after the deleter returns, so a get() of the same type from inside that destructor
    // finds the object instead of making a second one.
    slots_[m.index].store(nullptr, std::memory_order_release);
  }
  current_.store(nullptr, std::memory_order_release);
}

Runtime& Runtime::current() {
  Runtime* r = currentOrNull();
  if (!r) {
    std::fputs("kelvor: a runtime service was used with no runtime\n", stderr);
    std::abort();
  }
  return *r;
}

std::size_t Runtime::nextSlotIndex() {
  // Counts for the whole process, not per runtime: a type keeps its index when a later runtime
  // replaces this one.
  static std::atomic<std::size_t> next{0};
  std::size_t i = next.fetch_add(1);
  if (i >= kMaxSlots) {
    std::fputs("kelvor: more runtime services than Runtime::kMaxSlots\n", stderr);
    std::abort();
  }
  return i;
}

void* Runtime::make(std::size_t index, Maker maker, Deleter deleter) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Two threads can both see an empty slot in get(); the second to take the lock finds it filled.
  // The mutex is recursive because a maker may itself call get() for another service.
  if (void* p = slots_[index].load(std::memory_order_acquire)) return p;
  void* p = maker();
  slots_[index].store(p, std::memory_order_release);
  made_.push_back({index, deleter});
  return p;
}

}  // namespace platform
