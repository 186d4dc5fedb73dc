/*
 * Puts the three art buttons on a headless stage, drives them with a simulated pointer and clock,
 * and checks the number of the look they show and, for the rapid-fire one, when its event comes.
 * ButtonStage supplies the driver, and EventLog stamps each event with the driver's clock, so a
 * repeat can be compared as a list of exact times. The steps of a test build on one another: event
 * counts are running totals, and each gesture starts from the look the last one left.
 */
#include <gtest/gtest.h>

#include "ButtonTestUtil.h"
#include "objects/PlayButton.h"
#include "objects/RapidFireButton.h"
#include "objects/StopButton.h"
#include "platform/core/Ref.h"

using buttons_test::ButtonStage;
using buttons_test::EventLog;
using platform::make;

// 48 × 48 art at (100, 100): (124, 124) is on it, (600, 600) is off it.
constexpr double kOnX = 124, kOnY = 124, kOffX = 600, kOffY = 600;

TEST(RapidFireButton, FiresOnPressAfterHalfASecondThenEvery50ms) {
  ButtonStage s;
  auto& d = s.driver;
  auto b = make<RapidFireButton>();
  b->setPosition(100, 100);
  d.stage().addChild(b);
  EventLog fired(*b, RapidFireButton::BTN_CLICKED, d);
  ASSERT_EQ(b->look(), 1);

  d.move(kOnX, kOnY);
  EXPECT_EQ(b->look(), 2) << "over";
  const double t0 = d.now();
  d.press(kOnX, kOnY);
  EXPECT_EQ(b->look(), 3);
  d.advance(620);
  EXPECT_EQ(fired.since(t0), (std::vector<double>{0, 500, 550, 600}));

  // Moving off pauses the repeat; coming back resumes it.
  d.move(kOffX, kOffY);
  EXPECT_EQ(b->look(), 1);
  d.advance(300);
  EXPECT_EQ(fired.count(), 4u);
  d.move(kOnX, kOnY);
  EXPECT_EQ(b->look(), 3);
  // 120 ms hold two steps of 50 ms, so the total goes from 4 to 6.
  d.advance(120);
  EXPECT_EQ(fired.count(), 6u);

  d.release(kOnX, kOnY);
  EXPECT_EQ(b->look(), 2) << "released over it";
  d.advance(500);
  EXPECT_EQ(fired.count(), 6u);
  EXPECT_TRUE(buttons_test::nothingScheduled());

  // Released off the button: look 1, and a short press only fires once.
  d.press(kOnX, kOnY);
  d.move(kOffX, kOffY);
  d.release(kOffX, kOffY);
  EXPECT_EQ(b->look(), 1);
  // A held button would have repeated from 500 ms on, so a total of 7 after a full second means
  // the press alone fired.
  d.advance(1000);
  EXPECT_EQ(fired.count(), 7u);
}

TEST(RapidFireButton, ListensOnlyOnTheStageAndStopsWhenTakenOff) {
  ButtonStage s;
  auto& d = s.driver;
  auto b = make<RapidFireButton>();
  b->setPosition(100, 100);
  EventLog fired(*b, RapidFireButton::BTN_CLICKED, d);
  d.stage().addChild(b);
  d.press(kOnX, kOnY);
  // Short of the first repeat at 500 ms, so only the event of the press itself has come.
  d.advance(200);
  d.stage().removeChild(b.get());  // taken off while held: nobody can release it now
  d.advance(2000);
  EXPECT_EQ(fired.count(), 1u);
  EXPECT_TRUE(buttons_test::nothingScheduled());
  d.release();
  d.stage().addChild(b);
  d.click(kOnX, kOnY);
  EXPECT_EQ(fired.count(), 2u) << "listening again once back on the stage";
}

TEST(LookButtons, BlinkAndStateLooks) {
  ButtonStage s;
  auto& d = s.driver;
  auto rapid = make<RapidFireButton>();
  auto stop = make<StopButton>();
  auto play = make<PlayButton>();
  stop->setPosition(100, 100);
  play->setPosition(300, 100);
  d.stage().addChild(stop);
  d.stage().addChild(play);

  // rapid has no parent here, so its return to look 1 shows that the blink does not depend on
  // being on the stage.
  rapid->doOutsideClick();
  stop->doOutsideClick();
  EXPECT_EQ(rapid->look(), 2);
  EXPECT_EQ(stop->look(), 2);
  d.advance(99);
  EXPECT_EQ(stop->look(), 2);
  d.advance(1);
  EXPECT_EQ(rapid->look(), 1);
  EXPECT_EQ(stop->look(), 1);

  d.press(kOnX, kOnY);
  EXPECT_EQ(stop->look(), 2) << "held";
  d.release(kOffX, kOffY);
  EXPECT_EQ(stop->look(), 1) << "released anywhere";

  EXPECT_EQ(play->look(), 1);
  d.press(324, 124);
  EXPECT_EQ(play->look(), 2);
  d.release();
  play->doStop();
  EXPECT_EQ(play->look(), 1);
  play->doPlay();
  EXPECT_EQ(play->look(), 2);
}
