/*
 * Drives timers, delays and frame ticks through the Driver's virtual clock. Time moves by the
 * amounts given to advance(), so the expected counts and firing times are exact.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/FrameTicker.h"
#include "platform/core/Timer.h"
#include "platform/testing/Driver.h"
#include "platform/core/Ref.h"

using namespace platform;

TEST(Timer, RepeatingTimerFiresOnItsGridUnderTheVirtualClock) {
  platform::testing::Driver driver;
  auto t = make<Timer>(200, 3);
  std::vector<double> fired;
  int completes = 0;
  auto s1 = t->on(Timer::TIMER, [&](Event&) { fired.push_back(driver.now()); });
  auto s2 = t->on(Timer::TIMER_COMPLETE, [&](Event&) { ++completes; });
  t->start();
  // 1000 ms would hold five periods of 200; the repeat count of 3 ends the run at 600.
  driver.advance(1000);
  EXPECT_EQ(fired, (std::vector<double>{200, 400, 600}));
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t->running());
}

TEST(Timer, StopResetAndFreedTimersNeverCallBack) {
  platform::testing::Driver driver;
  auto t = make<Timer>(50);
  int n = 0;
  auto s = t->on(Timer::TIMER, [&](Event&) { ++n; });
  t->start();
  // Ticks fall at 50 and 100, and the third would come at 150, so 120 gives two.
  driver.advance(120);
  EXPECT_EQ(n, 2);
  t->stop();
  driver.advance(200);
  EXPECT_EQ(n, 2);
  t->reset();
  EXPECT_EQ(t->currentCount(), 0);
  t->start();
  // The subscription s is still held, so the silence must come from the timer's own end and not
  // from a missing listener.
  t = nullptr;  // freed while armed
  driver.advance(200);
  EXPECT_EQ(n, 2);
}

TEST(Timer, DelayRunsOnceAndIsCancelledWithItsHandle) {
  platform::testing::Driver driver;
  int a = 0, b = 0;
  Delay d1(20, [&] { ++a; });
  {
    Delay d2(20, [&] { ++b; });
  }
  driver.advance(19);
  EXPECT_EQ(a, 0);
  driver.advance(1);
  EXPECT_EQ(a, 1);
  driver.advance(100);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
}

TEST(FrameTick, EverySubscriberGetsSixtyTicksASecondOnStageOrOff) {
  platform::testing::Driver driver;
  auto off = make<EventDispatcher>();
  int n = 0;
  auto s = off->on(Event::ENTER_FRAME, [&](Event&) { ++n; });
  driver.advance(1000);
  EXPECT_EQ(n, 60);
  s.reset();
  driver.advance(1000);
  EXPECT_EQ(n, 60);
}
