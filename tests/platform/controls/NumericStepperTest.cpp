#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/NumericStepper.h"
#include "platform/controls/ScrollPane.h"
#include "platform/core/Ref.h"
#include "platform/display/KeyCode.h"
#include "platform/testing/Driver.h"

using namespace platform;

namespace {

// A stepper at (20, 20), 80 × 22, with its change events counted.
struct StepperFixture {
  platform::testing::Driver driver{300, 120};
  Ref<NumericStepper> stepper = make<NumericStepper>();
  int changes = 0;
  Subscription counting = stepper->on(NumericStepper::CHANGE, [this](Event&) { ++changes; });

  StepperFixture(double min, double max, double step, double value) {
    stepper->setMinimum(min);
    stepper->setMaximum(max);
    stepper->setStepSize(step);
    stepper->setValue(value);
    stepper->setPosition(20, 20);
    driver.stage().addChild(stepper);
  }
  // Where a person sees the arrows and the number.
  void clickUp() { driver.click(20 + 80 - 6, 20 + 5); }
  void clickDown() { driver.click(20 + 80 - 6, 20 + 17); }
  void pressUp() { driver.press(20 + 80 - 6, 20 + 5); }
  void typeValue(const std::string& text) {
    driver.click(40, 31);
    driver.key(KeyCode::A, false, true);  // select what is there and clear it
    driver.key(KeyCode::Backspace);
    if (!text.empty()) driver.type(text);
  }
  std::string shown() const { return stepper->textField().text(); }
  void wheel(int lines) { driver.wheel(40, 31, lines); }
  // The top and left edges of the frame, where the clamp shows.
  bool clampShown() {
    return driver.rgb(60, 20) == NumericStepper::kClampColor &&
           driver.rgb(21, 31) == NumericStepper::kClampColor;
  }
  // The darkest grey inside an arrow: its glyph, dark when it can step, faint when not.
  int glyphDarkness(int dir) {
    int lo = 255, y0 = dir > 0 ? 22 : 32;
    for (int y = y0; y < y0 + 8; ++y)
      for (int x = 86; x < 97; ++x) lo = std::min(lo, int(driver.rgb(x, y) & 0xff));
    return lo;
  }
};
}  // namespace

TEST(NumericStepper, ArrowsStepTheValueAndRaiseChangeButCodeDoesNot) {
  StepperFixture f(0, 5, 1, 2);
  f.clickUp();
  EXPECT_EQ(f.stepper->value(), 3);
  EXPECT_EQ(f.shown(), "3");
  EXPECT_EQ(f.changes, 1);
  f.clickDown();
  f.clickDown();
  EXPECT_EQ(f.stepper->value(), 1);
  EXPECT_EQ(f.changes, 3);

  f.stepper->setValue(4);
  EXPECT_EQ(f.shown(), "4");
  EXPECT_EQ(f.changes, 3);
  // The value shows in dark text on the white field.
  bool dark = false;
  for (int x = 22; x < 60; ++x)
    for (int y = 24; y < 38; ++y)
      if ((f.driver.rgb(x, y) & 0xff) < 0x60) dark = true;
  EXPECT_TRUE(dark);
}

TEST(NumericStepper, ArrowsStopAtTheEndsOfTheRange) {
  StepperFixture f(-2, 3, 1, 2);
  f.clickUp();
  f.clickUp();
  f.clickUp();
  EXPECT_EQ(f.stepper->value(), 3);
  EXPECT_EQ(f.changes, 1);  // only the step that moved it
  for (int i = 0; i < 8; ++i) f.clickDown();
  EXPECT_EQ(f.stepper->value(), -2);
  EXPECT_EQ(f.shown(), "-2");
}

TEST(NumericStepper, CodeIsSnappedToTheGridAndClampedToo) {
  // A maximum off the grid is not reached.
  StepperFixture f(0, 10, 3, 0);
  f.stepper->setValue(100);
  EXPECT_EQ(f.stepper->value(), 9);
  f.stepper->setValue(4.4);
  EXPECT_EQ(f.stepper->value(), 3);
  f.stepper->setValue(std::nan(""));
  EXPECT_EQ(f.stepper->value(), 3);
  // A new minimum moves the grid; the value follows it.
  f.stepper->setMinimum(0.5);
  EXPECT_EQ(f.stepper->value(), 3.5);
  EXPECT_EQ(f.shown(), "3.5");
  EXPECT_EQ(f.changes, 0);
}

TEST(NumericStepper, TenClicksOfATenthStayExact) {
  StepperFixture f(0, 2, 0.1, 0);
  const char* expected[] = {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"};
  for (const char* e : expected) {
    f.clickUp();
    EXPECT_EQ(f.shown(), e);
    EXPECT_EQ(f.stepper->value(), std::stod(e));
  }
  EXPECT_EQ(f.stepper->value(), 1.0);
  EXPECT_EQ(f.changes, 10);
  for (int i = 0; i < 7; ++i) f.clickDown();
  EXPECT_EQ(f.stepper->value(), 0.3);
}

TEST(NumericStepper, TypedValueIsTakenOnEnterSnappedAndClamped) {
  struct Case {
    double max, step, start;
    const char* typed;
    double value;
    const char* shown;
    int changes;
    bool clamp;  // a limit held the typed number back
  } cases[] = {
      {10, 0.5, 2, "7", 7, "7", 1, false},
      {10, 0.5, 2, "12", 10, "10", 1, true},
      {10, 0.5, 2, "-4", 0, "0", 1, true},
      {10, 0.5, 2, "10.2", 10, "10", 1, true},
      {10, 0.5, 2, "-0.1", 0, "0", 1, true},
      {10, 0.5, 2, "10", 10, "10", 1, false},
      {10, 0.5, 2, "0", 0, "0", 1, false},
      {10, 0.5, 2, "6.6", 6.5, "6.5", 1, false},
      {10, 0.5, 2, "3,25", 3.5, "3.5", 1, false},
      {10, 0.5, 2, " 5 ", 5, "5", 1, false},
      {10, 0.5, 10, "99999999999999999999", 10, "10", 0, true},  // already at the top
      {10, 0.5, 2, "2", 2, "2", 0, false},
      {10, 0.5, 2, "", 2, "2", 0, false},
      {10, 0.5, 2, "1.2.3", 2, "2", 0, false},
      {10, 0.5, 2, "-", 2, "2", 0, false},
      // A maximum off the grid: the top is the last grid point below it.
      {10, 3, 0, "10", 9, "9", 1, false},
      {10, 3, 0, "11", 9, "9", 1, true},
      {10, 3, 9, "14", 9, "9", 0, true},
      {11, 4, 0, "10.5", 8, "8", 1, true},  // in range, but nearer 12 than 8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed '") + c.typed + "' with step " + std::to_string(c.step));
    StepperFixture f(0, c.max, c.step, c.start);
    f.typeValue(c.typed);
    EXPECT_EQ(f.changes, 0);  // nothing is taken while typing
    f.driver.key(KeyCode::Enter);
    EXPECT_EQ(f.stepper->value(), c.value);
    EXPECT_EQ(f.shown(), c.shown);
    EXPECT_EQ(f.changes, c.changes);
    EXPECT_EQ(f.clampShown(), c.clamp);
  }
}

TEST(NumericStepper, EachNotchOfTheWheelStepsOnceWithinTheLimits) {
  const int notch = NumericStepper::kWheelLinesPerStep;
  struct Case {
    const char* what;
    double start;
    std::vector<int> lines;
    double value;
    int changes;
    bool clamp;
  } cases[] = {
      {"one notch up", 5, {notch}, 6, 1, false},
      {"one notch down", 5, {-notch}, 4, 1, false},
      {"two notches at once", 5, {2 * notch}, 7, 1, false},
      {"a notch in fractions", 5, std::vector<int>(notch, 1), 6, 1, false},
      {"turning back drops the fraction", 5, {notch - 1, -(notch - 1)}, 5, 0, false},
      {"up at the top", 10, {notch}, 10, 0, true},
      {"down at the bottom", 0, {-notch}, 0, 0, true},
      {"three notches from one below the top", 9, {3 * notch}, 10, 1, true},
      {"back down from the top", 10, {notch, -notch}, 9, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepperFixture f(0, 10, 1, c.start);
    for (int l : c.lines) f.wheel(l);
    EXPECT_EQ(f.stepper->value(), c.value);
    EXPECT_EQ(f.shown(), f.stepper->valueText());
    EXPECT_EQ(f.changes, c.changes);
    EXPECT_EQ(f.clampShown(), c.clamp);
  }
}

TEST(NumericStepper, WheelTakesTypedTextFirstAndLeavesOtherControlsAlone) {
  StepperFixture f(0, 10, 1, 2);
  auto neighbour = make<NumericStepper>();
  neighbour->setValue(5);
  neighbour->setPosition(150, 20);
  f.driver.stage().addChild(neighbour);
  int neighbourChanges = 0;
  auto sub = neighbour->on(NumericStepper::CHANGE, [&](Event&) { ++neighbourChanges; });

  f.driver.wheel(170, 31, NumericStepper::kWheelLinesPerStep);
  f.driver.wheel(125, 31, NumericStepper::kWheelLinesPerStep);  // between the two
  EXPECT_EQ(neighbour->value(), 6);
  EXPECT_EQ(neighbourChanges, 1);
  EXPECT_EQ(f.stepper->value(), 2);
  EXPECT_EQ(f.changes, 0);

  f.typeValue("7");
  f.wheel(NumericStepper::kWheelLinesPerStep);
  EXPECT_EQ(f.stepper->value(), 8);
  EXPECT_EQ(f.changes, 2);
  EXPECT_EQ(neighbour->value(), 6);

  // A stepper in a scrolled page takes the wheel, even at its limit; the page stays put.
  auto page = make<Container>();
  page->graphics().beginFill(0xffffff);
  page->graphics().drawRect(0, 0, 100, 400);
  page->graphics().endFill();
  neighbour->setPosition(10, 10);
  neighbour->setValue(0);
  page->addChild(neighbour);
  auto pane = make<ScrollPane>();
  pane->setSize(120, 60);
  pane->setPosition(150, 50);
  pane->setSource(page);
  f.driver.stage().addChild(pane);
  f.driver.wheel(170, 71, -NumericStepper::kWheelLinesPerStep);
  EXPECT_EQ(neighbour->value(), 0);
  EXPECT_EQ(pane->verticalScrollPosition(), 0);
  f.driver.wheel(200, 100, -NumericStepper::kWheelLinesPerStep);  // beside it the page scrolls
  EXPECT_GT(pane->verticalScrollPosition(), 0);
}

TEST(NumericStepper, ClampShowsOnTheFrameForASecondOfAppTime) {
  StepperFixture f(0, 10, 1, 9);
  const std::uint32_t edge = f.driver.rgb(60, 20);
  EXPECT_NE(edge, NumericStepper::kClampColor);
  f.clickUp();  // to 10: the limit was reached, not exceeded
  EXPECT_FALSE(f.clampShown());
  f.clickUp();
  EXPECT_TRUE(f.clampShown());
  EXPECT_EQ(f.changes, 1);
  f.driver.advance(NumericStepper::kClampFlashMs - 20);
  EXPECT_TRUE(f.clampShown());
  f.driver.advance(40);
  EXPECT_FALSE(f.clampShown());
  EXPECT_EQ(f.driver.rgb(60, 20), edge);

  // The arrow keys show it too; held against the limit it stays until a second after.
  f.driver.key(KeyCode::Up);
  EXPECT_TRUE(f.clampShown());
  f.driver.advance(2 * NumericStepper::kClampFlashMs);
  EXPECT_FALSE(f.clampShown());
  f.pressUp();
  f.driver.advance(3 * NumericStepper::kClampFlashMs);
  EXPECT_TRUE(f.clampShown());
  f.driver.release();
  f.driver.advance(NumericStepper::kClampFlashMs + 20);
  EXPECT_FALSE(f.clampShown());
  EXPECT_EQ(f.stepper->value(), 10);
  EXPECT_EQ(f.changes, 1);
}

TEST(NumericStepper, AnArrowThatCannotGoFurtherIsDimmed) {
  StepperFixture f(0, 10, 1, 5);
  const int dark = f.glyphDarkness(1), faint = 0x90;
  EXPECT_LT(dark, 0x70);
  EXPECT_LT(f.glyphDarkness(-1), 0x70);
  f.wheel(5 * NumericStepper::kWheelLinesPerStep);
  EXPECT_GT(f.glyphDarkness(1), faint);
  EXPECT_EQ(f.glyphDarkness(-1), dark);
  f.stepper->setValue(0);  // from code as well
  EXPECT_EQ(f.glyphDarkness(1), dark);
  EXPECT_GT(f.glyphDarkness(-1), faint);
  // It stays dimmed once the clamp's frame has gone, and while it is pressed.
  f.driver.advance(2 * NumericStepper::kClampFlashMs);
  f.driver.press(20 + 80 - 6, 20 + 17);
  EXPECT_GT(f.glyphDarkness(-1), faint);
  f.driver.release();
}

TEST(NumericStepper, TypedValueIsTakenWhenTheFieldLosesFocus) {
  StepperFixture f(0, 10, 1, 2);
  f.typeValue("8");
  f.driver.click(250, 100);  // somewhere else
  EXPECT_EQ(f.stepper->value(), 8);
  EXPECT_EQ(f.changes, 1);
  f.typeValue("x8");  // the field refuses the letter
  EXPECT_EQ(f.shown(), "8");
}

TEST(NumericStepper, ArrowKeysStepWhileFocusedAndHoldingAnArrowRepeats) {
  StepperFixture f(0, 100, 1, 50);
  f.typeValue("20");
  f.driver.key(KeyCode::Up);  // takes the typed text, then steps
  EXPECT_EQ(f.stepper->value(), 21);
  f.driver.key(KeyCode::Down);
  f.driver.key(KeyCode::Down);
  EXPECT_EQ(f.stepper->value(), 19);
  EXPECT_EQ(f.changes, 4);

  f.changes = 0;
  f.pressUp();
  EXPECT_EQ(f.stepper->value(), 20);
  f.driver.advance(PressRepeater::kFirstDelayMs - 10);
  EXPECT_EQ(f.stepper->value(), 20);  // no repeat before the pause is over
  f.driver.advance(10 + 4 * PressRepeater::kIntervalMs);
  EXPECT_EQ(f.stepper->value(), 25);
  f.driver.release();
  f.driver.advance(1000);
  EXPECT_EQ(f.stepper->value(), 25);
  EXPECT_EQ(f.changes, 6);
  // After the arrows the keys still step: the stepper kept the keyboard.
  f.driver.key(KeyCode::Up);
  EXPECT_EQ(f.stepper->value(), 26);
}

TEST(NumericStepper, EndingWhileAnArrowIsHeldStopsTheRepeat) {
  // Disposed from outside while held.
  {
    StepperFixture f(0, 100, 1, 0);
    f.pressUp();
    f.stepper->dispose();
    f.counting.reset();
    f.stepper = nullptr;
    f.driver.advance(2000);
    f.driver.release();
  }
  // Disposed by its own change listener during the repeat.
  {
    StepperFixture f(0, 100, 1, 0);
    auto sub = f.stepper->on(NumericStepper::CHANGE, [&f](Event&) {
      if (f.stepper->value() == 3) {
        f.stepper->dispose();
        f.stepper = nullptr;
      }
    });
    f.pressUp();
    f.driver.advance(2000);
    EXPECT_EQ(f.stepper, nullptr);
    EXPECT_EQ(f.changes, 3);
    f.driver.release();
  }
}
