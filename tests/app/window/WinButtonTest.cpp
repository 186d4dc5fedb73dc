// The dialogs' buttons as a person uses them: hovering, pressing, dragging off and back,
// releasing inside and outside, and what their labels do to their size.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/display/MouseEvent.h"
#include "platform/testing/Driver.h"
#include "window/WinButton.h"
#include "window/WinCheckbox.h"
#include "window/WinPushButton.h"

using platform::make;
using platform::Ref;
using platform::testing::Driver;
using window::WinButton;
using window::WinCheckbox;
using window::WinPushButton;

namespace {

// Buttons are placed at (100, 100); (600, 600) is off every one of them.
constexpr double kX = 100, kY = 100, kOffX = 600, kOffY = 600;

// Each action becomes one driver call in runPointerRule, at a point on the button or at (600,
// 600).
enum class Act { Move, Press, Release };
// Stands for the look after the click, which is the control's own business.
constexpr int kClickLook = -2;
// One pointer action and the state expected straight after it. Looks are 1 for normal, 2 for over
// and 3 for pressed; kClickLook is swapped for the caller's own value.
struct Step {
  Act act;
  bool on;  // on the button, or off it
  int look;
  // Stays true while the pointer is dragged off with the button held, so it can differ from what
  // the look suggests.
  bool pressed;
  const char* what;
};

// The pointer rule every button follows: over 2, pressed 3, off 1; the release anywhere
// shows 2 inside the button's rectangle and 1 outside, and ends the press.
const std::vector<Step> kPointerRule = {
    {Act::Move, true, 2, false, "pointer comes over"},
    {Act::Press, true, 3, true, "pressed"},
    {Act::Move, false, 1, true, "dragged off while held"},
    {Act::Move, true, 3, true, "dragged back while held"},
    {Act::Release, true, kClickLook, false, "released on it: a click"},
    {Act::Move, false, 1, false, "pointer leaves"},
    {Act::Press, true, 3, true, "pressed again"},
    {Act::Move, false, 1, true, "dragged off"},
    {Act::Release, false, 1, false, "released off it"},
    {Act::Move, true, 2, false, "back over: over look, no longer pressed"},
    {Act::Press, false, 1, false, "a press elsewhere is not a press on it"},
    {Act::Release, false, 1, false, "nor is its release"},
};

// Plays the table in order on one control, since each step starts from the state the step before
// it left. The look function lets a control decide which of its pieces is read, and clicks goes
// back to the caller by reference.
template <class Button, class LookFn>
void runPointerRule(Driver& d, Button& b, double onX, double onY, LookFn look, int& clicks,
                    int clickLook) {
  auto clickSub = b.on(platform::MouseEvent::CLICK, [&](platform::Event&) { ++clicks; });
  for (const Step& s : kPointerRule) {
    const double x = s.on ? onX : kOffX, y = s.on ? onY : kOffY;
    switch (s.act) {
      case Act::Move:
        d.move(x, y);
        break;
      case Act::Press:
        d.press(x, y);
        break;
      case Act::Release:
        d.release(x, y);
        break;
    }
    // The marker is -2 and not -1, because the WinButton caller returns -1 when its pieces
    // disagree, and that must fail rather than pass for a click.
    EXPECT_EQ(look(), s.look == kClickLook ? clickLook : s.look) << s.what;
    EXPECT_EQ(b.pressed(), s.pressed) << s.what;
  }
}

}  // namespace

TEST(WinButtons, FollowThePointerRule) {
  Driver d(800, 600);
  {
    SCOPED_TRACE("WinButton");
    auto b = make<WinButton>(90);
    b->setPosition(kX, kY);
    d.stage().addChild(b);
    // Every piece shows the same look.
    int clicks = 0;
    // The point on the button is (145, 111), the middle of its 90 pixel width.
    runPointerRule(
        d, *b, kX + 45, kY + 11,
        [&] {
          // When the three pieces disagree this gives -1, which no step expects, so the step
          // fails.
          int l = b->left()->currentLook();
          return l == b->middle()->currentLook() && l == b->right()->currentLook() ? l : -1;
        },
        clicks, 2);
    // The table presses three times: released on it, released off it, and pressed elsewhere. Just
    // the first pair counts.
    EXPECT_EQ(clicks, 1) << "only the press and release on it is a click";
    b->destroy();
  }
  {
    SCOPED_TRACE("WinCheckbox inside");
    auto c = make<WinCheckbox>();
    c->setText("Remember me");
    c->setPosition(kX, kY);
    d.stage().addChild(c);
    int clicks = 0;
    // Checking it shows the inside normal again.
    runPointerRule(
        d, *c, kX + 8, kY + 8, [&] { return c->insideLook(); }, clicks, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(c->checked()) << "the one click toggled it";
    // The box shows the checked state and the inside shows the pointer, so the two looks are read
    // separately.
    EXPECT_EQ(c->boxLook(), 2);
    c->destroy();
  }
}

TEST(WinButton, LabelCentredKeepsTheWidthLabelSetFollowsIt) {
  Driver d(800, 600);
  auto b = make<WinButton>(120);
  b->setPosition(kX, kY);
  d.stage().addChild(b);
  EXPECT_DOUBLE_EQ(b->buttonWidth(), 120);
  EXPECT_DOUBLE_EQ(b->width(), 120);

  b->setTextCenter("OK");
  // Measured after the text is set, because the expected position depends on the font's width for
  // it. A label 20 wide should start at 50.
  const double l = b->tf()->width();
  EXPECT_DOUBLE_EQ(b->buttonWidth(), 120) << "textCenter keeps the placed width";
  EXPECT_DOUBLE_EQ(b->width(), 120);
  EXPECT_NEAR(b->tf()->x(), 60 - l / 2, 0.5) << "label in the middle";

  // Both labels go on the same button, so the second pass also shows that a new label replaces the
  // sizes left by the one before.
  for (const std::string label : {"Open", "Save the song as MP3 on the server"}) {
    SCOPED_TRACE(label);
    b->setText(label);
    const double lw = b->tf()->width();
    EXPECT_DOUBLE_EQ(b->tf()->x(), WinButton::kLabelX);
    // With a label 40 wide the middle is 46, the right cap starts 48 after the middle's x, and the
    // whole button is 56.
    EXPECT_DOUBLE_EQ(b->middle()->width(), lw + 6);
    EXPECT_DOUBLE_EQ(b->right()->x(), b->middle()->x() + lw + 8);
    EXPECT_DOUBLE_EQ(b->buttonWidth(), lw + 16) << "the width follows the label";
    EXPECT_DOUBLE_EQ(b->width(), lw + 16);
    // The face is whole: no gap between the stretched middle and the right cap, and the
    // pointer finds the button right up to its end.
    d.advance(20);
    const int seamY = static_cast<int>(kY) + 12;
    // The scan leaves out the outermost column at each end and stops at the first white pixel, so
    // a wide gap gives one failure and not one per column.
    for (int x = static_cast<int>(kX) + 1; x < static_cast<int>(kX + b->buttonWidth()) - 1; ++x)
      ASSERT_NE(d.rgb(x, seamY), 0xffffffu) << "background shows through at x = " << x;
    int clicks = 0;
    auto sub = b->on(platform::MouseEvent::CLICK, [&](platform::Event&) { ++clicks; });
    // Two pixels inside the new right end, so the click counts only if the area that takes the
    // pointer has moved with the label.
    d.click(kX + b->buttonWidth() - 2, kY + 11);
    EXPECT_EQ(clicks, 1);
  }
}

TEST(WinCheckbox, ClickOnBoxLabelOrBetweenTogglesOnce) {
  Driver d(800, 600);
  auto c = make<WinCheckbox>();
  c->setText("Loop the selection");
  c->setPosition(kX, kY);
  d.stage().addChild(c);
  ASSERT_FALSE(c->checked());
  EXPECT_EQ(c->boxLook(), 1);
  EXPECT_DOUBLE_EQ(c->label()->x(), WinCheckbox::kLabelX);
  EXPECT_DOUBLE_EQ(c->label()->y(), WinCheckbox::kLabelY);

  // Taken from the measured label, so the point stays on the text whatever the font.
  const double labelMid = kX + WinCheckbox::kLabelX + c->label()->width() / 2;
  struct Case {
    double x, y;
    bool checkedAfter;
    const char* what;
  };
  // The cases build on each other: the three hits toggle to true, false and true, and the two
  // misses must leave it true. Reordering them changes the expected values.
  const std::vector<Case> cases = {
      {kX + 8, kY + 8, true, "on the box"},
      {labelMid, kY + 7, false, "on the label"},
      {kX + 24, kY + 8, true, "between box and label"},
      {kOffX, kOffY, true, "off it: nothing"},
      {kX + 8, kY + 40, true, "below it: nothing"},
  };
  for (const Case& k : cases) {
    d.click(k.x, k.y);
    EXPECT_EQ(c->checked(), k.checkedAfter) << k.what;
    EXPECT_EQ(c->boxLook(), k.checkedAfter ? 2 : 1) << k.what;
  }

  // Set from code with the pointer away from the box: the box look changes at once while the
  // inside stays normal.
  c->uncheck();
  EXPECT_FALSE(c->checked());
  EXPECT_EQ(c->boxLook(), 1);
  EXPECT_EQ(c->insideLook(), 1);
  c->check();
  EXPECT_EQ(c->boxLook(), 2);
  EXPECT_EQ(c->insideLook(), 1);
}

TEST(WinPushButton, EachClickTogglesAndNotifiesUnpushIsSilent) {
  Driver d(800, 600);
  auto b = make<WinPushButton>(90);
  b->setText("Loop");
  b->setPosition(kX, kY);
  d.stage().addChild(b);
  std::vector<bool> heard;
  // Records the state as it is when the event arrives. If the event came before the toggle, the
  // list would read false, true.
  auto sub = b->on(WinPushButton::PUSHED, [&](platform::Event&) { heard.push_back(b->pushed()); });
  const double onX = kX + 20, onY = kY + 11;

  d.click(onX, onY);
  EXPECT_TRUE(b->pushed());
  EXPECT_EQ(b->look(), 3);
  d.move(kOffX, kOffY);
  EXPECT_EQ(b->look(), 3) << "stays in while pushed, pointer gone";
  d.move(onX, onY);
  EXPECT_EQ(b->look(), 3) << "and with the pointer over it";

  d.click(onX, onY);
  EXPECT_FALSE(b->pushed());
  // The pointer is still over it, yet it shows 1 and not the over look 2 that a WinButton shows
  // after a click.
  EXPECT_EQ(b->look(), 1) << "let out";
  EXPECT_EQ(heard, (std::vector<bool>{true, false})) << "sent after the state changed";

  // Pressed and dragged off before the release: no click, nothing changes.
  d.press(onX, onY);
  // The press alone shows the pushed look; the toggle waits for a release on the button.
  EXPECT_EQ(b->look(), 3);
  d.move(kOffX, kOffY);
  d.release(kOffX, kOffY);
  EXPECT_FALSE(b->pushed());
  EXPECT_EQ(b->look(), 1);
  EXPECT_EQ(heard.size(), 2u);

  d.click(onX, onY);
  ASSERT_TRUE(b->pushed());
  b->unpush();
  EXPECT_FALSE(b->pushed());
  EXPECT_EQ(b->look(), 1);
  // Two from the first pair of clicks and one from the click that pushed it again.
  EXPECT_EQ(heard.size(), 3u) << "unpush sends nothing";
}

TEST(WinButtons, OffTheStageOrDestroyedTheyIgnoreThePointer) {
  Driver d(800, 600);
  auto b = make<WinButton>(90);
  b->setPosition(kX, kY);
  d.stage().addChild(b);
  // Held down on purpose, so that the removal below happens in the middle of a press.
  d.press(kX + 20, kY + 11);
  ASSERT_TRUE(b->pressed());
  d.stage().removeChild(b.get());
  EXPECT_FALSE(b->pressed()) << "nobody can release it off the stage";
  EXPECT_EQ(b->look(), 1);
  // Ends the driver's press while the button is off the stage, so the later move is a plain hover
  // and gives look 2 instead of 3.
  d.release();
  d.stage().addChild(b);
  d.move(kX + 20, kY + 11);
  EXPECT_EQ(b->look(), 2) << "listening again once back";

  auto c = make<WinCheckbox>();
  c->setPosition(kX, kY + 100);
  d.stage().addChild(c);
  // The reference c still holds the object, so its checked state can be read after the click on
  // the place where it stood.
  c->destroy();
  b->destroy();
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(b->numChildren(), 0);
  d.click(kX + 20, kY + 11);
  d.click(kX + 8, kY + 108);
  EXPECT_FALSE(c->checked());
}
