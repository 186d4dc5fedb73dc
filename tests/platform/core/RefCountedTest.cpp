// Lifetimes of reference-counted objects: weak handles never bring back an object that is
// being destroyed, and a dispatch raised from a destructor does not free it twice.

#include <gtest/gtest.h>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Ref.h"
#include "platform/core/WeakRef.h"

using namespace platform;

namespace {

struct LocksItselfWhenDying : RefCounted {
  explicit LocksItselfWhenDying(int* destroyed) : destroyed_(destroyed) { self_ = WeakRef(this); }
  ~LocksItselfWhenDying() override {
    ++*destroyed_;
    relocked_ = self_.lock();  // must be refused
    lockedWhileDying = relocked_ != nullptr;
  }
  int* destroyed_;
  WeakRef<LocksItselfWhenDying> self_;
  Ref<LocksItselfWhenDying> relocked_;
  static inline bool lockedWhileDying = false;
};

struct RaisesWhenDying : EventDispatcher {
  explicit RaisesWhenDying(int* destroyed) : destroyed_(destroyed) {}
  ~RaisesWhenDying() override {
    ++*destroyed_;
    dispatch("goingAway");  // keeps itself "alive" for the dispatch
  }
  int* destroyed_;
};

}  // namespace

TEST(RefCountedTest, AnObjectBeingDestroyedIsFreedOnceWhateverItsDestructorDoes) {
  int destroyed = 0;
  {
    auto a = make<LocksItselfWhenDying>(&destroyed);
    WeakRef<LocksItselfWhenDying> outside(a);
    a = nullptr;
    EXPECT_TRUE(outside.expired());
    EXPECT_EQ(outside.lock(), nullptr);
  }
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(LocksItselfWhenDying::lockedWhileDying);

  destroyed = 0;
  make<RaisesWhenDying>(&destroyed) = nullptr;
  EXPECT_EQ(destroyed, 1);
}
