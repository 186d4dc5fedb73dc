// The menu bar as a person uses it: pressing titles, sliding between menus, pressing
// elsewhere, choosing commands, walking into submenus.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationTestUtil.h"
#include "platform/display/Rect.h"
#include "window/DropDownMenu.h"
#include "window/DropDownMenuButton.h"
#include "window/DropDownMenuPanel.h"
#include "window/WindowManager.h"

using app_test::AppDesktop;
using window::DropDownMenuButton;
using window::DropDownMenuPanel;

namespace {

// What a person sees of a menu's title: its highlight and its label's colour.
void expectHighlighted(const DropDownMenuButton& b, bool on) {
  EXPECT_EQ(b.highlighted(), on) << b.label();
  EXPECT_EQ(b.inside()->currentLook(), on ? 2 : 1) << b.label();
  EXPECT_EQ(b.theText()->textColor(), on ? 0xffffffu : 0x000000u) << b.label();
}

}  // namespace

TEST(MenuBar, PressingATitleOpensItsMenuAndPressingAgainClosesIt) {
  AppDesktop s;
  auto& file = s.title("File");
  ASSERT_EQ(s.bar().menuArray().size(), 3u);
  EXPECT_FALSE(AppDesktop::shown(file));

  s.press(file);
  EXPECT_TRUE(AppDesktop::shown(file));
  EXPECT_EQ(s.bar().menuOpen(), &file);
  expectHighlighted(file, true);
  // The panel hangs from the bar, its frame and face drawn where it shows.
  DropDownMenuPanel& panel = *file.childClip();
  EXPECT_EQ(panel.x(), file.x());
  EXPECT_EQ(panel.y(), 20);
  const platform::Rect r = panel.getBounds(&s.d.stage());
  EXPECT_EQ(s.d.rgb(static_cast<int>(r.x), static_cast<int>(r.bottom() - 1)), 0xaaaaaau);
  EXPECT_EQ(s.d.rgb(static_cast<int>(r.right() - 3), static_cast<int>(r.bottom() - 3)), 0xf1f2edu);

  s.press(file);
  EXPECT_FALSE(AppDesktop::shown(file));
  EXPECT_EQ(s.bar().menuOpen(), nullptr);
  EXPECT_NE(s.d.rgb(static_cast<int>(r.right() - 3), static_cast<int>(r.bottom() - 3)), 0xf1f2edu);

  s.press(file);
  EXPECT_TRUE(AppDesktop::shown(file));
}

TEST(MenuBar, HoveringSwitchesMenusOnlyWhileOneIsOpen) {
  AppDesktop s;
  auto& file = s.title("File");
  auto& view = s.title("View");

  // Nothing open: hovering only highlights, and leaving takes it back.
  s.hover(view);
  expectHighlighted(view, true);
  EXPECT_FALSE(AppDesktop::shown(view));
  EXPECT_EQ(s.bar().menuOpen(), nullptr);
  s.hover(640, 500);
  expectHighlighted(view, false);

  // File open: sliding onto View opens View and closes File without a press.
  s.press(file);
  s.hover(view);
  EXPECT_TRUE(AppDesktop::shown(view));
  EXPECT_FALSE(AppDesktop::shown(file));
  expectHighlighted(file, false);
  expectHighlighted(view, true);
  EXPECT_EQ(s.bar().menuOpen(), &view);
  // The open menu stays highlighted while the pointer goes down into it.
  s.hover(AppDesktop::item(view, "Zoom"));
  expectHighlighted(view, true);
  s.hover(file);
  EXPECT_TRUE(AppDesktop::shown(file));
  EXPECT_FALSE(AppDesktop::shown(view));
}

TEST(MenuBar, APressOutsideClosesAndAPressOnAnotherTitleSwitches) {
  AppDesktop s;
  auto& file = s.title("File");
  auto& help = s.title("Help");

  s.press(file);
  s.pressAt(640, 500);
  EXPECT_EQ(s.bar().menuOpen(), nullptr);
  for (const auto& t : s.bar().menuArray()) {
    EXPECT_FALSE(AppDesktop::shown(*t));
    expectHighlighted(*t, false);
  }

  // A tap on another title switches to it...
  s.press(file);
  const platform::Point h = s.d.centreOf(help);
  s.d.press(h.x, h.y);
  s.d.release(h.x, h.y);
  s.frame();
  EXPECT_TRUE(AppDesktop::shown(help));
  EXPECT_FALSE(AppDesktop::shown(file));
  EXPECT_EQ(s.bar().menuOpen(), &help);
  // ...and sliding onto it opens it, after which a press there closes it.
  s.press(file);
  s.hover(h.x - 5, h.y);
  EXPECT_TRUE(AppDesktop::shown(help));
  s.pressAt(h.x, h.y);
  EXPECT_EQ(s.bar().menuOpen(), nullptr);
  EXPECT_FALSE(AppDesktop::shown(help));

  // Right beside the open panel, where Recent's submenu opened and closed again: that is
  // outside too.
  s.press(file);
  auto& recent = AppDesktop::item(file, "Recent");
  s.hover(recent);
  s.hover(AppDesktop::item(file, "Open..."));
  ASSERT_FALSE(AppDesktop::shown(recent));
  const platform::Rect r = recent.getBounds(&s.d.stage());
  s.pressAt(r.right() + 30, r.y + r.height / 2);
  EXPECT_EQ(s.bar().menuOpen(), nullptr);
  EXPECT_FALSE(AppDesktop::shown(file));

  // A press on an item does not close the menu before the item is chosen.
  s.press(file);
  s.hover(AppDesktop::item(file, "Save"));
  const platform::Point p = s.d.centreOf(AppDesktop::item(file, "Save"));
  s.d.press(p.x, p.y);
  s.frame();
  EXPECT_TRUE(AppDesktop::shown(file));
  s.d.release(p.x, p.y);
  s.frame();
  EXPECT_EQ(s.app->ran, (std::vector<std::string>{"save"}));
}

TEST(MenuBar, ChoosingAnItemRunsItsCommandByNameAndClosesTheMenu) {
  AppDesktop s;
  auto& file = s.title("File");

  s.press(file);
  s.press(AppDesktop::item(file, "Open..."));
  EXPECT_EQ(s.app->ran, (std::vector<std::string>{"openFile"}));
  EXPECT_EQ(s.bar().menuOpen(), nullptr);
  EXPECT_FALSE(AppDesktop::shown(file));
  expectHighlighted(file, false);

  // A command the application lacks does nothing but say so in the log.
  s.press(file);
  s.press(AppDesktop::item(file, "Broken"));
  EXPECT_EQ(s.app->ran, (std::vector<std::string>{"openFile"}));
  EXPECT_EQ(s.logged("noSuchCommand"), 1);
  EXPECT_EQ(s.bar().menuOpen(), nullptr);

  // The menu still works afterwards.
  s.press(s.title("Help"));
  s.press(AppDesktop::item(s.title("Help"), "About"));
  EXPECT_EQ(s.app->ran, (std::vector<std::string>{"openFile", "about"}));
}

TEST(MenuBar, SubmenusOpenBesideTheirItemAndCloseWithTheirNeighbours) {
  AppDesktop s;
  auto& file = s.title("File");
  s.press(file);
  DropDownMenuPanel& panel = *file.childClip();

  // The items stand one under the other, all as wide as the widest; only Recent has an arrow.
  const auto& items = panel.childArray();
  ASSERT_EQ(items.size(), 4u);
  for (std::size_t k = 0; k < items.size(); ++k) {
    EXPECT_EQ(items[k]->x(), 1);
    EXPECT_EQ(items[k]->y(), 1 + 20.0 * static_cast<double>(k));
    EXPECT_EQ(items[k]->insideWidth(), items[0]->insideWidth());
    EXPECT_EQ(items[k]->theArrow()->visible(), items[k]->label() == "Recent");
  }
  EXPECT_EQ(panel.panelWidth(), items[0]->insideWidth() + 2);
  EXPECT_EQ(panel.panelHeight(), 2 + 4 * 20);

  auto& recent = AppDesktop::item(file, "Recent");
  s.hover(recent);
  ASSERT_TRUE(AppDesktop::shown(recent));
  EXPECT_TRUE(recent.highlighted());
  DropDownMenuPanel& sub = *recent.childClip();
  EXPECT_EQ(sub.x(), panel.x() + panel.panelWidth());
  EXPECT_EQ(sub.y(), panel.y() + recent.y());
  // A sibling of the bar's panels, not a child of the panel it opens from.
  EXPECT_EQ(sub.parent(), &s.bar());

  auto& more = AppDesktop::item(recent, "More");
  s.hover(more);
  ASSERT_TRUE(AppDesktop::shown(more));

  // Back onto a neighbour of Recent: every submenu below closes and Recent turns plain.
  s.hover(AppDesktop::item(file, "Save"));
  EXPECT_FALSE(AppDesktop::shown(recent));
  EXPECT_FALSE(AppDesktop::shown(more));
  EXPECT_FALSE(recent.highlighted());
  EXPECT_FALSE(more.highlighted());
  EXPECT_TRUE(AppDesktop::item(file, "Save").highlighted());

  // Down two levels and choose.
  s.hover(recent);
  s.hover(more);
  s.press(AppDesktop::item(more, "Deeper"));
  EXPECT_EQ(s.app->ran, (std::vector<std::string>{"deepest"}));
  EXPECT_EQ(s.bar().menuOpen(), nullptr);
  EXPECT_FALSE(AppDesktop::shown(recent));
  EXPECT_FALSE(AppDesktop::shown(more));
}

TEST(MenuBar, RewritingTheMenuReplacesTitlesAndPanelsAndLeavesTheStackInPlace) {
  AppDesktop s;
  EXPECT_EQ(s.app->windowManager()->y(), 20);
  const int children = s.bar().numChildren();

  // A command that swaps the bar while its own item is being chosen.
  s.press(s.title("View"));
  s.press(AppDesktop::item(s.title("View"), "Full screen"));
  EXPECT_EQ(s.app->ran, (std::vector<std::string>{"fullScreen"}));
  ASSERT_EQ(s.bar().menuArray().size(), 1u);
  EXPECT_EQ(s.bar().menuArray()[0]->label(), "Leave");
  EXPECT_EQ(s.bar().menuOpen(), nullptr);
  // The background, one title and one panel remain; nothing of the old bar is left over.
  EXPECT_EQ(s.bar().numChildren(), 3);
  EXPECT_LT(s.bar().numChildren(), children);
  EXPECT_EQ(s.app->windowManager()->y(), 20);
  EXPECT_EQ(s.app->getChildIndex(&s.bar()), s.app->numChildren() - 1);

  s.press(s.title("Leave"));
  s.press(AppDesktop::item(s.title("Leave"), "Back"));
  EXPECT_EQ(s.app->ran, (std::vector<std::string>{"fullScreen", "about"}));
}
