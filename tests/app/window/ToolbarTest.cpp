// The toolbar as a person meets it: buttons lined up row by row, their frames following
// the pointer, clicks running the application's commands, and the toolbar's place under
// the menu bar.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationTestUtil.h"
#include "platform/display/Rect.h"
#include "window/MainToolbar.h"
#include "window/MainToolbarButton.h"
#include "window/WindowManager.h"

using app_test::AppDesktop;
using platform::make;
using platform::Ref;
using window::MainToolbar;
using window::MainToolbarButton;
using window::ToolbarData;

namespace {

ToolbarData twoRows() {
  return {
      {{"button", "openFile", "open", "Open"},
       {"separator", "", "", ""},
       {"button", "play", "play", ""},
       {"button", "save", "", "Save"},
       {"button", "noSuchCommand", "stop", ""}},
      {{"button", "about", "record", "About"}},
  };
}

MainToolbarButton& button(AppDesktop& s, const std::string& command) {
  for (const auto& b : s.app->toolbar()->buttons())
    if (b->link == command) return *b;
  ADD_FAILURE() << "no button " << command;
  return *s.app->toolbar()->buttons().front();
}

}  // namespace

TEST(Toolbar, ButtonsLineUpRowByRowAndOtherKindsLeaveNoGap) {
  AppDesktop s(app_test::notepadMenus(), twoRows());
  MainToolbar& bar = *s.app->toolbar();
  ASSERT_EQ(bar.rows(), 2);
  EXPECT_EQ(bar.height(), 52);
  const auto& b = bar.buttons();
  ASSERT_EQ(b.size(), 5u);

  // Row 0 from the left, the separator skipped; row 1 starts again at the left.
  double x = 0;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(b[i]->x(), x) << i;
    EXPECT_EQ(b[i]->y(), 0) << i;
    x += b[i]->buttonWidth();
  }
  EXPECT_EQ(b[4]->x(), 0);
  EXPECT_EQ(b[4]->y(), 26);

  // Icon and label; icon alone; label alone (the room an icon would take stays).
  MainToolbarButton& open = *b[0];
  ASSERT_NE(open.icon(), nullptr);
  EXPECT_TRUE(open.theText()->visible());
  EXPECT_EQ(open.theText()->x(), 3 + open.icon()->width() + 4);
  EXPECT_NEAR(open.buttonWidth(), 3 + open.icon()->width() + 4 + open.theText()->width() + 3, 1);
  MainToolbarButton& play = *b[1];
  ASSERT_NE(play.icon(), nullptr);
  EXPECT_FALSE(play.theText()->visible());
  EXPECT_EQ(play.buttonWidth(), 3 + play.icon()->width() + 3);
  EXPECT_EQ(play.rightGraphic()->x(), 3 + play.icon()->width());
  MainToolbarButton& save = *b[2];
  EXPECT_EQ(save.icon(), nullptr);
  EXPECT_EQ(save.theText()->x(), 3 + 10 + 4);
  EXPECT_NEAR(save.buttonWidth(), 3 + 10 + 4 + save.theText()->width() + 3, 1);

  // Writing again replaces every row.
  s.app->setToolbar({{{"button", "save", "save", ""}}});
  EXPECT_EQ(bar.rows(), 1);
  ASSERT_EQ(bar.buttons().size(), 1u);
  EXPECT_EQ(s.app->windowManager()->y(), 22 + 26 - 2);
}

TEST(Toolbar, AButtonsFrameFollowsThePointerAndAnyReleaseFlattensIt) {
  AppDesktop s(app_test::notepadMenus(), twoRows());
  MainToolbarButton& play = button(s, "play");
  EXPECT_EQ(play.frame(), 0);
  EXPECT_FALSE(play.middleGraphic()->visible());

  s.hover(play);
  EXPECT_EQ(play.frame(), 1);
  EXPECT_TRUE(play.middleGraphic()->visible());
  EXPECT_EQ(play.middleGraphic()->currentLook(), 1);
  const platform::Point p = s.d.centreOf(play);
  s.d.press(p.x, p.y);
  s.frame();
  EXPECT_EQ(play.frame(), 2);
  EXPECT_TRUE(play.pressed());
  // Held down, off and back on.
  s.hover(640, 500);
  EXPECT_EQ(play.frame(), 0);
  s.hover(p.x, p.y);
  EXPECT_EQ(play.frame(), 2);
  // Let go somewhere else: flat, not pressed, and nothing ran.
  s.hover(640, 500);
  s.d.release(640, 500);
  s.frame();
  EXPECT_EQ(play.frame(), 0);
  EXPECT_FALSE(play.pressed());
  EXPECT_TRUE(s.app->ran.empty());
}

TEST(Toolbar, AClickRunsTheCommandByNameAndAnUnknownOneIsOnlyLogged) {
  AppDesktop s(app_test::notepadMenus(), twoRows());
  s.press(button(s, "openFile"));
  s.press(button(s, "about"));
  EXPECT_EQ(s.app->ran, (std::vector<std::string>{"openFile", "about"}));

  s.press(button(s, "noSuchCommand"));
  EXPECT_EQ(s.app->ran, (std::vector<std::string>{"openFile", "about"}));
  EXPECT_EQ(s.logged("that function is not defined: noSuchCommand"), 1);
  s.press(button(s, "play"));
  EXPECT_EQ(s.app->ran, (std::vector<std::string>{"openFile", "about", "play"}));
}

TEST(Toolbar, IconsAreBroughtDownTo15HighAndPlacedAtTheCorner) {
  platform::testing::Driver d;
  struct Case {
    double w, h, wantW, wantH;
  };
  for (Case c : {Case{40, 30, 20, 15}, Case{12, 10, 12, 10}, Case{15, 15, 15, 15}}) {
    auto b = make<MainToolbarButton>();
    auto picture = Utils::fill("336699");
    picture->setWidth(c.w);
    picture->setHeight(c.h);
    b->setIcon(picture);
    EXPECT_DOUBLE_EQ(picture->height(), c.wantH) << c.h;
    EXPECT_DOUBLE_EQ(picture->width(), c.wantW) << c.h;
    const platform::Rect r = picture->getBounds(b.get());
    EXPECT_DOUBLE_EQ(r.x, 3);
    EXPECT_DOUBLE_EQ(r.y, 5);
    EXPECT_DOUBLE_EQ(b->buttonWidth(), 3 + c.wantW + 3);
    b->destroy();
  }
  // A name the app has no picture for gives no icon.
  EXPECT_EQ(MainToolbar::icon("no-such-icon"), nullptr);
  ASSERT_NE(MainToolbar::icon("save"), nullptr);
}

TEST(Toolbar, TheToolbarSitsUnderTheMenuBarAndPushesTheStackDown) {
  {
    AppDesktop s(app_test::notepadMenus(), twoRows());
    MainToolbar& bar = *s.app->toolbar();
    EXPECT_EQ(bar.y(), 22);
    EXPECT_EQ(s.app->windowManager()->y(), 22 + 52 - 2);
    // Directly under the menu bar, so open panels cover it.
    EXPECT_EQ(s.app->getChildIndex(&bar) + 1, s.app->getChildIndex(s.app->dropDownMenu()));
    s.press(s.title("File"));
    EXPECT_EQ(s.d.rgb(5, 40), 0xf1f2edu);
  }
  {
    // Without a menu bar: at the top, and the stack just under it.
    AppDesktop s({}, twoRows());
    EXPECT_FALSE(s.app->menuAttached());
    EXPECT_EQ(s.app->toolbar()->y(), 0);
    EXPECT_EQ(s.app->windowManager()->y(), 52);
    EXPECT_EQ(s.app->getChildIndex(s.app->toolbar()), s.app->numChildren() - 1);
  }
}
