/*
 * Asks the stage which object lies under a point and checks the answer against transforms, masks,
 * visibility and the mouse flags. Scenes are built from containers that carry their own drawing,
 * added to the stage of a test Driver, and then probed with hitTarget. The last test needs no
 * stage, since it reads and sets only the size of a single container.
 */
#include <gtest/gtest.h>

#include "platform/display/Container.h"
#include "platform/display/Shape.h"
#include "platform/testing/Driver.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace {
// The rectangle is drawn into the container itself, not into a child Shape, so the returned object
// can be the hit target.
Ref<Container> box(double w, double h, std::uint32_t colour = 0x3366cc) {
  auto c = make<Container>();
  c->graphics().beginFill(colour);
  c->graphics().drawRect(0, 0, w, h);
  c->graphics().endFill();
  return c;
}
}  // namespace

TEST(HitTest, FollowsRotatedAndScaledContainers) {
  platform::testing::Driver driver(400, 400);
  auto outer = make<Container>();
  outer->setPosition(200, 100);
  outer->setRotation(90);  // clockwise: local +x points down the stage
  outer->setScale(2);
  auto target = box(50, 10);
  outer->addChild(target);
  driver.stage().addChild(outer);
  // Local (0..50, 0..10) × 2, rotated 90° clockwise → stage x 180..200, y 100..200.
  EXPECT_EQ(driver.stage().hitTarget(190, 150), target.get());
  // The target ends at x 200 and y 200, so this point misses to the right and the next one below.
  EXPECT_EQ(driver.stage().hitTarget(210, 150), nullptr);
  EXPECT_EQ(driver.stage().hitTarget(190, 205), nullptr);
  // The quarter turn swaps the sides: 50 by 10, doubled, becomes 20 wide and 100 high.
  Rect b = target->getBounds(&driver.stage());
  EXPECT_NEAR(b.x, 180, 1e-9);
  EXPECT_NEAR(b.y, 100, 1e-9);
  EXPECT_NEAR(b.width, 20, 1e-9);
  EXPECT_NEAR(b.height, 100, 1e-9);
}

TEST(HitTest, CircleCornerMissesAndMasksClip) {
  platform::testing::Driver driver(400, 400);
  auto round = make<Container>();
  round->graphics().beginFill(0xff0000);
  round->graphics().drawCircle(50, 50, 50);
  driver.stage().addChild(round);
  EXPECT_EQ(driver.stage().hitTarget(50, 50), round.get());
  EXPECT_EQ(driver.stage().hitTarget(5, 5), nullptr);  // inside the box, outside the circle

  auto wide = box(300, 50);
  wide->setPosition(0, 200);
  auto m = make<Shape>();
  m->graphics().beginFill(0);
  m->graphics().drawRect(0, 200, 100, 50);
  driver.stage().addChild(m);
  driver.stage().addChild(wide);
  wide->setMask(m);
  EXPECT_EQ(driver.stage().hitTarget(50, 220), wide.get());
  // wide reaches x 300, but its mask ends at x 100, so the point falls through to nothing.
  EXPECT_EQ(driver.stage().hitTarget(200, 220), nullptr);
}

TEST(HitTest, InvisibleDisabledAndMouseChildrenRules) {
  platform::testing::Driver driver(200, 200);
  auto below = box(100, 100);
  auto parent = make<Container>();
  auto child = box(100, 100);
  parent->addChild(child);
  driver.stage().addChild(below);
  driver.stage().addChild(parent);
  EXPECT_EQ(driver.stage().hitTarget(10, 10), child.get());
  parent->setMouseChildren(false);
  EXPECT_EQ(driver.stage().hitTarget(10, 10), parent.get());
  parent->setMouseChildren(true);
  child->setMouseEnabled(false);
  // parent has no drawing of its own, so with the child disabled the hit goes to the box behind,
  // not to parent.
  EXPECT_EQ(driver.stage().hitTarget(10, 10), below.get());
  child->setMouseEnabled(true);
  parent->setVisible(false);
  EXPECT_EQ(driver.stage().hitTarget(10, 10), below.get());
  // A shape is never a target itself: its container is.
  auto holder = make<Container>();
  auto s = make<Shape>();
  s->graphics().beginFill(0);
  s->graphics().drawRect(0, 0, 20, 20);
  holder->addChild(s);
  holder->setPosition(150, 150);
  driver.stage().addChild(holder);
  EXPECT_EQ(driver.stage().hitTarget(160, 160), holder.get());
}

TEST(Bounds, StrokeAddsHalfItsThicknessAndWidthScales) {
  auto c = make<Container>();
  c->graphics().lineStyle(1, 0);
  c->graphics().beginFill(0xffffff);
  c->graphics().drawRect(0, 0, 20, 35);
  EXPECT_DOUBLE_EQ(c->width(), 21);
  EXPECT_DOUBLE_EQ(c->height(), 36);
  // The setter works through the scale: 42 / 21 = 2 on x, leaving the height alone.
  c->setWidth(42);
  EXPECT_DOUBLE_EQ(c->scaleX(), 2);
  EXPECT_DOUBLE_EQ(c->width(), 42);
  EXPECT_DOUBLE_EQ(c->height(), 36);
}
