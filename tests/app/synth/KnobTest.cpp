// The knob turns by dragging up and down through the driver: 100 pixels cover the range,
// the level is clamped, and the drag is measured from where it began.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/testing/Driver.h"
#include "synth/Knob.h"
#include "platform/core/Ref.h"

using platform::make;

namespace {
// A knob of the room's art at (200, 300), at scale 1.
struct KnobStage {
  KnobStage() {
    platform::Log::setQuiet(true);
    knob = make<synth::Knob>();
    knob->setPosition(200, 300);
    d.stage().addChild(knob);
  }
  ~KnobStage() { knob->destroy(); }
  // Moves to (x, y) and lets a frame run.
  void dragTo(double x, double y) {
    d.move(x, y);
    d.advance(20);
  }
  platform::testing::Driver d;
  platform::Ref<synth::Knob> knob;
  const double cx = 232, cy = 332;  // the centre of its 64 × 64 art
};
}  // namespace

TEST(Knob, StartsAtZeroAndClampsWhatIsWritten) {
  KnobStage s;
  ASSERT_NE(s.knob->inside(), nullptr) << "the art has a turning part";
  EXPECT_EQ(s.knob->level(), 0);
  EXPECT_DOUBLE_EQ(s.knob->inside()->rotation(), -150);
  const struct {
    double set, level, degrees;
  } cases[] = {{1.4, 1, 150}, {-0.2, 0, -150}, {0.5, 0.5, 0}, {0.25, 0.25, -75}};
  for (const auto& c : cases) {
    s.knob->setLevel(c.set);
    EXPECT_DOUBLE_EQ(s.knob->level(), c.level) << c.set;
    EXPECT_DOUBLE_EQ(s.knob->inside()->rotation(), c.degrees) << c.set;
  }
}

TEST(Knob, DraggingUpThirtyPixelsRaisesTheLevelByPointThree) {
  KnobStage s;
  s.knob->setLevel(0.2);
  s.d.press(s.cx, s.cy);
  s.dragTo(s.cx + 40, s.cy - 30);  // sideways movement does nothing
  EXPECT_NEAR(s.knob->level(), 0.5, 1e-9);
  s.d.release(s.cx + 300, s.cy - 30);  // let go anywhere
  EXPECT_FALSE(s.knob->isDragging());
  s.dragTo(s.cx, s.cy - 200);
  EXPECT_NEAR(s.knob->level(), 0.5, 1e-9) << "no longer follows the pointer";
  EXPECT_NEAR(s.knob->inside()->rotation(), 0, 1e-9);
}

TEST(Knob, OvershootStaysAtTheLimitUntilThePointerComesBack) {
  KnobStage s;
  s.knob->setLevel(0.1);
  s.d.press(s.cx, s.cy);
  const struct { double up, level; } path[] = {{120, 1}, {95, 1}, {80, 0.9}, {-30, 0}, {-5, 0.05}};
  for (const auto& p : path) {
    s.dragTo(s.cx, s.cy - p.up);
    EXPECT_NEAR(s.knob->level(), p.level, 1e-9) << p.up << " up";
  }
  // Let go before a frame ran: where the pointer was released counts.
  s.d.move(s.cx, s.cy - 50);
  s.d.release();
  EXPECT_NEAR(s.knob->level(), 0.6, 1e-9);
}

TEST(Knob, PressesBesideTheArtDoNotTurnIt) {
  KnobStage s;
  s.d.press(201, 301);  // the transparent corner of the round art
  s.dragTo(201, 201);
  s.d.release();
  EXPECT_EQ(s.knob->level(), 0);
}
