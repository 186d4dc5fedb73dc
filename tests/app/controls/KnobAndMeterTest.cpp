// The channel strip's knob and level meter as a person works and reads them.

#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "assets/KVEvent.h"
#include "objects/Knob2.h"
#include "objects/LevelMeter.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Ref.h"

using controls_test::ControlsStage;
using controls_test::EventLog;
using platform::make;
using platform::Ref;

// The pointer bar follows the direction from the knob's centre to the finger, within
// ±150 degrees of straight up; in the dead zone below, left of straight down is the
// anticlockwise stop and straight down or right of it the clockwise one.
TEST(Knob2, FollowsTheFingerAroundItsCentre) {
  struct Case {
    const char* where;
    double dx, dy;  // finger relative to the centre, screen axes
    double rotation, level;
  } cases[] = {
      {"above", 0, -60, 0, 0.5},
      {"right", 60, 0, 90, 0.8},
      {"left", -60, 0, -90, 0.2},
      {"down", 0, 60, 150, 1},
      {"just left of down", -2, 60, -150, 0},
      {"just right of down", 2, 60, 150, 1},
  };
  ControlsStage s;
  auto holder = make<KVClip>();
  holder->setPosition(200, 100);  // the rule works in the knob's parent
  s.stage().addChild(holder);
  auto knob = make<Knob2>();
  knob->setPosition(100, 100);
  holder->addChild(knob);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    s.driver.press(300, 200);
    s.driver.move(300 + c.dx, 200 + c.dy);
    s.frames(1);
    EXPECT_NEAR(knob->rotation(), c.rotation, 1e-9);
    EXPECT_NEAR(knob->level(), c.level, 1e-9);
    s.driver.release();
  }
  knob->destroy();
}

// Held still, the knob raises "kv_change" on every frame until the release; setting the
// level from code turns it without any event.
TEST(Knob2, ChangesEveryFrameWhileHeldAndNotFromCode) {
  ControlsStage s;
  auto knob = make<Knob2>();
  knob->setPosition(100, 100);
  s.stage().addChild(knob);
  EventLog log(*knob, {KVEvent::CHANGE});

  knob->setLevel(0);
  EXPECT_DOUBLE_EQ(knob->rotation(), -150);
  knob->setLevel(1);
  EXPECT_DOUBLE_EQ(knob->rotation(), 150);
  EXPECT_EQ(log.seen.size(), 0u);

  s.driver.press(100, 95);
  auto& loop = platform::AppLoop::instance();
  const auto f0 = loop.frameCount();
  s.frames(10);
  EXPECT_EQ(log.seen.size(), loop.frameCount() - f0);
  EXPECT_GE(log.seen.size(), 10u);
  s.driver.release();
  const auto n = log.seen.size();
  s.frames(5);
  EXPECT_EQ(log.seen.size(), n);

  // Destroyed while held: it stops at once and the release finds nothing.
  s.driver.press(100, 95);
  s.frames(2);
  knob->destroy();
  const auto m = log.seen.size();
  s.frames(3);
  s.driver.release();
  EXPECT_EQ(log.seen.size(), m);
}

// The meter lights level × 20 segments, rounded half up, from the bottom: green, yellow,
// red; the segments span y = 9 to 186.
TEST(LevelMeter, LitSegments) {
  ControlsStage s;
  auto meter = make<LevelMeter>();
  meter->setPosition(50, 0);
  s.stage().addChild(meter);
  auto colourOf = [&](int i) {  // segment i from the bottom
    return s.driver.rgb(50 + 8, (20 - i) * 9 + 3);
  };
  struct Case {
    double level;
    int lit;
  } cases[] = {{0, 0}, {0.025, 1}, {0.5, 10}, {0.974, 19}, {0.975, 20}, {1.7, 20}, {-0.3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    meter->setLevel(c.level);
    EXPECT_EQ(meter->litCount(), c.lit);
    for (int i = 0; i < 20; ++i) {
      const bool on = i < c.lit;
      const std::uint32_t want = i < 10   ? (on ? 0x00ff00 : 0x009900)
                                 : i < 16 ? (on ? 0xffff00 : 0x999900)
                                          : (on ? 0xff0000 : 0x990000);
      EXPECT_EQ(colourOf(i), want) << "segment " << i;
    }
  }
  EXPECT_EQ(s.driver.rgb(58, 7), 0xffffffu) << "nothing above the top segment";
  EXPECT_EQ(s.driver.rgb(58, 188), 0xffffffu) << "nothing below the bottom one";
  EXPECT_EQ(s.driver.rgb(58, 184), 0x009900u);
  EXPECT_EQ(s.driver.rgb(58, 10), 0x990000u);
}
