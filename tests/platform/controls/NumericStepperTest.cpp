#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/controls/NumericStepper.h"
#include "platform/display/KeyCode.h"
#include "platform/testing/Driver.h"
#include "platform/core/Ref.h"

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
    const char* typed;
    double value;
    const char* shown;
    int changes;
  } cases[] = {
      {"7", 7, "7", 1},        {"12", 10, "10", 1}, {"-4", 0, "0", 1}, {"6.6", 6.5, "6.5", 1},
      {"3,25", 3.5, "3.5", 1}, {" 5 ", 5, "5", 1},  {"2", 2, "2", 0},  {"", 2, "2", 0},
      {"1.2.3", 2, "2", 0},    {"-", 2, "2", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    StepperFixture f(0, 10, 0.5, 2);
    f.typeValue(c.typed);
    EXPECT_EQ(f.changes, 0);  // nothing is taken while typing
    f.driver.key(KeyCode::Enter);
    EXPECT_EQ(f.stepper->value(), c.value);
    EXPECT_EQ(f.shown(), c.shown);
    EXPECT_EQ(f.changes, c.changes);
  }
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
