// The scroll bars of a window as a person uses them: which bars show for a content size,
// the slider's share of the track, stepping and holding the arrows, paging with the track,
// dragging the slider, and what resizing a scrolled window does to the content.

#include <gtest/gtest.h>

#include "WindowTestUtil.h"
#include "window/HorizontalScrollSlider.h"
#include "window/ScrollBars.h"
#include "window/SliderBack.h"
#include "window/VerticalScrollSlider.h"
#include "window/Win.h"
#include "window/XPwinBtn.h"

using namespace window;
using platform::Ref;
using window_test::WindowStage;

namespace {

// An xp window at (100, 100) whose area before the bars is w × h, with a content block.
Ref<Win> windowWithArea(WindowStage& s, double w, double h, double contentW, double contentH) {
  auto win = s.add("xp", 100, 100, w + 8, h + 35);
  win->contentInside(window_test::block(contentW, contentH));
  s.frame();
  return win;
}

// The stage point at (x, y) of the scroll bars' own coordinates (the area's top-left).
platform::Point inBars(Win& win, double x, double y) {
  return win.scrollBars()->localToGlobal({x, y});
}

}  // namespace

TEST(ScrollBars, ShowOnlyWhenTheContentIsLarger) {
  struct Row {
    double areaW, areaH, contentW, contentH;
    bool vertical, horizontal;
    double visibleW, visibleH;
  };
  const Row rows[] = {
      // Too wide: the horizontal bar takes 16, which makes 300 too tall for 284.
      {400, 300, 500, 300, true, true, 384, 284},
      {400, 300, 390, 290, false, false, 400, 300},
      // Too tall; 368 does not fit beside the vertical bar's 17, so both show with
      // nothing to scroll across. One narrower, the vertical bar shows alone.
      {384, 300, 368, 600, true, true, 368, 284},
      {384, 300, 367, 600, true, false, 368, 300},
  };
  WindowStage s;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message()
                 << r.contentW << " x " << r.contentH << " in " << r.areaW << " x " << r.areaH);
    auto win = windowWithArea(s, r.areaW, r.areaH, r.contentW, r.contentH);
    ScrollBars& bars = *win->scrollBars();
    EXPECT_EQ(bars.verticalShown(), r.vertical);
    EXPECT_EQ(bars.verticalBars()->visible(), r.vertical);
    EXPECT_EQ(bars.horizontalShown(), r.horizontal);
    EXPECT_EQ(bars.horizontalBars()->visible(), r.horizontal);
    EXPECT_EQ(bars.corner()->visible(), r.vertical && r.horizontal);
    EXPECT_DOUBLE_EQ(win->contentMask()->width(), r.visibleW);
    EXPECT_DOUBLE_EQ(win->contentMask()->height(), r.visibleH);
    // Scrolled to the end on both axes: each axis moves by its overflow, or not at all.
    win->horizontalScrollTo(1);
    win->verticalScrollTo(1);
    EXPECT_DOUBLE_EQ(win->contentX(), -std::max(0.0, r.contentW - r.visibleW));
    EXPECT_DOUBLE_EQ(win->contentY(), -std::max(0.0, r.contentH - r.visibleH));
    win->destroy();
  }
}

TEST(ScrollBars, SliderShowsTheVisibleShare) {
  WindowStage s;
  // 400 × 300 area, vertical bar alone: the track runs from 17 to 300 − 17, 266 long.
  auto win = windowWithArea(s, 400, 300, 300, 600);
  ScrollBars& bars = *win->scrollBars();
  auto* slider = bars.verticalSlider();
  EXPECT_DOUBLE_EQ(bars.verticalTrackLength(), 266);
  EXPECT_NEAR(slider->size(), 133, 0.01);
  win->verticalScrollTo(0.5);
  EXPECT_NEAR(slider->y(), 17 + 0.5 * (266 - 133), 0.01);
  EXPECT_DOUBLE_EQ(win->contentY(), -150);
  // The zone above the slider reaches down to it; the one below spans the track.
  EXPECT_NEAR(bars.sliderBackTop()->height(), slider->y() - 17, 0.01);
  EXPECT_NEAR(bars.sliderBackBottom()->height(), 266, 0.01);

  // A hundred times taller than the area: the shortest slider.
  win->setContentH(30000);
  EXPECT_NEAR(slider->size(), 10, 0.01);
}

TEST(ScrollBars, ArrowStepsOnceAndRepeatsWhileHeld) {
  WindowStage s;
  auto win = windowWithArea(s, 400, 300, 300, 3000);
  // The down arrow: the bottom 17 of the vertical bar.
  const auto down = inBars(*win, 392, 291);
  s.driver.press(down.x, down.y);
  s.driver.advance(200);
  s.driver.release();
  EXPECT_EQ(win->contentY(), -30);
  EXPECT_FALSE(win->scrollBars()->holding());

  // Held one second: one step at once, one at 500 ms, then one every 50 ms.
  win->verticalScrollTo(0);
  s.driver.press(down.x, down.y);
  s.driver.advance(1000);
  const int steps = static_cast<int>(-win->contentY() / 30);
  EXPECT_GE(steps, 11);
  EXPECT_LE(steps, 13);
  // Off the arrow the repetition pauses; back on it resumes.
  s.driver.move(300, 250);
  s.driver.advance(300);
  EXPECT_EQ(win->contentY(), -30 * steps);
  s.driver.move(down.x, down.y);
  s.driver.advance(100);
  EXPECT_LT(win->contentY(), -30 * steps);
  s.driver.release();
  const double afterRelease = win->contentY();
  s.driver.advance(500);
  EXPECT_EQ(win->contentY(), afterRelease);
  EXPECT_NEAR(win->scrollBars()->vScrollingPercentage, -afterRelease / 2700, 1e-9);

  // The up arrow stops at the top.
  const auto up = inBars(*win, 392, 8);
  s.driver.press(up.x, up.y);
  s.driver.advance(3000);
  s.driver.release();
  EXPECT_EQ(win->contentY(), 0);
}

TEST(ScrollBars, TrackZonesPageByTheVisibleHeight) {
  WindowStage s;
  auto win = windowWithArea(s, 400, 300, 300, 3000);
  ScrollBars& bars = *win->scrollBars();
  // Held low on the track, below the slider: pages down to the very end.
  const auto low = inBars(*win, 392, 270);
  s.driver.press(low.x, low.y);
  EXPECT_EQ(bars.sliderBackBottom()->look(), SliderBack::kPressed);
  EXPECT_EQ(win->contentY(), -300);
  s.driver.advance(2000);
  s.driver.release();
  EXPECT_EQ(bars.sliderBackBottom()->look(), SliderBack::kNormal);
  EXPECT_EQ(win->contentY(), -2700);
  EXPECT_DOUBLE_EQ(bars.vScrollingPercentage, 1);

  // Held high on the track: pages up until the slider comes to the pointer, then stops.
  const auto high = inBars(*win, 392, 100);
  s.driver.press(high.x, high.y);
  s.driver.advance(2000);
  s.driver.release();
  auto* slider = bars.verticalSlider();
  EXPECT_EQ(win->contentY(), -900);
  EXPECT_LE(slider->y(), 100);
  EXPECT_GT(slider->y() + slider->size(), 100);

  // Sideways the same with the visible width.
  auto wide = windowWithArea(s, 400, 300, 1300, 200);
  const auto right = inBars(*wide, 300, 292);
  s.driver.press(right.x, right.y);
  s.driver.advance(2000);
  s.driver.release();
  EXPECT_EQ(wide->contentX(), -900);
}

TEST(ScrollBars, DraggingTheSliderScrollsTheContent) {
  WindowStage s;
  auto win = windowWithArea(s, 400, 300, 300, 900);
  ScrollBars& bars = *win->scrollBars();
  auto* slider = bars.verticalSlider();
  const double travel = 266 - slider->size();
  const auto grip = inBars(*win, 392, 17 + 20);
  s.moveTo(grip.x, grip.y);
  EXPECT_EQ(slider->look(), ScrollSlider::kOver);
  s.driver.press(grip.x, grip.y);
  EXPECT_TRUE(win->draggingSlider(true));
  EXPECT_EQ(slider->look(), ScrollSlider::kPressed);
  s.moveTo(grip.x, grip.y + 50);
  EXPECT_NEAR(bars.vScrollingPercentage, 50 / travel, 1e-6);
  EXPECT_NEAR(win->contentY(), -600 * 50 / travel, 1e-6);
  // Far off the bar the drag goes on and the slider keeps its pressed look.
  s.moveTo(900, grip.y + 1000);
  EXPECT_DOUBLE_EQ(bars.vScrollingPercentage, 1);
  EXPECT_DOUBLE_EQ(win->contentY(), -600);
  EXPECT_EQ(slider->look(), ScrollSlider::kPressed);
  s.driver.release();
  EXPECT_FALSE(win->draggingSlider(true));
  EXPECT_FALSE(slider->drag);
  EXPECT_EQ(slider->look(), ScrollSlider::kNormal);
  s.moveTo(grip.x, grip.y);
  EXPECT_DOUBLE_EQ(win->contentY(), -600);
}

TEST(ScrollBars, ResizingAScrolledWindowKeepsTheContentInPlace) {
  WindowStage s;
  auto win = windowWithArea(s, 400, 300, 300, 1000);
  win->verticalScrollTo(1);
  EXPECT_EQ(win->contentY(), -700);
  // Enlarged: the end stays at the area's end, so the content comes 50 back.
  win->setWindowHeight(win->windowHeight() + 50);
  EXPECT_EQ(win->contentY(), -650);
  EXPECT_DOUBLE_EQ(win->scrollBars()->vScrollingPercentage, 1);
  // Shrunk: the content stays where it is and the slider moves instead.
  win->setWindowHeight(win->windowHeight() - 50);
  EXPECT_EQ(win->contentY(), -650);
  EXPECT_NEAR(win->scrollBars()->vScrollingPercentage, 650.0 / 700, 1e-9);
}
