// The scroll container as a finger and a mouse work it: dragging, swiping (the throw that
// follows) and the wheel, with the clamping at both ends, and the text-field mode.

#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "ui/ListBox.h"
#include "ui/ScrollContainer.h"
#include "platform/core/Ref.h"

using controls_test::ControlsStage;
using platform::make;
using platform::Ref;

namespace {

// A viewport 300 × 300 at (100, 100) over a block of content of the given height.
Ref<ui::ScrollContainer> viewport(ControlsStage& s, double contentHeight,
                                  Ref<ui::ScrollContainer> c = make<ui::ScrollContainer>()) {
  auto block = Utils::fill("336699");
  block->setWidth(300);
  block->setHeight(contentHeight);
  c->mcContent()->addChild(block);
  c->setWidth(300);
  c->setHeight(300);
  c->setPosition(100, 100);
  s.stage().addChild(c);
  return c;
}

// A list box 300 × 300 at (100, 100) with rows until they are taller than it.
Ref<ui::ListBox> listBox(ControlsStage& s) {
  auto lb = make<ui::ListBox>();
  lb->setWidth(300);
  lb->setHeight(300);
  lb->setPosition(100, 100);
  for (int i = 0; lb->mcContent()->height() < 500; ++i) lb->addRecord("Row " + std::to_string(i));
  s.stage().addChild(lb);
  return lb;
}

// Drags from (250, y0) up by `by` pixels in one step, then holds still for a while before
// releasing, so that nothing is thrown.
void slowDrag(ControlsStage& s, double y0, double by) {
  s.driver.press(250, y0);
  s.frames(1);
  s.driver.move(250, y0 - by);
  s.frames(12);
  s.driver.release();
}

// Flicks up: the pointer moves 90 pixels a frame for three frames and lets go.
void swipe(ControlsStage& s, double y0) {
  s.driver.press(250, y0);
  for (int i = 1; i <= 3; ++i) {
    s.frames(1);
    s.driver.move(250, y0 - 90 * i);
  }
  s.frames(1);
  s.driver.release();
}

}  // namespace

// Dragging stops 40 pixels past the content's end (the bottom margin) in a plain container
// and right at it in a list box; a swipe comes to rest right at the end in both. Content
// smaller than the viewport never moves.
TEST(ScrollContainer, DragAndSwipeStopAtTheContentsEnd) {
  struct Case {
    const char* name;
    bool list;
    double contentHeight;        // for the plain container
    double dragStop, swipeStop;  // NaN: 300 − the list box's content height
  };
  const double rows = std::nan("");
  const Case cases[] = {
      {"plain 500 in 300", false, 500, -240, -200},
      {"plain 200 in 300", false, 200, 0, 0},
      {"list box", true, 0, rows, rows},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ControlsStage s;
    Ref<ui::ScrollContainer> sc =
        c.list ? Ref<ui::ScrollContainer>(listBox(s)) : viewport(s, c.contentHeight);
    const double end = 300 - sc->mcContent()->height();
    const double dragStop = std::isnan(c.dragStop) ? end : c.dragStop;
    const double swipeStop = std::isnan(c.swipeStop) ? end : c.swipeStop;

    slowDrag(s, 380, 350);
    EXPECT_DOUBLE_EQ(sc->mcContent()->y(), dragStop);
    EXPECT_FALSE(sc->throwing());
    s.driver.advance(1100);
    EXPECT_DOUBLE_EQ(sc->mcContent()->y(), dragStop) << "a slow drag throws nothing";

    sc->reset();
    swipe(s, 380);
    s.driver.advance(1000);
    EXPECT_DOUBLE_EQ(sc->mcContent()->y(), swipeStop);
    EXPECT_FALSE(sc->throwing());
    EXPECT_DOUBLE_EQ(sc->mcContent()->x(), 0) << "only the vertical axis scrolls";
    sc->destroy();
  }
}

// A release throws only when the pointer moved more than 15 pixels over the last frames:
// 16 pixels throw 2.5 × 16 = 40 further, over one second. Pressing and releasing within
// one frame moves nothing at all, however far the pointer went.
TEST(ScrollContainer, ThrowThreshold) {
  struct Case {
    double move;
    bool framesBetween;
    double atRelease, atRest;
  } cases[] = {{15, true, -15, -15}, {16, true, -16, -56}, {100, false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.move);
    ControlsStage s;
    auto sc = viewport(s, 2000);
    s.driver.press(250, 300);
    if (c.framesBetween) s.frames(1);
    s.driver.move(250, 300 - c.move);
    if (c.framesBetween) s.frames(1);
    s.driver.release();
    EXPECT_DOUBLE_EQ(sc->mcContent()->y(), c.atRelease);
    s.driver.advance(500);
    if (c.atRest != c.atRelease) {
      EXPECT_TRUE(sc->throwing());
      EXPECT_LT(sc->mcContent()->y(), c.atRelease);
      EXPECT_GT(sc->mcContent()->y(), c.atRest);
    }
    s.driver.advance(500);
    EXPECT_DOUBLE_EQ(sc->mcContent()->y(), c.atRest);
    sc->destroy();
  }
}

// A press while the content is still flying stops it where it is; destroying the container
// in mid-throw ends the throw for good.
TEST(ScrollContainer, APressCatchesTheThrowAndDestroyEndsIt) {
  ControlsStage s;
  auto sc = viewport(s, 3000);
  swipe(s, 380);
  s.driver.advance(300);
  ASSERT_TRUE(sc->throwing());
  const double caught = sc->mcContent()->y();
  s.driver.press(250, 200);
  EXPECT_FALSE(sc->throwing());
  s.frames(30);
  s.driver.release();
  EXPECT_DOUBLE_EQ(sc->mcContent()->y(), caught);

  swipe(s, 380);
  s.driver.advance(200);
  ASSERT_TRUE(sc->throwing());
  sc->destroy();
  const double at = sc->mcContent()->y();
  s.driver.advance(1000);
  EXPECT_DOUBLE_EQ(sc->mcContent()->y(), at);
  EXPECT_EQ(sc->parent(), nullptr);
}

// Each wheel step moves the content scrollWheelSpeed pixels, positive deltas downwards,
// clamped at the top and at the end (with the bottom margin). Turning the mouse off stops
// dragging but not the wheel.
TEST(ScrollContainer, WheelStepsAndMouseOff) {
  ControlsStage s;
  auto sc = viewport(s, 500);
  sc->scrollTo(0, -100);
  ASSERT_DOUBLE_EQ(sc->mcContent()->y(), -100);
  s.driver.wheel(250, 250, 3);
  EXPECT_DOUBLE_EQ(sc->mcContent()->y(), -70);
  s.driver.wheel(250, 250, 3);
  s.driver.wheel(250, 250, 3);
  s.driver.wheel(250, 250, 3);
  EXPECT_DOUBLE_EQ(sc->mcContent()->y(), 0) << "clamped at the top";
  s.driver.wheel(250, 250, -100);
  EXPECT_DOUBLE_EQ(sc->mcContent()->y(), -240) << "clamped at the end";

  sc->setUseMouse(false);
  sc->setUseMouse(true);  // does not bring dragging back
  slowDrag(s, 200, -100);
  EXPECT_DOUBLE_EQ(sc->mcContent()->y(), -240);
  EXPECT_FALSE(sc->dragging());
  s.driver.wheel(250, 250, 2);
  EXPECT_DOUBLE_EQ(sc->mcContent()->y(), -220);
  sc->destroy();
}

// The text mode: the field is the viewport width less the padding on both sides, long
// text shows only inside the viewport and scrolls; the viewport keeps its size in whole
// pixels.
TEST(ScrollContainer, TextFieldModeIsClippedToTheViewport) {
  ControlsStage s;
  auto& d = s.driver;
  auto sc = make<ui::ScrollContainer>("ffffff", 1);
  sc->setPadding(10);
  sc->setMultiline(true);
  sc->setWordwrap(true);
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Line of words number " + std::to_string(i) + ". ";
  sc->setText(text);
  sc->setFontColor("cc0000");
  sc->setWidth(300.6);
  sc->setHeight(200);
  EXPECT_EQ(sc->width(), 300) << "the fraction is dropped";
  ASSERT_NE(sc->mcTextField(), nullptr);
  EXPECT_DOUBLE_EQ(sc->mcTextField()->width(), 301 - 20)
      << "the mask's rounded width less the padding";
  EXPECT_GT(sc->mcTextField()->height(), 400);
  sc->setPosition(100, 100);
  d.stage().addChild(sc);

  // Nothing of the text shows below the viewport.
  auto reddish = [](std::uint32_t c) { return (c >> 16) > 0x90 && ((c >> 8) & 0xff) < 0x60; };
  bool textInside = false, anythingBelow = false;
  for (int x = 100; x < 400; ++x) {
    for (int y = 100; y < 300; y += 2) textInside |= reddish(d.rgb(x, y));
    for (int y = 302; y < 500; y += 2) anythingBelow |= d.rgb(x, y) != 0xffffff;
  }
  EXPECT_TRUE(textInside);
  EXPECT_FALSE(anythingBelow);

  d.wheel(200, 200, -10);
  EXPECT_DOUBLE_EQ(sc->mcContent()->y(), -100);
  sc->destroy();
}

// Content that starts below the viewport's top (the text field inset by the padding, the
// settings rows by their margin) is still reachable to its last line: a swipe to the end
// rests with the field's bottom on the viewport's bottom, a drag 40 pixels above it.
TEST(ScrollContainer, InsetContentEndsAtTheViewportsBottom) {
  ControlsStage s;
  auto sc = make<ui::ScrollContainer>("ffffff", 1);
  sc->setPadding(10);
  sc->setMultiline(true);
  sc->setWordwrap(true);
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Line of words number " + std::to_string(i) + ". ";
  sc->setText(text);
  sc->setWidth(300);
  sc->setHeight(300);
  sc->setPosition(100, 100);
  s.stage().addChild(sc);
  auto fieldBottom = [&] { return sc->mcTextField()->getBounds(&s.stage()).bottom(); };
  ASSERT_GT(fieldBottom(), 700);

  for (int i = 0; i < 4; ++i) {
    swipe(s, 380);
    s.driver.advance(1000);
  }
  EXPECT_NEAR(fieldBottom(), 400, 1e-9) << "the last line is not under the lower edge";

  sc->reset();
  for (int i = 0; i < 4; ++i) slowDrag(s, 380, 350);
  EXPECT_NEAR(fieldBottom(), 400 - 40, 1e-9);
  sc->destroy();
}
