#include <gtest/gtest.h>

#include "ButtonTestUtil.h"
#include "assets/KVEvent.h"
#include "objects/KVButton.h"
#include "platform/display/InputEvents.h"
#include "platform/core/Ref.h"

using buttons_test::ButtonStage;
using buttons_test::EventLog;
using platform::make;
using platform::Ref;

namespace {

// A 120 × 40 button at (100, 100) on the stage; its face centre is about (155, 115) when up.
Ref<KVButton> placeButton(platform::testing::Driver& d, const std::string& label = "PLAY") {
  auto b = make<KVButton>(label, 20);
  b->setWidth(120);
  b->setHeight(40);
  b->setX(100);
  b->setY(100);
  d.stage().addChild(b);
  return b;
}

}  // namespace

// A plain button clicks once, at the release, wherever the pointer then is: on the button,
// elsewhere on the stage, or outside the window.
TEST(KVButton, PlainButtonClicksOnceAtTheReleaseWherever) {
  struct Case {
    const char* name;
    double x, y;
  } cases[] = {{"on the button", 150, 115}, {"elsewhere", 600, 500}, {"outside", -40, 2000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonStage s;
    auto& d = s.driver;
    auto b = placeButton(d);
    EventLog clicks(*b, KVEvent::CLICK, d);
    d.press(150, 115);
    EXPECT_TRUE(b->isDown);
    d.move(c.x, c.y);
    d.advance(300);
    EXPECT_EQ(clicks.count(), 0u) << "no click before the release";
    d.release(c.x, c.y);
    EXPECT_EQ(clicks.count(), 1u);
    EXPECT_FALSE(b->isDown);
    d.advance(500);
    EXPECT_EQ(clicks.count(), 1u);
  }
}

TEST(KVButton, ToggleFlipsAndClicksOnPressOnly) {
  ButtonStage s;
  auto& d = s.driver;
  auto b = placeButton(d);
  b->isPushbutton = true;
  bool stateSeen = false;
  auto sub = b->on(KVEvent::CLICK, [&](platform::Event&) { stateSeen = b->isDown; });
  EventLog clicks(*b, KVEvent::CLICK, d);

  d.press(150, 115);
  EXPECT_EQ(clicks.count(), 1u) << "clicks before the release";
  EXPECT_TRUE(stateSeen) << "the handler reads the new state";
  d.release(150, 115);
  EXPECT_EQ(clicks.count(), 1u);
  EXPECT_TRUE(b->isDown) << "a toggle stays down after the release";

  d.click(150, 115);
  EXPECT_EQ(clicks.count(), 2u);
  EXPECT_FALSE(b->isDown);

  b->turnOn();
  EXPECT_TRUE(b->isDown);
  b->turnOff();
  EXPECT_FALSE(b->isDown);
  EXPECT_EQ(clicks.count(), 2u) << "turnOn / turnOff raise nothing";
}

TEST(KVButton, RapidFireRepeatsWhileHeldAndStopsAtTheRelease) {
  ButtonStage s;
  auto& d = s.driver;
  auto b = placeButton(d, "+");
  b->isRapidFire = true;
  EventLog clicks(*b, KVEvent::CLICK, d);

  const double t0 = d.now();
  d.press(150, 115);
  d.advance(650);
  EXPECT_EQ(clicks.since(t0), (std::vector<double>{0, 200, 400, 600}));
  d.release(700, 700);  // outside the button: still ends the repeat
  d.advance(1000);
  EXPECT_EQ(clicks.count(), 4u) << "nothing at or after the release";
  EXPECT_FALSE(b->repeating());
  EXPECT_TRUE(buttons_test::nothingScheduled());

  // A second hold starts a fresh period.
  const double t1 = d.now();
  d.press(150, 115);
  d.advance(250);
  d.release();
  EXPECT_EQ(clicks.since(t1).back(), 200);
  EXPECT_EQ(clicks.count(), 6u);
}

// The face is raised by angleHeight when up and sits 2 px off the base when down; colours
// set while up show at the next press.
TEST(KVButton, DrawsRaisedFaceAndTakesNewColoursAtTheNextRedraw) {
  ButtonStage s;
  auto& d = s.driver;
  auto b = placeButton(d, "");
  b->upColor = "3366cc";
  b->upBorderColor = "223355";
  b->draw();
  // Up: the face spans (95, 95)–(215, 135); the right bevel strip lies at x 216–219.
  EXPECT_EQ(d.rgb(100, 100), 0x3366ccu);
  EXPECT_EQ(d.rgb(217, 120), 0x223355u);
  EXPECT_EQ(d.rgb(96, 96), 0x3366ccu) << "face raised up and left by 5";

  b->downColor = "ff8800";
  EXPECT_EQ(d.rgb(150, 115), 0x3366ccu) << "nothing changes before the next redraw";
  d.press(150, 115);
  EXPECT_EQ(d.rgb(150, 115), 0xff8800u);
  EXPECT_EQ(d.rgb(96, 96), 0xffffffu) << "down: the face is only 2 px up";
  d.release();
  EXPECT_EQ(d.rgb(150, 115), 0x3366ccu);
}

TEST(KVButton, SizeToTFWidthIsLabelPlusSixteen) {
  for (const char* label : {"", "M", "OPEN SONG"}) {
    SCOPED_TRACE(label);
    ButtonStage s;
    auto b = make<KVButton>(label, 18);
    b->sizeToTFWidth();
    EXPECT_DOUBLE_EQ(b->width(), b->label()->width() + 16);
  }
}

// A glyph sits centred on the face and follows the button's state.
TEST(KVButton, GlyphFollowsStateAndFace) {
  class Square : public KVButtonImage {
   public:
    void draw() override {
      graphics().clear();
      graphics().beginFill(isDown ? 0xff0000 : 0x00ff00);
      graphics().drawRect(0, 0, 20, 20);
      graphics().endFill();
    }
  };
  ButtonStage s;
  auto& d = s.driver;
  auto b = placeButton(d, "");
  auto glyph = make<Square>();
  b->addGraphic(glyph);
  EXPECT_FALSE(glyph->isDown);
  // Face centre when up: (100 − 5 + 60, 100 − 5 + 20).
  EXPECT_DOUBLE_EQ(glyph->x(), -5 + 60 - 10);
  EXPECT_EQ(d.rgb(155, 115), 0x00ff00u);
  d.press(150, 115);
  EXPECT_TRUE(glyph->isDown);
  EXPECT_EQ(d.rgb(158, 118), 0xff0000u);
  d.release();
  EXPECT_FALSE(glyph->isDown);
}

// The release is heard on the stage, so a button taken out of the display tree while held
// still comes up (and, being plain, clicks) when the pointer is released.
TEST(KVButton, ReleaseReachesAButtonTakenOffTheStage) {
  ButtonStage s;
  auto& d = s.driver;
  auto b = placeButton(d);
  EventLog clicks(*b, KVEvent::CLICK, d);
  d.press(150, 115);
  d.stage().removeChild(b.get());
  d.release(150, 115);
  EXPECT_FALSE(b->isDown);
  EXPECT_EQ(clicks.count(), 1u);
  EXPECT_FALSE(d.stage().hasEventListener(platform::MouseEvent::MOUSE_UP));
}
