// An application shown in a window of another: its menu bar and toolbar in the window,
// clipped to it, its windows below them, its commands its own; closing the window stops
// everything the application had open, and the desktop carries on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationTestUtil.h"
#include "WindowTestUtil.h"
#include "platform/display/Rect.h"
#include "window/CursorManager.h"
#include "window/MainToolbar.h"
#include "window/MainToolbarButton.h"
#include "window/Win.h"
#include "window/WindowManager.h"
#include "window/XPwinBtn.h"

using app_test::AppDesktop;
using app_test::Notepad;
using platform::make;
using platform::Ref;
using window::CursorManager;
using window::Win;

namespace {

window::ToolbarData oneRow() {
  return {{{"button", "play", "play", "Play"}, {"button", "save", "save", ""}}};
}

}  // namespace

TEST(ApplicationWindow, TheApplicationShowsInTheWindowUnderItsOwnMenuAndToolbar) {
  AppDesktop s;
  auto inner = make<Notepad>(app_test::notepadMenus(), oneRow());
  Ref<Win> win = s.app->newApplicationWindow(inner);
  ASSERT_TRUE(win);
  win->setPosition(300, 200);
  win->setWindowWidth(520);
  win->setWindowHeight(110);
  s.frame();

  EXPECT_EQ(win->content(), inner.get());
  EXPECT_EQ(win->application(), inner.get());
  EXPECT_EQ(inner->theWindow(), win.get());
  // In the window's slots, not across the top of the application.
  EXPECT_EQ(win->dropDownMenu(), inner->dropDownMenu());
  EXPECT_EQ(win->toolbar(), inner->toolbar());
  EXPECT_EQ(inner->dropDownMenu()->parent(), win.get());
  EXPECT_EQ(inner->windowManager()->y(), 0);
  EXPECT_EQ(inner->dropDownMenu()->y(), win->titleHeight());
  // The application's own area starts under both.
  const platform::Point origin = inner->localToGlobal({0, 0});
  const double top = win->localToGlobal({0, 0}).y;
  EXPECT_EQ(origin.y, top + win->titleHeight() + 20 + 26 - 2);

  // Its menus run its own commands, not those of the application it is shown in.
  auto& file = [&]() -> window::DropDownMenuButton& {
    for (const auto& t : inner->dropDownMenu()->menuArray())
      if (t->label() == "File") return *t;
    return *inner->dropDownMenu()->menuArray().front();
  }();
  s.press(file);
  ASSERT_TRUE(AppDesktop::shown(file));
  s.press(AppDesktop::item(file, "Save"));
  EXPECT_EQ(inner->ran, (std::vector<std::string>{"save"}));
  EXPECT_TRUE(s.app->ran.empty());
  s.press(*inner->toolbar()->buttons().front());
  EXPECT_EQ(inner->ran, (std::vector<std::string>{"save", "play"}));

  // An open panel longer than the window is cut at the window's lower edge.
  s.press(file);
  const platform::Rect panel = file.childClip()->getBounds(&s.d.stage());
  const double bottom = top + 110;
  ASSERT_GT(panel.bottom(), bottom + 5);
  const int px = static_cast<int>(panel.x + panel.width - 3);
  EXPECT_EQ(s.d.rgb(px, static_cast<int>(bottom) - 8), 0xf1f2edu);
  EXPECT_NE(s.d.rgb(px, static_cast<int>(bottom) + 3), 0xf1f2edu);
}

TEST(ApplicationWindow, ClosingTheWindowStopsTheApplicationsWindowsAndTheDesktopGoesOn) {
  AppDesktop s;
  auto inner = make<Notepad>();
  Ref<Win> win = s.app->newApplicationWindow(inner);
  win->setPosition(300, 150);
  win->setWindowWidth(600);
  win->setWindowHeight(400);
  std::vector<Ref<window_test::CountingContent>> contents;
  std::vector<Ref<Win>> innerWins;
  for (int i = 0; i < 2; ++i) {
    Ref<Win> w = inner->newWindow();
    auto c = make<window_test::CountingContent>(true);
    w->contentInside(c);
    contents.push_back(c);
    innerWins.push_back(w);
  }
  s.frame();
  ASSERT_TRUE(inner->windowManager()->ticking());

  s.press(*win->closeBtn());

  for (const auto& c : contents) {
    EXPECT_GE(c->ends, 1);
    EXPECT_EQ(c->destroys, 1);
  }
  for (const auto& w : innerWins) {
    EXPECT_EQ(w->parent(), nullptr);
    EXPECT_FALSE(CursorManager::instance().isRegistered(*w));
  }
  EXPECT_TRUE(s.app->windowManager()->windows().empty());
  EXPECT_EQ(inner->windowManager(), nullptr);

  // The desktop it was shown on keeps its arrows and makes windows as before.
  EXPECT_TRUE(CursorManager::instance().initialised());
  Ref<Win> next = s.app->newWindow();
  ASSERT_TRUE(next);
  EXPECT_TRUE(CursorManager::instance().isRegistered(*next));
}
