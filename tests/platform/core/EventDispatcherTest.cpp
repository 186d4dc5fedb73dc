/*
 * Checks that dispatch holds up when listeners change things under it: they subscribe, unsubscribe
 * or drop the target itself. A Subscription keeps its listener registered, so the tests hold the
 * handles in locals for as long as the listener should stay.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "platform/core/WeakRef.h"
#include "platform/core/Ref.h"

using namespace platform;

TEST(EventDispatcher, CallsListenersInSubscriptionOrderAndHonoursChangesDuringDispatch) {
  auto d = make<EventDispatcher>();
  std::vector<std::string> calls;
  Subscription a, b, c, late;
  a = d->on("ping", [&](Event&) {
    calls.push_back("a");
    // Added now: not called by this dispatch. Removed now: not called.
    late = d->on("ping", [&](Event&) { calls.push_back("late"); });
    c.reset();
  });
  b = d->on("ping", [&](Event&) { calls.push_back("b"); });
  c = d->on("ping", [&](Event&) { calls.push_back("c"); });
  d->dispatch("ping");
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  calls.clear();
  // Without this, the second ping would run a again, which would replace the handle in late.
  a.reset();
  d->dispatch("ping");
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "late"}));
}

TEST(EventDispatcher, SubscriptionOutlivingItsDispatcherIsHarmless) {
  Subscription s;
  int n = 0;
  {
    auto d = make<EventDispatcher>();
    s = d->on("x", [&](Event&) { ++n; });
    d->dispatch("x");
  }
  EXPECT_FALSE(s.active());
  s.reset();
  EXPECT_EQ(n, 1);
}

TEST(EventDispatcher, ListenerMayDropTheLastReferenceToTheTarget) {
  auto d = make<EventDispatcher>();
  WeakRef<EventDispatcher> weak(d);
  // d is captured by reference, so this releases the only Ref in the middle of the dispatch, and
  // s2 must still be called.
  Subscription s1 = d->on("x", [&](Event&) { d = nullptr; });
  int after = 0;
  Subscription s2 = d->on("x", [&](Event&) { ++after; });
  d->dispatch("x");
  // The dispatch kept the target alive until it returned, then it went away.
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(after, 1);
}
