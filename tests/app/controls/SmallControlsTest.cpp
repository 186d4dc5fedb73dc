// The small controls, worked with the pointer: the horizontal value slider, the number
// selector, the drag-to-turn knob, the vertical slider, the draggable clip and the poles
// animation.

#include <gtest/gtest.h>

#include <cmath>

#include "ControlsTestUtil.h"
#include "assets/KVEvent.h"
#include "objects/Draggable.h"
#include "objects/HorizontalValueSlider.h"
#include "objects/Knob.h"
#include "objects/NumberSelector.h"
#include "objects/PolesAnimation.h"
#include "objects/VerticalSlider.h"
#include "platform/core/Ref.h"

using controls_test::ControlsStage;
using controls_test::EventLog;
using platform::make;
using platform::Ref;

// The value is clamped to 0 … 1 and puts the handle on the track; resizing keeps the
// value (and raises "kv_change" again); dragging the handle past the end stops there.
TEST(HorizontalValueSlider, ValueHandleAndDrag) {
  ControlsStage s;
  auto sl = make<HorizontalValueSlider>("Volume");
  sl->setPosition(100, 100);
  s.stage().addChild(sl);
  EventLog log(*sl, {KVEvent::CHANGE});
  EXPECT_DOUBLE_EQ(sl->value(), 0.5);
  EXPECT_DOUBLE_EQ(sl->handle()->x(), 80) << "the middle of a 112 track from 24";

  sl->setValue(1.5);
  EXPECT_DOUBLE_EQ(sl->value(), 1);
  EXPECT_DOUBLE_EQ(sl->handle()->x(), sl->trackLeft() + sl->trackLength());
  EXPECT_EQ(log.seen.size(), 1u);
  sl->setWidth(300);
  EXPECT_DOUBLE_EQ(sl->value(), 1);
  EXPECT_DOUBLE_EQ(sl->handle()->x(), 45 + 210);
  EXPECT_EQ(log.seen.size(), 2u);

  // Grab the handle and pull it left 105 pixels (half the track), then far past the start.
  const double hx = 100 + sl->handle()->x(), hy = 100 + sl->trackY();
  s.driver.press(hx, hy);
  for (int i = 1; i <= 3; ++i) {
    s.driver.move(hx - 35 * i, hy + 20);
    s.frames(1);
  }
  EXPECT_NEAR(sl->value(), 0.5, 1e-9);
  s.driver.move(hx - 400, hy);
  s.frames(1);
  EXPECT_DOUBLE_EQ(sl->value(), 0);
  s.driver.release(hx - 400, hy);
  s.driver.move(hx, hy);
  s.frames(2);
  EXPECT_DOUBLE_EQ(sl->value(), 0) << "the release ended the drag";

  sl->setNumber(42);
  EXPECT_EQ(sl->numberField()->text(), "42");
  EXPECT_DOUBLE_EQ(sl->numberField()->x() + sl->numberField()->width(), 300 - 5);
  sl->destroy();
}

// One press of up shows exactly 0.1 more, one press of down 0.1 less, never below 0 or
// above the top of the range; the hexadecimal mode shows 10 … 15 as letters.
TEST(NumberSelector, StepsByATenth) {
  ControlsStage s;
  auto ns = make<NumberSelector>();
  ns->setPosition(100, 100);
  s.stage().addChild(ns);
  ASSERT_NE(ns->btnUp(), nullptr);
  ASSERT_NE(ns->btnDown(), nullptr);
  ASSERT_NE(ns->textField(), nullptr);
  EventLog log(*ns, {NumberSelector::BTN_CLICKED});
  EXPECT_EQ(ns->textField()->text(), "1");

  s.driver.click(*ns->btnUp());
  EXPECT_EQ(ns->textField()->text(), "1.1");
  s.driver.click(*ns->btnDown());
  EXPECT_EQ(ns->textField()->text(), "1");
  for (int i = 0; i < 12; ++i) s.driver.click(*ns->btnDown());
  EXPECT_EQ(ns->textField()->text(), "0");
  EXPECT_DOUBLE_EQ(ns->number(), 0);
  EXPECT_EQ(log.seen.size(), 14u) << "every step raises btnClicked, also at the end";
  for (int i = 0; i < 7; ++i) s.driver.click(*ns->btnUp());
  EXPECT_EQ(ns->textField()->text(), "0.7");

  ns->setHexMode(true);
  ns->setNumber(12);
  EXPECT_EQ(ns->textField()->text(), "c");
  ns->setNumber(40);
  EXPECT_EQ(ns->textField()->text(), "f");
  ns->setHexMode(false);
  ns->setNumber(100);
  s.driver.click(*ns->btnUp());
  EXPECT_EQ(ns->textField()->text(), "100");
  ns->destroy();
}

// Dragging up turns the knob: 30 pixels from 0.5 give 0.8, and it stops at 1.
TEST(ObjectsKnob, DragUpTurnsIt) {
  ControlsStage s;
  auto knob = make<objects::Knob>();
  knob->setPosition(200, 200);
  s.stage().addChild(knob);
  EventLog log(*knob, {objects::Knob::PAN_CHANGE});
  EXPECT_DOUBLE_EQ(knob->rotation(), 0);
  s.driver.press(200, 200);
  s.driver.move(205, 170);
  s.frames(1);
  EXPECT_NEAR(knob->level(), 0.8, 1e-9);
  EXPECT_NEAR(knob->rotation(), 90, 1e-9);
  EXPECT_GE(log.seen.size(), 1u);
  s.driver.move(205, 20);
  s.frames(1);
  EXPECT_DOUBLE_EQ(knob->level(), 1);
  s.driver.release();
  s.driver.move(200, 300);
  s.frames(1);
  EXPECT_DOUBLE_EQ(knob->level(), 1);
  knob->destroy();
}

// The lever follows the pointer along the line while held, and the percentage is its
// height on the line; each change raises "volumeChange", then "levelChange".
TEST(VerticalSlider, LeverFollowsThePointerAlongTheLine) {
  ControlsStage s;
  auto vs = make<VerticalSlider>();
  vs->setPosition(100, 50);
  s.stage().addChild(vs);
  ASSERT_NE(vs->lever(), nullptr);
  ASSERT_NE(vs->line(), nullptr);
  const double bottom = vs->line()->y(), length = vs->line()->height();
  ASSERT_GT(length, 0);
  EXPECT_DOUBLE_EQ(vs->lever()->y(), bottom) << "starts at 0";
  EventLog log(*vs, {VerticalSlider::VOLUME_CHANGE, VerticalSlider::LEVEL_CHANGE});

  const double x = 100 + vs->lever()->x();
  s.driver.press(x, 50 + bottom);
  s.driver.move(x + 30, 50 + bottom - length / 2);
  s.frames(1);
  EXPECT_NEAR(vs->percentage(), 0.5, 1e-9);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"volumeChange", "levelChange"}));
  s.driver.move(x, 0);
  s.frames(1);
  EXPECT_DOUBLE_EQ(vs->volume(), 1) << "clamped at the top";
  s.driver.release();
  s.driver.move(x, 50 + bottom);
  s.frames(1);
  EXPECT_DOUBLE_EQ(vs->volume(), 1);

  vs->setVolume(0.25);
  EXPECT_DOUBLE_EQ(vs->lever()->y(), bottom - 0.25 * length);
  vs->destroy();
}

// The clip keeps the point it was grabbed by under the pointer, along the axes allowed,
// and tells its start, every step and its end.
TEST(Draggable, FollowsThePointerKeepingTheGrip) {
  ControlsStage s;
  auto dr = make<Draggable>();
  dr->setPosition(100.4, 100);
  s.stage().addChild(dr);
  EventLog log(*dr, {Draggable::START_DRAG, Draggable::DO_DRAG, Draggable::END_DRAG});
  EXPECT_DOUBLE_EQ(dr->x(), 100.4) << "reads back what was assigned";
  dr->setX(100);

  s.driver.press(130, 120);
  s.driver.move(330, 220);
  s.frames(1);
  EXPECT_NEAR(dr->x(), 300, 1e-9);
  EXPECT_NEAR(dr->y(), 200, 1e-9);
  s.driver.release();
  EXPECT_EQ(log.seen, (std::vector<std::string>{"startDrag", "doDrag", "endDrag"}));

  dr->dragY = false;
  s.driver.press(330, 220);
  s.driver.move(230, 420);
  s.frames(1);
  s.driver.release();
  EXPECT_NEAR(dr->x(), 200, 1e-9);
  EXPECT_NEAR(dr->y(), 200, 1e-9);

  dr->useCollisionDetection = true;
  s.driver.press(230, 220);
  s.driver.move(600, 600);
  s.frames(2);
  s.driver.release();
  EXPECT_NEAR(dr->x(), 200, 1e-9) << "the default hook stays put";
  dr->destroy();
}

// Every frame the phase moves on by 9 degrees; each pole is sin(its phase) × twice the
// pointer's distance long, at most the clip's first height, turned towards the pointer.
TEST(PolesAnimation, PolesFollowThePointer) {
  ControlsStage s;
  auto poles = make<PolesAnimation>();
  poles->setPosition(400, 400);
  s.stage().addChild(poles);
  const double first = poles->height();
  ASSERT_GT(first, 100);
  for (int i = 0; i < 3; ++i) ASSERT_NE(poles->pole(i), nullptr);

  s.driver.move(430, 400);  // 30 to the right: length 60
  s.frames(1);
  EXPECT_DOUBLE_EQ(poles->phase(), 9);
  auto lengthOf = [](platform::DisplayObject* p) {
    double r = p->rotation();
    p->setRotation(0);
    double h = p->height();
    p->setRotation(r);
    return h;
  };
  const double ps[3] = {9, 69, 129};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(lengthOf(poles->pole(i)), std::sin(ps[i] * Utils::dg) * 60, 1e-6);
    EXPECT_NEAR(poles->pole(i)->rotation(), ps[i], 1e-6);
  }
  s.driver.move(400, 1000);  // far below: capped at the first height
  s.frames(1);
  EXPECT_NEAR(lengthOf(poles->pole(0)), std::sin(18 * Utils::dg) * first, 1e-6);
  EXPECT_NEAR(poles->pole(0)->rotation(), 90 + 18, 1e-6);
  s.frames(19);
  EXPECT_DOUBLE_EQ(poles->phase(), 180);
  s.frames(1);
  EXPECT_DOUBLE_EQ(poles->phase(), 9) << "kept within 0 … 180";
  poles->destroy();
}
