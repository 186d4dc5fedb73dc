#include <gtest/gtest.h>

#include "platform/controls/ScrollPane.h"
#include "platform/testing/Driver.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace {
constexpr std::uint32_t kRed = 0xff0000, kBlue = 0x0000ff, kWhite = 0xffffff;

// A 200 × 150 pane at (20, 20) over 400 × 600 of content: red for its top 100 rows, blue
// below. Inside the one-pixel frame and the two bars the view is 183 × 133.
struct PaneFixture {
  platform::testing::Driver driver{400, 300};
  Ref<ScrollPane> pane = make<ScrollPane>();
  Ref<Container> content = make<Container>();
  int scrolls = 0;
  Subscription counting = pane->on(ScrollPane::SCROLL, [this](Event&) { ++scrolls; });

  explicit PaneFixture(double contentW = 400, double contentH = 600) {
    draw(contentW, contentH);
    pane->setPosition(20, 20);
    pane->setSize(200, 150);
    pane->setSource(content);
    driver.stage().addChild(pane);
  }
  void draw(double w, double h) {
    Graphics& g = content->graphics();
    g.clear();
    g.beginFill(kRed);
    g.drawRect(0, 0, w, std::min(h, 100.0));
    g.endFill();
    if (h > 100) {
      g.beginFill(kBlue);
      g.drawRect(0, 100, w, h - 100);
      g.endFill();
    }
  }
  // The vertical bar's thumb in stage coordinates.
  Rect thumb() {
    ScrollBarView* bar = pane->verticalScrollBar();
    Rect r = bar->thumbRect();
    Point p = bar->localToGlobal({r.x, r.y});
    return {p.x, p.y, r.width, r.height};
  }
};
}  // namespace

TEST(ScrollPane, WheelScrollsByLinesAndClamps) {
  PaneFixture f;
  EXPECT_EQ(f.pane->maxVerticalScrollPosition(), 600 - 133);
  EXPECT_EQ(f.pane->maxHorizontalScrollPosition(), 400 - 183);
  EXPECT_EQ(f.driver.rgb(100, 21 + 90), kRed);

  f.driver.wheel(100, 80, -1);  // one notch toward the user: down a line
  EXPECT_EQ(f.pane->verticalScrollPosition(), ScrollPane::kDefaultLineScrollSize);
  EXPECT_EQ(f.driver.rgb(100, 21 + 90), kBlue);  // content row 110 is there now
  EXPECT_EQ(f.scrolls, 1);

  f.driver.wheel(100, 80, -100);
  EXPECT_EQ(f.pane->verticalScrollPosition(), 467);
  f.driver.wheel(100, 80, 100);
  EXPECT_EQ(f.pane->verticalScrollPosition(), 0);
  EXPECT_EQ(f.driver.rgb(100, 21 + 90), kRed);
  EXPECT_EQ(f.scrolls, 3);
  f.driver.wheel(100, 80, 1);  // already at the top
  EXPECT_EQ(f.scrolls, 3);

  // Code is clamped too, and raises nothing.
  f.pane->setVerticalScrollPosition(1e9);
  EXPECT_EQ(f.pane->verticalScrollPosition(), 467);
  f.pane->setHorizontalScrollPosition(-5);
  EXPECT_EQ(f.pane->horizontalScrollPosition(), 0);
  EXPECT_EQ(f.scrolls, 3);
}

TEST(ScrollPane, DraggingTheThumbScrollsInProportion) {
  PaneFixture f;
  Rect t = f.thumb();
  ASSERT_GT(t.height, 0);
  EXPECT_NEAR(t.height, 103.0 * 133 / 600, 1);  // the visible share of the track
  // Track: the bar's length minus the two 15-pixel arrows.
  double room = (133 - 2 * ScrollBarView::kThickness) - t.height;
  double cx = t.x + t.width / 2, cy = t.y + t.height / 2;
  f.driver.press(cx, cy);
  f.driver.move(cx + 30, cy + 40);  // sideways movement does not matter
  EXPECT_NEAR(f.pane->verticalScrollPosition(), 40 / room * 467, 1e-6);
  EXPECT_EQ(f.pane->horizontalScrollPosition(), 0);
  EXPECT_NEAR(f.thumb().y, t.y + 40, 1);  // the thumb stays under the pointer
  f.driver.move(cx, cy + 500);
  EXPECT_EQ(f.pane->verticalScrollPosition(), 467);
  f.driver.move(cx, cy - 500);
  EXPECT_EQ(f.pane->verticalScrollPosition(), 0);
  f.driver.move(cx, cy + 20);
  f.driver.release();
  double after = f.pane->verticalScrollPosition();
  EXPECT_NEAR(after, 20 / room * 467, 1e-6);
  f.driver.move(cx, cy + 80);  // released: moving no longer drags
  EXPECT_EQ(f.pane->verticalScrollPosition(), after);
  EXPECT_GE(f.scrolls, 4);
}

TEST(ScrollPane, ArrowsScrollALineAndTheTrackAPage) {
  PaneFixture f;
  // Vertical bar: x 204..219, y 21..154; its lower arrow is the last 15 pixels.
  f.driver.click(211, 147);
  EXPECT_EQ(f.pane->verticalScrollPosition(), 20);
  f.driver.click(211, 130);  // the track below the thumb
  EXPECT_EQ(f.pane->verticalScrollPosition(), 20 + 133);
  f.driver.click(211, 30);  // the upper arrow
  EXPECT_EQ(f.pane->verticalScrollPosition(), 133);
  // Horizontal bar: y 154..169; its right arrow ends where the vertical bar starts.
  f.driver.click(197, 161);
  EXPECT_EQ(f.pane->horizontalScrollPosition(), 20);
  EXPECT_EQ(f.scrolls, 4);
}

TEST(ScrollPane, ContentIsClippedToTheView) {
  PaneFixture f;
  EXPECT_EQ(f.driver.rgb(100, 60), kRed);
  EXPECT_EQ(f.driver.rgb(300, 60), kWhite);   // content x 280, right of the pane
  EXPECT_EQ(f.driver.rgb(100, 250), kWhite);  // content y 230, below it
  EXPECT_EQ(f.driver.stage().hitTarget(300, 60), nullptr);
  // The pane measures as its own size, not its content's.
  EXPECT_EQ(f.pane->width(), 200);
  EXPECT_EQ(f.pane->height(), 150);
  // Scrolled to the far corner, the content's end meets the view's.
  f.pane->setVerticalScrollPosition(1e9);
  f.pane->setHorizontalScrollPosition(1e9);
  EXPECT_EQ(f.driver.rgb(21 + 182, 21 + 132), kBlue);
  EXPECT_NE(f.driver.rgb(21 + 183, 21 + 132), kBlue);
}

TEST(ScrollPane, BarsAppearOnlyWhenTheContentNeedsThem) {
  PaneFixture f(100, 100);
  EXPECT_EQ(f.pane->maxVerticalScrollPosition(), 0);
  EXPECT_EQ(f.pane->maxHorizontalScrollPosition(), 0);
  EXPECT_EQ(f.driver.rgb(211, 100), kWhite);  // no bar where it would be
  int outerWheels = 0;
  auto outer = f.driver.stage().on(MouseEvent::MOUSE_WHEEL, [&](Event&) { ++outerWheels; });
  f.driver.wheel(60, 60, -3);
  EXPECT_EQ(f.scrolls, 0);
  EXPECT_EQ(outerWheels, 1);  // a pane with nothing to scroll passes the wheel on

  f.draw(100, 400);
  f.pane->update();
  EXPECT_EQ(f.pane->maxVerticalScrollPosition(), 400 - 148);  // no horizontal bar
  EXPECT_EQ(f.pane->maxHorizontalScrollPosition(), 0);
  EXPECT_NE(f.driver.rgb(211, 100), kWhite);
  f.driver.wheel(60, 60, -3);
  EXPECT_EQ(f.pane->verticalScrollPosition(), 60);
  EXPECT_EQ(outerWheels, 1);

  // Shrinking the content pulls the position back into range.
  f.draw(100, 200);
  f.pane->update();
  EXPECT_EQ(f.pane->verticalScrollPosition(), 200 - 148);
}

TEST(ScrollPane, ContentCanBeDraggedWhenAllowed) {
  PaneFixture f;
  f.driver.press(100, 100);
  f.driver.move(80, 50);
  f.driver.release();
  EXPECT_EQ(f.pane->verticalScrollPosition(), 0);

  f.pane->setScrollDrag(true);
  f.driver.press(100, 100);
  f.driver.move(80, 50);
  f.driver.release();
  EXPECT_EQ(f.pane->verticalScrollPosition(), 50);
  EXPECT_EQ(f.pane->horizontalScrollPosition(), 20);
  f.driver.move(10, 10);
  EXPECT_EQ(f.pane->verticalScrollPosition(), 50);
}

TEST(ScrollPane, EndingWhileTheThumbIsDraggedLeavesNoListener) {
  PaneFixture f;
  Rect t = f.thumb();
  f.driver.press(t.x + t.width / 2, t.y + t.height / 2);
  f.pane->dispose();
  f.counting.reset();
  f.pane = nullptr;
  f.driver.move(100, 200);
  f.driver.release();
  // The content outlives the pane that showed it.
  EXPECT_EQ(f.content->parent(), nullptr);
  EXPECT_EQ(f.content->refCount(), 1);
}
