// The drawn resize arrows as the person sees them: which arrow shows for which resize zone,
// where it sits, that it never takes a press, and that the system pointer hides only while
// an arrow shows.

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Ref.h"
#include "platform/display/Container.h"
#include "platform/display/MouseEvent.h"
#include "platform/testing/Driver.h"
#include "window/CursorCode.h"
#include "window/CursorManager.h"

using platform::Container;
using platform::DisplayObject;
using platform::make;
using platform::Ref;
using platform::testing::Driver;
using window::CursorManager;

namespace {

// The holder sits off the stage's origin and is scaled, as the desktop's holder is.
struct CursorStage {
  Driver d{800, 600};
  Ref<Container> holder = make<Container>();
  CursorManager& cursors = CursorManager::instance();
  CursorStage() {
    holder->setPosition(40, 30);
    holder->setScale(2);
    d.stage().addChild(holder);
  }
  std::vector<DisplayObject*> arrows() const {
    return {cursors.verticalArrow(), cursors.horizontalArrow(), cursors.slashArrow(),
            cursors.backslashArrow()};
  }
  // Which arrows show, as 0/1 per arrow in the order above.
  std::vector<int> shown() const {
    std::vector<int> v;
    for (auto* a : arrows()) v.push_back(a && a->visible() ? 1 : 0);
    return v;
  }
};

}  // namespace

TEST(CursorManager, InitPutsFourHiddenArrowsOnTopThatNeverTakeThePointer) {
  CursorStage s;
  // Something to press underneath, filling the holder's corner.
  auto below = make<Container>();
  below->graphics().beginFill(0x336699);
  below->graphics().drawRect(0, 0, 100, 100);
  below->graphics().endFill();
  s.holder->addChild(below);
  int presses = 0;
  auto sub = below->on(platform::MouseEvent::MOUSE_DOWN, [&](platform::Event&) { ++presses; });

  s.cursors.init(*s.holder);
  ASSERT_TRUE(s.cursors.initialised());
  ASSERT_EQ(s.holder->numChildren(), 5);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(s.holder->getChildAt(i), s.arrows()[i - 1]);
  EXPECT_EQ(s.shown(), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(s.d.stage().pointerShown());

  // With the arrow showing right under the pointer, the press still reaches what is below.
  s.cursors.setResizing(true, window::kRight);
  s.d.move(100, 80);
  s.d.advance(20);
  ASSERT_EQ(s.shown(), (std::vector<int>{0, 1, 0, 0}));
  s.d.press(100, 80);
  s.d.release();
  EXPECT_EQ(presses, 1);
}

TEST(CursorManager, EachCodeShowsItsArrowAtThePointerAndHidesTheSystemPointer) {
  CursorStage s;
  s.cursors.init(*s.holder);
  struct Case {
    int code;
    std::vector<int> shown;
  };
  const std::vector<Case> cases = {
      {window::kTop, {1, 0, 0, 0}},         {window::kBottom, {1, 0, 0, 0}},
      {window::kRight, {0, 1, 0, 0}},       {window::kLeft, {0, 1, 0, 0}},
      {window::kTopRight, {0, 0, 1, 0}},    {window::kBottomLeft, {0, 0, 1, 0}},
      {window::kBottomRight, {0, 0, 0, 1}}, {window::kTopLeft, {0, 0, 0, 1}},
      {window::kNone, {0, 0, 0, 0}},
  };
  double x = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    x += 30;
    s.d.move(x, 200);
    s.cursors.setResizing(c.code != window::kNone, c.code);
    s.d.advance(20);
    EXPECT_EQ(s.shown(), c.shown);
    EXPECT_EQ(s.cursors.shownCode(), c.code);
    EXPECT_EQ(s.d.stage().pointerShown(), c.code == window::kNone);
    // In the holder's units: (stage − holder position) / holder scale.
    for (auto* a : s.arrows()) {
      EXPECT_DOUBLE_EQ(a->x(), (x - 40) / 2);
      EXPECT_DOUBLE_EQ(a->y(), (200 - 30) / 2.0);
    }
  }
}

TEST(CursorManager, DestroyTakesTheArrowsAwayAndGivesThePointerBack) {
  CursorStage s;
  s.cursors.init(*s.holder);
  s.cursors.setResizing(true, window::kTopLeft);
  s.d.move(300, 300);
  s.d.advance(20);
  ASSERT_FALSE(s.d.stage().pointerShown());

  s.cursors.destroy();
  EXPECT_TRUE(s.d.stage().pointerShown());
  EXPECT_FALSE(s.cursors.initialised());
  EXPECT_EQ(s.holder->numChildren(), 0);
  EXPECT_FALSE(s.cursors.resizing());
  s.d.advance(100);
  EXPECT_TRUE(s.d.stage().pointerShown()) << "the tick is gone";

  // init again starts afresh, once, on the new holder.
  auto other = make<Container>();
  s.d.stage().addChild(other);
  s.cursors.init(*other);
  s.cursors.init(*other);
  EXPECT_EQ(other->numChildren(), 4);
  EXPECT_EQ(s.shown(), (std::vector<int>{0, 0, 0, 0}));
}
