/*
 * Checks the geometry that Graphics derives from recorded drawing calls: its bounding box, the
 * points that hit it, and the redraw flag that edits raise. Bounds cases run from a table, each on
 * a new Graphics, while hit cases probe points on both sides of an edge. The last test goes
 * through a Shape, whose position and scale apply on top of the drawing, and clears the static
 * redraw flag before the edits it watches.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

struct BoundsCase {
  const char* name;
  std::function<void(Graphics&)> draw;
  // nullopt means that nothing was drawn, so bounds() must be empty rather than a zero-sized
  // rectangle.
  std::optional<Rect> expected;
};

TEST(GraphicsBounds, IncludeHalfTheStrokeAndFollowTheRealGeometry) {
  const BoundsCase cases[] = {
      {"outlined rect",
       [](Graphics& g) {
         g.lineStyle(1, 0x000000);
         g.beginFill(0xffffff);
         g.drawRect(0, 0, 20, 35);
         g.endFill();
       },
       Rect{-0.5, -0.5, 21, 36}},
      {"filled rect",
       [](Graphics& g) {
         g.beginFill(0xff0000);
         g.drawRect(3, 4, 20, 35);
       },
       Rect{3, 4, 20, 35}},
      {"outlined circle",
       [](Graphics& g) {
         // Half the stroke is added to the radius: 50 - 10 - 1 = 39, and 2 * 11 = 22 across.
         g.lineStyle(2, 0);
         g.drawCircle(50, 50, 10);
       },
       Rect{39, 39, 22, 22}},
      {"quadratic curve peak",
       [](Graphics& g) {
         g.lineStyle(0, 0);
         g.moveTo(0, 0);
         // The control point at y 100 is not on the curve, which peaks at t = 0.5 with 2 * 0.5 *
         // 0.5 * 100 = 50.
         g.curveTo(50, 100, 100, 0);
       },
       Rect{0, 0, 100, 50}},
      {"line style set after the shape",
       [](Graphics& g) {
         g.beginFill(0);
         g.drawRect(0, 0, 10, 10);
         g.lineStyle(4, 0);
       },
       Rect{0, 0, 10, 10}},
      {"round rect and ellipse",
       [](Graphics& g) {
         g.beginFill(0);
         g.drawRoundRect(0, 0, 30, 20, 10);
         g.drawEllipse(10, 20, 40, 10);
       },
       Rect{0, 0, 50, 30}},
      {"thick segment among thin ones",
       [](Graphics& g) {
         g.lineStyle(2, 0);
         g.moveTo(0, 0);
         g.lineTo(10, 0);
         g.lineStyle(6, 0);
         // The first segment spans x -1..11 and y -1..1, this one x 7..13 and y -3..13, so the
         // union is 14 by 16.
         g.lineTo(10, 10);
       },
       Rect{-1, -3, 14, 16}},
      {"line style only",
       [](Graphics& g) {
         g.lineStyle(1, 0);
         g.moveTo(5, 5);
       },
       std::nullopt},
      {"lines without a style", [](Graphics& g) { g.lineTo(5, 5); }, std::nullopt},
      {"coordinates that are not numbers",
       [](Graphics& g) {
         g.beginFill(0);
         g.drawRect(0, 0, 10, 10);
         g.lineStyle(1, 0);
         // The segment must be dropped whole: neither the NaN nor half of the stroke may reach the
         // box.
         g.lineTo(std::nan(""), 5);
       },
       Rect{0, 0, 10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Graphics g;
    c.draw(g);
    auto b = g.bounds();
    // ASSERT leaves the test on a mismatch, so the code below can read c.expected whenever b has a
    // value.
    ASSERT_EQ(b.has_value(), c.expected.has_value());
    if (!b) continue;
    EXPECT_NEAR(b->x, c.expected->x, 1e-9);
    EXPECT_NEAR(b->y, c.expected->y, 1e-9);
    EXPECT_NEAR(b->width, c.expected->width, 1e-9);
    EXPECT_NEAR(b->height, c.expected->height, 1e-9);
  }
}

TEST(GraphicsHitTest, UsesTheDrawnGeometry) {
  Graphics circle;
  circle.beginFill(0x00ff00);
  circle.drawCircle(50, 50, 40);
  EXPECT_TRUE(circle.hitTest(50, 50));
  EXPECT_TRUE(circle.hitTest(50, 89));
  // (14, 14) is 36 * sqrt(2), about 50.9, from the centre, beyond the radius of 40.
  EXPECT_FALSE(circle.hitTest(14, 14)) << "inside the bounding box, outside the circle";
  EXPECT_FALSE(circle.hitTest(50, 91));

  Graphics line;
  line.lineStyle(4, 0);
  line.moveTo(0, 0);
  line.lineTo(100, 0);
  EXPECT_TRUE(line.hitTest(50, 1.5));
  EXPECT_FALSE(line.hitTest(50, 3));

  // Two rectangles in one fill leave a hole where they overlap; in two fills they do not.
  Graphics frame;
  frame.beginFill(0);
  frame.drawRect(0, 0, 100, 100);
  frame.drawRect(25, 25, 50, 50);
  EXPECT_TRUE(frame.hitTest(10, 10));
  EXPECT_FALSE(frame.hitTest(50, 50));
  Graphics stacked;
  stacked.beginFill(0);
  stacked.drawRect(0, 0, 100, 100);
  stacked.beginFill(0xffffff);
  stacked.drawRect(25, 25, 50, 50);
  EXPECT_TRUE(stacked.hitTest(50, 50));

  Graphics empty;
  EXPECT_FALSE(empty.hitTest(0, 0));
}

TEST(GraphicsChange, MarksTheScreenForRedrawAndShapesReportTheDrawing) {
  auto shape = make<Shape>();
  DisplayObject::clearRenderNeeded();
  shape->graphics().beginFill(0x123456);
  EXPECT_TRUE(DisplayObject::renderNeeded());
  shape->graphics().drawCircle(0, 0, 10);
  DisplayObject::clearRenderNeeded();
  shape->graphics().clear();
  EXPECT_TRUE(DisplayObject::renderNeeded());
  EXPECT_FALSE(shape->contentBounds());

  shape->graphics().beginFill(0);
  shape->graphics().drawCircle(0, 0, 10);
  shape->setX(100);
  shape->setScale(2);
  EXPECT_TRUE(shape->hitTestPoint(100, 0, true));
  // Undoing position and scale gives local (-9.5, -9.5), about 13.4 from the centre: inside the
  // box but outside the radius of 10.
  EXPECT_FALSE(shape->hitTestPoint(100 - 19, -19, true));
  EXPECT_DOUBLE_EQ(shape->width(), 40);
}

}  // namespace
}  // namespace platform
