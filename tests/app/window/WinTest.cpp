// A window as a person uses it: its size rules, the areas its skins leave for content,
// dragging by the title, the resize zones of its borders and resizing by them, activation,
// the menu and toolbar slots, and closing.

#include <gtest/gtest.h>

#include "WindowTestUtil.h"
#include "platform/display/MouseEvent.h"
#include "platform/display/Stage.h"
#include "window/CursorCode.h"
#include "window/CursorManager.h"
#include "window/ScrollBars.h"
#include "window/SkinParts.h"
#include "window/Win.h"
#include "window/XPwinBtn.h"

using namespace window;
using platform::make;
using platform::MouseEvent;
using platform::Ref;
using window_test::WindowStage;

// Width and height go through differently named setters, and both must stop at 100.
TEST(Win, SizesBelowTheMinimumAreRaised) {
  WindowStage s;
  auto win = s.add("xp", 10, 10, 300, 300);
  win->setWidth(50);
  win->setWindowHeight(20);
  EXPECT_EQ(win->width(), 100);
  EXPECT_EQ(win->windowWidth(), 100);
  EXPECT_EQ(win->height(), 100);
  // The layout follows the raised size: the bottom border sits at the window's foot.
  EXPECT_EQ(win->piece("borderBottom")->y(), 100);
  EXPECT_EQ(win->piece("borderRight")->x(), 100);
}

// The numbers are the margins of each skin. lessW and lessH add up both sides: xp leaves 4 left
// and 4 right, 31 above and 4 below, so a 300 × 200 window has 292 × 165 for content.
TEST(Win, EachSkinLeavesItsContentArea) {
  struct Row {
    const char* type;
    // The type reported back can differ from the one asked for: a scrollPane reports win98.
    const char* windowType;
    double left, top, lessW, lessH;
    bool resizable, title;
  };
  const Row rows[] = {
      {"xp", "xp", 4, 31, 8, 35, true, true},
      {"win98", "win98", 2, 30, 4, 32, true, true},
      {"scrollPane", "win98", 2, 2, 4, 4, false, false},
  };
  WindowStage s;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    auto win = s.add(r.type, 0, 0, 300, 200);
    EXPECT_EQ(win->windowType(), r.windowType);
    EXPECT_EQ(win->resizable(), r.resizable);
    EXPECT_EQ(win->resizeWidth(), r.resizable);
    EXPECT_EQ(win->resizeHeight(), r.resizable);
    EXPECT_EQ(win->piece("titleBar")->visible(), r.title);
    // Nothing to scroll: the clip is the whole area the skin leaves.
    EXPECT_EQ(win->scrollBars()->winW, 300 - r.lessW);
    EXPECT_EQ(win->scrollBars()->winH, 200 - r.lessH);
    EXPECT_DOUBLE_EQ(win->contentMask()->width(), 300 - r.lessW);
    EXPECT_DOUBLE_EQ(win->contentMask()->height(), 200 - r.lessH);
    // The window stands at (0, 0), so the global position of the content's origin is the left and
    // top margin itself.
    const auto topLeft = win->inside()->localToGlobal({0, 0});
    EXPECT_EQ(topLeft.x, r.left);
    EXPECT_EQ(topLeft.y, r.top);
    win->destroy();
  }
  // The other two types only name the skin and whether it resizes.
  auto vista = make<Win>(nullptr, "vista");
  // These two are never put on the stage, so their layout is not checked.
  auto mac = make<Win>(nullptr, "mac");
  EXPECT_EQ(vista->windowType(), "vista");
  EXPECT_TRUE(vista->resizable());
  EXPECT_EQ(mac->windowType(), "mac");
  EXPECT_FALSE(mac->resizable());
  EXPECT_FALSE(mac->resizeWidth());
}

// The 200 × 200 window leaves 192 × 165, too small for the block both ways. Fitting it adds the
// margins back: 300 + 8 = 308 and 200 + 35 = 235.
TEST(Win, SizedToItsContentWithoutScrollBars) {
  WindowStage s;
  auto win = s.add("xp", 20, 20, 200, 200);
  win->contentInside(window_test::block(300, 200));
  EXPECT_TRUE(win->scrollBars()->verticalShown() || win->scrollBars()->horizontalShown());
  win->sizeWindowToContent();
  EXPECT_EQ(win->windowWidth(), 308);
  EXPECT_EQ(win->windowHeight(), 235);
  EXPECT_FALSE(win->scrollBars()->verticalShown());
  EXPECT_FALSE(win->scrollBars()->horizontalShown());
  EXPECT_DOUBLE_EQ(win->contentMask()->width(), 300);
  EXPECT_DOUBLE_EQ(win->contentMask()->height(), 200);
}

// The press takes hold 150 right of and 15 below the window's corner, and that offset holds for
// the whole drag: the pointer at (150, 50) puts the window at (0, 35).
TEST(Win, TitleDragHoldsOnlyAtTheTop) {
  WindowStage s;
  auto win = s.add("xp", 100, 100, 300, 200);
  s.moveTo(250, 115);
  s.driver.press(250, 115);
  EXPECT_TRUE(win->dragging());
  s.moveTo(150, 50);
  EXPECT_EQ(win->x(), 0);
  EXPECT_EQ(win->y(), 35);
  s.moveTo(-200, -100);
  EXPECT_EQ(win->x(), -350);
  // The offset alone would give -115, and the top stops it at 0. The left side has no such stop,
  // so x goes to -350.
  EXPECT_EQ(win->y(), 0);
  s.moveTo(1500, 900);
  EXPECT_EQ(win->x(), 1350);
  // 900 - 15: the grab offset is unchanged by the stop at the top.
  EXPECT_EQ(win->y(), 885);
  s.driver.release();
  EXPECT_FALSE(win->dragging());
  s.moveTo(600, 400);
  EXPECT_EQ(win->x(), 1350);
  EXPECT_EQ(win->y(), 885);
}

// Each point is tried with both directions on, with width only, and with resizing off. With width
// only, the side borders and the bottom-left corner fall back to left or right, while the points
// on the top strip give nothing.
TEST(Win, BordersGiveTheCursorCodeOfTheirZone) {
  // An xp window at (100, 100), 300 × 200: borders 4 wide, the side ones below the title.
  struct Row {
    double x, y;
    int both, widthOnly;
  };
  // The window spans (100, 100) to (400, 300). Corners reach along the sides: (398.5, 295.5) lies
  // just above the bottom strip and still counts as bottom right. (101.5, 115) is beside the
  // title, where no side border runs.
  const Row rows[] = {
      {250, 101.5, kTop, kNone},
      {102.5, 101.5, kTopLeft, kNone},
      {397.5, 101.5, kTopRight, kNone},
      {398.5, 200, kRight, kRight},
      {398.5, 295.5, kBottomRight, kRight},
      {250, 298.5, kBottom, kNone},
      {100.5, 298.5, kBottomLeft, kLeft},
      {101.5, 200, kLeft, kLeft},
      {101.5, 295.5, kBottomLeft, kLeft},
      {101.5, 115, kNone, kNone},
      {250, 200, kNone, kNone},
  };
  WindowStage s;
  auto win = s.add("xp", 100, 100, 300, 200);
  // The member pointer picks which column of the table to compare with, so one walk over the
  // points serves both modes.
  auto check = [&](const char* mode, int Row::*expected) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(mode) + " at " + std::to_string(r.x) + ", " + std::to_string(r.y));
      s.moveTo(r.x, r.y);
      EXPECT_EQ(win->cursorCode(), r.*expected);
      // The window and the cursor manager each hold a code, and the two must agree.
      EXPECT_EQ(CursorManager::instance().codeOf(*win), r.*expected);
      // Leaving the window between points clears the code, so a value left from the row before
      // cannot satisfy the next one.
      s.moveTo(700, 600);
      EXPECT_EQ(win->cursorCode(), kNone);
    }
  };
  check("resizeable", &Row::both);
  // Switching resizing off clears both directions, so it has to come before the width is switched
  // on again.
  win->setResizeable(false);
  win->setResizeWidth(true);
  check("resizeWidth only", &Row::widthOnly);
  win->setResizeable(false);
  for (const Row& r : rows) {
    s.moveTo(r.x, r.y);
    EXPECT_EQ(win->cursorCode(), kNone) << r.x << ", " << r.y;
  }
}

// One window goes through both resizes, so the second starts from the 100 × 100 the first left at
// (400, 400).
TEST(Win, ResizingFollowsThePointerAndStopsAtTheMinimum) {
  WindowStage s;
  auto win = s.add("xp", 200, 200, 300, 300);
  // Top-left corner dragged down and right past the minimum: the bottom-right corner stays.
  s.moveTo(202.5, 201.5);
  // Everything after this depends on the press landing in the corner zone, so a miss stops the
  // test here.
  ASSERT_EQ(win->cursorCode(), kTopLeft);
  s.driver.press(202.5, 201.5);
  EXPECT_TRUE(win->resizing());
  EXPECT_TRUE(CursorManager::instance().resizing());
  EXPECT_EQ(CursorManager::instance().resizingCursor(), kTopLeft);
  s.moveTo(600, 600);
  EXPECT_EQ(win->windowWidth(), 100);
  EXPECT_EQ(win->windowHeight(), 100);
  EXPECT_EQ(win->x() + win->windowWidth(), 500);
  EXPECT_EQ(win->y() + win->windowHeight(), 500);
  s.moveTo(700, 650);
  // Moving further past the minimum must not push the window along: 500 - 100 keeps it at 400.
  EXPECT_EQ(win->x(), 400);
  EXPECT_EQ(win->y(), 400);
  // Released outside the window: the resize ends.
  s.driver.release(700, 650);
  EXPECT_FALSE(win->resizing());
  EXPECT_FALSE(CursorManager::instance().resizing());
  s.moveTo(300, 300);
  EXPECT_EQ(win->windowWidth(), 100);

  // Bottom-right corner pulled out: both far edges follow the pointer.
  s.moveTo(498.5, 496.5);
  ASSERT_EQ(win->cursorCode(), kBottomRight);
  s.driver.press(498.5, 496.5);
  s.moveTo(650, 580);
  // 650 - 400: the edge goes to the pointer itself, without keeping the 1.5 pixels between the
  // press and the old edge.
  EXPECT_DOUBLE_EQ(win->windowWidth(), 250);
  EXPECT_DOUBLE_EQ(win->windowHeight(), 180);
  EXPECT_EQ(win->x(), 400);
  // A second press with no release in between (one went astray) ends the resize too.
  s.driver.press(600, 500);
  EXPECT_FALSE(win->resizing());
  s.moveTo(800, 700);
  EXPECT_DOUBLE_EQ(win->windowWidth(), 250);
  s.driver.release();
}

// The click lands in the content area and not on the title, and the owner is told the window's
// name.
TEST(Win, PressActivatesThroughTheOwnerAndLooksFollow) {
  WindowStage s;
  window_test::RecordingOwner owner;
  auto win = s.add("xp", 100, 100, 300, 200, &owner);
  win->setWinName("window3");
  s.driver.click(250, 200);
  ASSERT_EQ(owner.activated.size(), 1u);
  EXPECT_EQ(owner.activated[0], "window3");
  EXPECT_FALSE(owner.leaves[0].has_value());

  // Gives -1 for a part the skin does not have, so a wrong name fails the comparison instead of
  // reading through null.
  auto look = [&](const char* piece, const char* part) {
    auto* p = SkinParts::part(win->piece(piece), part);
    return p ? p->currentLook() : -1;
  };
  win->setActive(false);
  // Not a boolean: 1 is active and 2 inactive, the same numbers as the looks of the pieces below.
  EXPECT_EQ(win->isActive(), 2);
  EXPECT_EQ(look("titleBar", "center"), 2);
  EXPECT_EQ(look("titleBar", "leftCorner"), 2);
  EXPECT_EQ(look("borderLeft", "b2"), 2);
  EXPECT_EQ(look("borderBottom", "b0"), 2);
  EXPECT_EQ(look("borderTop", "b0"), 1);  // the top strips keep their look
  EXPECT_EQ(win->closeBtn()->look(), XPwinBtn::kInactive);
  win->setActive(true);
  EXPECT_EQ(win->isActive(), 1);
  EXPECT_EQ(look("titleBar", "rightCorner"), 1);
  EXPECT_EQ(look("borderRight", "b3"), 1);
  EXPECT_EQ(win->closeBtn()->look(), XPwinBtn::kNormal);

  auto classic = s.add("win98", 500, 100, 300, 200);
  auto* fill = SkinParts::part(classic->piece("titleBar"), "backgroundFill");
  classic->setActive(false);
  EXPECT_EQ(fill->currentLook(), 2);
  classic->setActive(true);
  EXPECT_EQ(fill->currentLook(), 1);
}

// Each slot takes 2 less than its height from the content: 20 for the 22 high menu and 28 for the
// 30 high toolbar. The content's top goes from 31 to 51 and then to 79.
TEST(Win, MenuAndToolbarPushTheContentDown) {
  WindowStage s;
  auto win = s.add("xp", 0, 0, 400, 300);
  win->contentInside(window_test::block(100, 100));
  auto menu = window_test::block(400, 22, "dddddd");
  win->setDropDownMenu(menu);
  EXPECT_EQ(menu->y(), 31);
  EXPECT_EQ(win->inside()->localToGlobal({0, 0}).y, 31 + 20);
  EXPECT_EQ(win->scrollBars()->winH, 300 - 35 - 20);
  // The menu is clipped to the window below the title, and lies above the content.
  ASSERT_NE(menu->mask(), nullptr);
  EXPECT_DOUBLE_EQ(menu->mask()->width(), 400 - 8);
  // 265, far more than the bar's own 22, so what hangs below the bar inside the window is not cut
  // off.
  EXPECT_DOUBLE_EQ(menu->mask()->height(), 300 - 4 - 31);
  // Indexes compare only among children of one parent, so the content's container is used and not
  // the content itself.
  EXPECT_GT(win->getChildIndex(menu.get()), win->getChildIndex(win->inside()->parent()));

  auto toolbar = window_test::block(400, 30, "cccccc");
  win->setToolbar(toolbar);
  EXPECT_EQ(toolbar->y(), 31 + 20 + 2);
  EXPECT_EQ(win->inside()->localToGlobal({0, 0}).y, 31 + 20 + 28);
  EXPECT_EQ(win->scrollBars()->winH, 300 - 35 - 20 - 28);
  win->setWindowWidth(500);
  // The mask follows a later change of width, while its height stays that of the toolbar.
  EXPECT_DOUBLE_EQ(toolbar->mask()->width(), 500 - 8);
  EXPECT_DOUBLE_EQ(toolbar->mask()->height(), 30);
}

TEST(Win, ClosingEndsTheContentAndLeavesNothingBehind) {
  struct Row {
    const char* what;
    // How the counting content behaves: whether it has a destroy, and whether its end throws.
    bool content, withDestroy, endThrows;
  };
  const Row rows[] = {
      {"content without destroy", true, false, false},
      {"content with destroy", true, true, false},
      {"content whose end fails", true, false, true},
      {"no content", false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    WindowStage s;
    platform::Stage& stage = s.driver.stage();
    // Each row has a fresh stage with no listener yet, so one found after closing could only have
    // come from the window.
    ASSERT_FALSE(stage.hasEventListener(MouseEvent::MOUSE_UP));
    window_test::RecordingOwner owner;
    auto win = s.add("xp", 100, 100, 300, 200, &owner);
    EXPECT_TRUE(stage.hasEventListener(MouseEvent::MOUSE_UP));
    Ref<window_test::CountingContent> content;
    if (r.content) {
      content = make<window_test::CountingContent>(r.withDestroy, r.endThrows);
      win->contentInside(content);
    }
    // The close button: 21 × 21, 6 in from the top-right corner.
    s.moveTo(383, 116);
    // The button covers 373 to 394 across and 106 to 127 down, so this is about its middle.
    s.driver.click(383, 116);
    ASSERT_EQ(owner.closed.size(), 1u);
    EXPECT_EQ(owner.closed[0], win.get());
    // The local reference keeps the object alive, so its state can still be read after closing.
    EXPECT_TRUE(win->disposed());
    EXPECT_EQ(win->parent(), nullptr);
    EXPECT_FALSE(CursorManager::instance().isRegistered(*win));
    EXPECT_EQ(win->content(), nullptr);
    if (content) {
      // Also holds when the end throws: the content is still taken out and the owner is still
      // told.
      EXPECT_EQ(content->ends, 1);
      EXPECT_EQ(content->destroys, r.withDestroy ? 1 : 0);
      EXPECT_EQ(content->parent(), nullptr);
    }
    // Nothing of the window listens to the stage any more.
    EXPECT_FALSE(stage.hasEventListener(MouseEvent::MOUSE_UP));
    EXPECT_FALSE(stage.hasEventListener(MouseEvent::MOUSE_LEAVE));
    // A press and release where the window stood, with frames between, gives any leftover handler
    // the chance to run.
    s.driver.press(200, 200);
    s.frame();
    s.driver.release(210, 210);
    s.frame();
    // Closing again (a second click, a caller's close) does nothing more.
    win->closeWindow();
    win->destroy();
    // Neither call tells the owner a second time.
    EXPECT_EQ(owner.closed.size(), 1u);
  }
}
