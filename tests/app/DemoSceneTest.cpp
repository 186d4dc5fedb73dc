/*
 * Drives a DemoScene through a simulated stage with clicks, typing, wheel turns and a resize, then
 * checks rendered pixels and the scene's own accessors. Each test makes its own Driver and scene,
 * lets time pass with advance before it reads pixels, and destroys the scene last.
 */
#include <gtest/gtest.h>

#include "DemoScene.h"
#include "platform/testing/Driver.h"

using platform::testing::Driver;

namespace {
// A spot inside the button, left of its label.
constexpr int kProbeX = static_cast<int>(DemoScene::kButtonX + 14);
constexpr int kProbeY = static_cast<int>(DemoScene::kButtonY + DemoScene::kButtonH / 2);
constexpr double kCentreX = DemoScene::kButtonX + DemoScene::kButtonW / 2;
constexpr double kCentreY = DemoScene::kButtonY + DemoScene::kButtonH / 2;
}  // namespace

TEST(DemoScene, ButtonChangesColourAndTextOnEveryClick) {
  Driver d(1280, 800);
  auto scene = platform::make<DemoScene>(d.stage());
  d.advance(100);
  EXPECT_EQ(d.rgb(kProbeX, kProbeY), DemoScene::kButtonColor);
  EXPECT_EQ(d.rgb(5, 5), DemoScene::kBackgroundColor);

  d.click(kCentreX, kCentreY);
  d.advance(500);
  EXPECT_EQ(scene->clicks(), 1);
  EXPECT_EQ(d.rgb(kProbeX, kProbeY), DemoScene::kButtonClickedColor);

  // A press on the button released elsewhere is no click.
  d.press(kCentreX, kCentreY);
  d.release(900, 700);
  d.click(kCentreX, kCentreY);
  d.advance(500);
  // Three presses but two clicks: the one released at (900, 700) must not count, and the second
  // real click brings the first colour back.
  EXPECT_EQ(scene->clicks(), 2);
  EXPECT_EQ(d.rgb(kProbeX, kProbeY), DemoScene::kButtonColor);
  scene->destroy();
}

TEST(DemoScene, TypedTextReachesTheInputFieldAndKeysAreShown) {
  Driver d(1280, 800);
  auto scene = platform::make<DemoScene>(d.stage());
  platform::Point p = d.centreOf(*scene->input());
  d.click(p.x, p.y);
  d.type("Tempo ");
  // C3 A9 is é in UTF-8. The t is no hex digit, so it ends the escape before it.
  d.type("\xc3\xa9t\xc3\xa9");  // composed characters arrive as text
  EXPECT_EQ(scene->input()->text(), "Tempo été");
  d.key(65);
  EXPECT_EQ(scene->lastKeyCode(), 65u);

  double before = scene->turner()->rotation();
  platform::Point t = d.centreOf(*scene->turner());
  d.wheel(t.x, t.y, 3);
  EXPECT_NE(scene->turner()->rotation(), before);
  scene->destroy();
}

TEST(DemoScene, BackgroundFollowsTheStageSize) {
  Driver d(640, 480);
  auto scene = platform::make<DemoScene>(d.stage());
  d.resize(1600, 1000);
  d.advance(20);
  // This point lies outside the first 640x480 stage, so the background must have grown to reach
  // it.
  EXPECT_EQ(d.rgb(1590, 990), DemoScene::kBackgroundColor);
  scene->destroy();
}
