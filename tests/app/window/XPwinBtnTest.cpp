// The title-bar and scroll-arrow button's looks as the pointer plays over it, active and
// inactive, and the stage-wide release it can be told to hear.

#include <gtest/gtest.h>

#include "WindowTestUtil.h"
#include "platform/display/MouseEvent.h"
#include "platform/display/Stage.h"
#include "platform/symbols/SymbolLibrary.h"
#include "window/SkinParts.h"
#include "window/XPwinBtn.h"

using namespace window;
using platform::MouseEvent;
using platform::Ref;
using window_test::WindowStage;

namespace {

struct ButtonOnStage {
  explicit ButtonOnStage(WindowStage& s) {
    art = platform::SymbolLibrary::instance().create("WinTitleButtons");
    btn = XPwinBtn::replacing(*SkinParts::part(art.get(), "closeBtn"));
    // The buttons are drawn left of the origin: the close button covers (79..100, 100..121).
    art->setPosition(100, 100);
    s.driver.stage().addChild(art);
    s.frame();
    clicks = btn->on(MouseEvent::CLICK, [this](platform::Event&) { ++clicked; });
  }
  Ref<platform::Symbol> art;
  Ref<XPwinBtn> btn;
  platform::Subscription clicks;
  int clicked = 0;
};

}  // namespace

TEST(XPwinBtn, LooksFollowThePointer) {
  WindowStage s;
  ButtonOnStage b(s);
  b.btn->setMouseOut();
  EXPECT_EQ(b.btn->look(), XPwinBtn::kNormal);
  s.moveTo(90, 110);
  EXPECT_EQ(b.btn->look(), XPwinBtn::kOver);
  s.driver.press(90, 110);
  EXPECT_EQ(b.btn->look(), XPwinBtn::kPressed);
  s.moveTo(300, 300);
  EXPECT_EQ(b.btn->look(), XPwinBtn::kNormal);
  s.moveTo(90, 110);
  EXPECT_EQ(b.btn->look(), XPwinBtn::kPressed);
  // The release anywhere ends the press and counts as leaving.
  s.driver.release(90, 110);
  EXPECT_FALSE(b.btn->pressed());
  EXPECT_EQ(b.btn->look(), XPwinBtn::kNormal);
  EXPECT_EQ(b.clicked, 1);
  // So does the pointer leaving the stage during a press.
  s.driver.press(90, 110);
  s.driver.stage().pointerLeave();
  EXPECT_FALSE(b.btn->pressed());
  EXPECT_EQ(b.btn->look(), XPwinBtn::kNormal);
  s.driver.release(300, 300);
}

TEST(XPwinBtn, InactiveIgnoresHoverButStillClicks) {
  WindowStage s;
  ButtonOnStage b(s);
  s.moveTo(300, 300);
  b.btn->setActive(false);
  EXPECT_EQ(b.btn->look(), XPwinBtn::kInactive);
  s.moveTo(90, 110);
  EXPECT_EQ(b.btn->look(), XPwinBtn::kInactive);
  s.driver.click(90, 110);
  EXPECT_EQ(b.btn->look(), XPwinBtn::kInactive);
  EXPECT_EQ(b.clicked, 1);
  s.moveTo(300, 300);
  b.btn->setActive(true);
  EXPECT_EQ(b.btn->look(), XPwinBtn::kNormal);
  s.moveTo(90, 110);
  EXPECT_EQ(b.btn->look(), XPwinBtn::kOver);
}

TEST(XPwinBtn, DestroyLetsGoOfTheStage) {
  WindowStage s;
  ButtonOnStage b(s);
  platform::Stage& stage = s.driver.stage();
  b.btn->setMouseOut();
  EXPECT_TRUE(stage.hasEventListener(MouseEvent::MOUSE_UP));
  b.btn->destroy();
  EXPECT_FALSE(stage.hasEventListener(MouseEvent::MOUSE_UP));
  EXPECT_FALSE(stage.hasEventListener(MouseEvent::MOUSE_LEAVE));
  s.driver.click(90, 110);
}
