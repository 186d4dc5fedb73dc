// The window stack and its resize arrows as a person meets them on the desktop: windows
// cascading in, pressing to raise, hovering borders, resizing, closing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/display/Container.h"
#include "platform/testing/Driver.h"
#include "window/ApplicationWindows.h"
#include "window/CursorCode.h"
#include "window/CursorManager.h"
#include "window/Win.h"
#include "window/WinContent.h"
#include "window/WindowManager.h"

using platform::Container;
using platform::DisplayObject;
using platform::make;
using platform::Ref;
using platform::testing::Driver;
using window::CursorManager;
using window::Win;
using window::WindowManager;

namespace {

// The desktop as the shell builds it: a holder with the cursor arrows on top and the
// window stack beneath them.
struct Desktop {
  Driver d{800, 600};
  Ref<Container> holder = make<Container>();
  CursorManager& cursors = CursorManager::instance();
  Ref<WindowManager> wm;
  Desktop() {
    d.stage().addChild(holder);
    cursors.init(*holder);
    wm = make<WindowManager>();
    holder->addChildAt(wm, 0);
  }
  ~Desktop() {
    if (wm) wm->destroy();
  }
  // Moves and lets a few frames run: windows, the stack and the arrows each tick once a
  // frame, in turn.
  void hover(double x, double y) {
    d.move(x, y);
    d.advance(60);
  }
  std::vector<std::string> stacking() const {
    std::vector<std::string> v;
    for (int i = 0; i < wm->numChildren(); ++i)
      if (auto* w = dynamic_cast<Win*>(wm->getChildAt(i))) v.push_back(w->winName());
    return v;
  }
  std::vector<int> activeFlags() const {
    std::vector<int> v;
    for (const auto& [n, w] : wm->windows()) v.push_back(w->isActive());
    return v;
  }
  std::vector<int> arrowsShown() const {
    std::vector<int> v;
    for (auto* a : {cursors.verticalArrow(), cursors.horizontalArrow(), cursors.slashArrow(),
                    cursors.backslashArrow()})
      v.push_back(a && a->visible() ? 1 : 0);
    return v;
  }
};

// Content that notes when it is told to stop.
class CountingContent : public KVClip, public window::WinContent {
 public:
  void end() override { ++ends; }
  int ends = 0;
};

// An application shown in a window: the window's content, with a stack of its own.
class ShownApplication : public KVClip, public window::ApplicationWindows {
 public:
  ShownApplication() {
    inner = make<WindowManager>();
    addChild(inner);
  }
  WindowManager* windowManager() override { return inner.get(); }
  Ref<WindowManager> inner;
};

DisplayObject* findNamed(DisplayObject* o, const std::string& name) {
  if (!o) return nullptr;
  if (o->name() == name) return o;
  if (auto* c = dynamic_cast<Container*>(o))
    for (int i = 0; i < c->numChildren(); ++i)
      if (DisplayObject* f = findNamed(c->getChildAt(i), name)) return f;
  return nullptr;
}

}  // namespace

TEST(WindowManager, NewWindowsCascadeAndTheSixteenthStartsOver) {
  Desktop s;
  EXPECT_EQ(WindowManager::winType(), "xp");
  const std::vector<std::pair<double, double>> expected = {
      {0, 0},  {25, 25}, {50, 50},  {75, 75},  {100, 100},  // first run
      {25, 0}, {50, 25}, {75, 50},  {100, 75}, {125, 100},  // second
      {50, 0}, {75, 25}, {100, 50}, {125, 75}, {150, 100},  // third
      {0, 0},                                               // and round again
  };
  std::vector<Ref<Win>> made;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    made.push_back(s.wm->newWindow());
    EXPECT_EQ(made.back()->x(), expected[i].first);
    EXPECT_EQ(made.back()->y(), expected[i].second);
  }
  EXPECT_EQ(made.back()->winName(), "window16");
  EXPECT_EQ(made.front()->winName(), "window1");
  EXPECT_EQ(made.back()->windowType(), "xp");
  // The newest is on top and the only active one.
  EXPECT_EQ(s.stacking().back(), "window16");
  EXPECT_EQ(s.wm->activeWindow(), made.back().get());
  std::vector<int> flags(16, 2);
  flags.back() = 1;
  EXPECT_EQ(s.activeFlags(), flags);
  for (auto& w : made) EXPECT_TRUE(s.cursors.isRegistered(*w));

  // The skin setting holds for every later window of every stack.
  WindowManager::setWinType("win98");
  auto other = make<WindowManager>();
  s.holder->addChildAt(other, 0);
  EXPECT_EQ(other->newWindow()->windowType(), "win98");
  other->destroy();
}

TEST(WindowManager, PressingRaisesOnlyAnInactiveWindow) {
  Desktop s;
  auto w1 = s.wm->newWindow();  // (0, 0)
  auto w2 = s.wm->newWindow();  // (25, 25)
  auto w3 = s.wm->newWindow();  // (50, 50)
  s.d.advance(20);
  ASSERT_EQ(s.stacking(), (std::vector<std::string>{"window1", "window2", "window3"}));

  // The active one, pressed: nothing moves, nothing changes.
  s.d.click(150, 150);
  EXPECT_EQ(s.stacking(), (std::vector<std::string>{"window1", "window2", "window3"}));
  EXPECT_EQ(s.activeFlags(), (std::vector<int>{2, 2, 1}));

  // window1 shows only along its top and left: press it there.
  s.d.click(12, 120);
  EXPECT_EQ(s.stacking(), (std::vector<std::string>{"window2", "window3", "window1"}));
  EXPECT_EQ(s.activeFlags(), (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(s.wm->activeWindow(), w1.get());

  // Pressing it again: still nothing moves.
  s.d.click(100, 100);
  EXPECT_EQ(s.stacking(), (std::vector<std::string>{"window2", "window3", "window1"}));

  // window2 shows below window1 and left of window3: press it there.
  s.d.click(38, 212);
  EXPECT_EQ(s.stacking(), (std::vector<std::string>{"window3", "window1", "window2"}));
  EXPECT_EQ(s.activeFlags(), (std::vector<int>{2, 1, 2}));
  EXPECT_EQ(s.wm->isActiveName(), "window2");
}

TEST(WindowManager, IsTopFindsTheTopmostWindowUnderThePointer) {
  Desktop s;
  auto w1 = s.wm->newWindow();  // (0, 0) to (200, 200)
  auto w2 = s.wm->newWindow();  // (25, 25) to (225, 225)
  struct Case {
    double x, y;
    Win* top;
    Win* named1;
    Win* named2;
    const char* what;
  };
  const std::vector<Case> cases = {
      {100, 100, w2.get(), nullptr, w2.get(), "over both: window1 is not on top there"},
      {10, 10, w1.get(), w1.get(), nullptr, "over window1 alone"},
      {215, 215, w2.get(), nullptr, w2.get(), "over window2 alone"},
      {400, 400, nullptr, nullptr, nullptr, "over neither"},
  };
  for (const Case& c : cases) {
    s.hover(c.x, c.y);
    EXPECT_EQ(s.wm->isTop(), c.top) << c.what;
    EXPECT_EQ(s.wm->isTop("window1"), c.named1) << c.what;
    EXPECT_EQ(s.wm->isTop("window2"), c.named2) << c.what;
    EXPECT_EQ(s.wm->topWindow(), c.top) << c.what << " (the frame's note)";
  }
  // Raised, window1 is on top where they overlap.
  s.d.click(10, 10);
  s.hover(100, 100);
  EXPECT_EQ(s.wm->isTop("window1"), w1.get());
  EXPECT_EQ(s.wm->topWindow(), w1.get());

  // Without its tick the stack no longer follows the pointer.
  s.wm->removeListeners();
  s.hover(215, 215);
  EXPECT_EQ(s.wm->topWindow(), w1.get());
  EXPECT_FALSE(s.wm->ticking());
}

TEST(WindowManager, BorderZonesShowTheirArrowAndTheLaterWindowWins) {
  Desktop s;
  auto a = s.wm->newWindow();  // (0, 0) to (200, 200)
  auto b = s.wm->newWindow();
  b->setPosition(150, 250);  // to (350, 450), clear of A
  EXPECT_TRUE(s.d.stage().pointerShown());

  // A's right border, then B's bottom border.
  s.hover(198, 100);
  EXPECT_EQ(s.cursors.codeOf(*a), window::kRight);
  EXPECT_EQ(s.arrowsShown(), (std::vector<int>{0, 1, 0, 0}));
  EXPECT_FALSE(s.d.stage().pointerShown());
  EXPECT_EQ(s.cursors.horizontalArrow()->x(), 198);
  EXPECT_EQ(s.cursors.horizontalArrow()->y(), 100);

  s.hover(250, 448);
  EXPECT_EQ(s.cursors.codeOf(*b), window::kBottom);
  EXPECT_EQ(s.arrowsShown(), (std::vector<int>{1, 0, 0, 0}));

  // Both report a zone in the same frame: the later window's arrow shows.
  s.cursors.setCode(*a, window::kRight);
  s.cursors.setCode(*b, window::kBottom);
  s.cursors.cursorOnEnterFrame();
  EXPECT_EQ(s.arrowsShown(), (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(s.cursors.shownCode(), window::kBottom);

  // Off every border: no arrow, the system pointer is back.
  s.hover(120, 120);
  EXPECT_EQ(s.arrowsShown(), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(s.d.stage().pointerShown());
}

TEST(WindowManager, DuringAResizeTheArrowFollowsThePointerOffTheBorderUntilRelease) {
  Desktop s;
  auto a = s.wm->newWindow();
  s.hover(120, 198);  // A's bottom border
  ASSERT_EQ(s.arrowsShown(), (std::vector<int>{1, 0, 0, 0}));
  s.d.press(120, 198);
  s.hover(400, 450);  // far from any border
  EXPECT_EQ(s.arrowsShown(), (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(s.cursors.verticalArrow()->x(), 400);
  EXPECT_EQ(s.cursors.verticalArrow()->y(), 450);
  EXPECT_FALSE(s.d.stage().pointerShown());
  EXPECT_GT(a->windowHeight(), 400) << "the window really is being resized";
  if (const char* png = std::getenv("KV_DESKTOP_PNG")) {
    EXPECT_TRUE(s.d.writePng(png));
  }

  s.d.release(400, 450);
  s.d.advance(60);
  EXPECT_EQ(s.arrowsShown(), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(s.d.stage().pointerShown());
}

TEST(WindowManager, ClosingAWindowTakesItOffAndStopsWhatItShows) {
  Desktop s;
  auto w1 = s.wm->newWindow();
  auto plain = make<CountingContent>();
  w1->contentInside(plain);
  auto w2 = s.wm->newWindow();
  auto app = make<ShownApplication>();
  w2->contentInside(app);
  auto inner1 = app->inner->newWindow();
  auto inner2 = app->inner->newWindow();
  auto c1 = make<CountingContent>(), c2 = make<CountingContent>();
  inner1->contentInside(c1);
  inner2->contentInside(c2);
  s.d.advance(20);
  ASSERT_TRUE(app->inner->ticking());

  // The close button of window1, clicked.
  auto* close = findNamed(w1.get(), "closeBtn");
  ASSERT_NE(close, nullptr);
  s.d.click(*close);
  EXPECT_EQ(s.wm->windows().size(), 1u);
  EXPECT_EQ(w1->parent(), nullptr);
  EXPECT_FALSE(s.cursors.isRegistered(*w1));
  EXPECT_GE(plain->ends, 1);
  EXPECT_EQ(s.stacking(), (std::vector<std::string>{"window2"}));

  // Closing the window that shows an application stops every window of that application.
  w2->closeWindow();
  EXPECT_TRUE(s.wm->windows().empty());
  EXPECT_GE(c1->ends, 1);
  EXPECT_GE(c2->ends, 1);
  EXPECT_FALSE(app->inner->ticking());
  EXPECT_EQ(app->inner->windows().size(), 2u) << "stopped, not closed";
  app->inner->destroy();
}

TEST(WindowManager, CloseAllStopsEveryContentAndDestroyEndsTheDesktop) {
  Desktop s;
  auto w1 = s.wm->newWindow();
  auto w2 = s.wm->newWindow();
  auto c1 = make<CountingContent>();
  w1->contentInside(c1);
  auto app = make<ShownApplication>();
  w2->contentInside(app);
  auto inner = app->inner->newWindow();
  auto c2 = make<CountingContent>();
  inner->contentInside(c2);

  s.wm->closeAllWindows();
  EXPECT_EQ(c1->ends, 1);
  EXPECT_EQ(c2->ends, 1);
  EXPECT_FALSE(s.wm->ticking());
  EXPECT_FALSE(app->inner->ticking());
  EXPECT_EQ(s.wm->windows().size(), 2u) << "the windows stay";

  s.wm->destroy();
  EXPECT_TRUE(w1->disposed());
  EXPECT_TRUE(w2->disposed());
  EXPECT_EQ(s.wm->numChildren(), 0);
  EXPECT_FALSE(s.cursors.initialised()) << "the cursor manager is shut down";
  EXPECT_EQ(s.holder->numChildren(), 0) << "arrows and stack gone";
  EXPECT_TRUE(s.d.stage().pointerShown());
  s.wm = nullptr;
}
