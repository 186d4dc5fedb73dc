/*
 * Moves shapes with tweens by advancing a Driver's time in steps and reading the shape's position,
 * running() and the COMPLETE listener between the steps. The tween works on the raw pointer it was
 * given, so the tests also cover who keeps what alive: a running tween needs no outside reference,
 * while the shape it moves may vanish under it.
 */
#include <gtest/gtest.h>

#include "platform/display/Shape.h"
#include "platform/display/Tween.h"
#include "platform/testing/Driver.h"
#include "platform/core/WeakRef.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

TEST(Tween, EasesOutToTheExactTargetAndCompletesOnce) {
  platform::testing::Driver d(100, 100);
  auto s = make<Shape>();
  s->setPosition(10, 20);
  d.stage().addChild(s);
  int completes = 0;
  auto tween = Tween::to(s.get(), 110, 220, 1000);
  Subscription sub = tween->on(Event::COMPLETE, [&](Event&) { ++completes; });

  d.advance(250);
  // The trip is 100 wide and 200 high, so both divisions give the covered share between 0 and 1.
  double quarter = (s->x() - 10) / 100;
  d.advance(250);
  double half = (s->x() - 10) / 100;
  // Ahead of a straight line, and slowing down.
  EXPECT_GT(quarter, 0.3);
  EXPECT_GT(half, 0.6);
  EXPECT_LT(half, 1);
  // A straight line would gain 0.25 in each quarter and fail here.
  EXPECT_LT(half - quarter, quarter);
  EXPECT_NEAR((s->y() - 20) / 200, half, 1e-9) << "x and y move together";
  EXPECT_TRUE(tween->running());
  EXPECT_EQ(completes, 0);

  // Time now stands at 1100 of 1000, so the exact comparisons also prove that the tween does not
  // overshoot.
  d.advance(600);
  EXPECT_EQ(s->x(), 110);
  EXPECT_EQ(s->y(), 220);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(tween->running());
  d.advance(100);
  EXPECT_EQ(completes, 1);
}

TEST(Tween, RunsWithoutBeingHeldAndStopsWhenAskedOrWhenItsObjectIsGone) {
  platform::testing::Driver d(100, 100);
  auto s = make<Shape>();
  bool done = false;
  {
    auto tween = Tween::to(s.get(), 50, 0, 100);
    WeakRef<Tween> weak(tween);
    Subscription sub = tween->on(Event::COMPLETE, [&](Event&) { done = true; });
    tween = nullptr;
    ASSERT_FALSE(weak.expired()) << "keeps itself alive while running";
    d.advance(200);
    EXPECT_TRUE(done);
    EXPECT_TRUE(weak.expired()) << "and lets go when it is done";
    EXPECT_EQ(s->x(), 50);
  }

  auto stopped = Tween::to(s.get(), 0, 0, 1000);
  d.advance(100);
  double at = s->x();
  stopped->stop();
  d.advance(2000);
  EXPECT_EQ(s->x(), at);
  EXPECT_FALSE(stopped->running());

  auto orphan = make<Shape>();
  auto tween = Tween::to(orphan.get(), 100, 100, 500);
  done = false;
  Subscription sub = tween->on(Event::COMPLETE, [&](Event&) { done = true; });
  d.advance(100);
  // This was the test's last reference to the shape, dropped at 100 of 500.
  orphan = nullptr;
  d.advance(1000);
  EXPECT_FALSE(done);
  EXPECT_FALSE(tween->running());
}

}  // namespace
}  // namespace platform
