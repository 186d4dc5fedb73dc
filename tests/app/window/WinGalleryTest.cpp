// The window skins as a person sees them: an active and an inactive "xp" window with
// content too large for them (both scroll bars), and a "win98" window, on a 1280 × 800
// desktop, written to $KV_WINDOWS_PNG (or the test temp folder) for looking at. The checks
// make sure the states and skins really differ where they should.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "WindowTestUtil.h"
#include "platform/display/Shape.h"
#include "window/ScrollBars.h"
#include "window/Win.h"

using namespace window;
using platform::make;
using platform::Ref;
using window_test::WindowStage;

namespace {

// A sheet of ruled squares, so the scrolled-away parts show.
Ref<KVClip> sheet(double w, double h) {
  auto clip = make<KVClip>();
  auto shape = make<platform::Shape>();
  auto& g = shape->graphics();
  g.beginFill(0xfbfcfd);
  g.drawRect(0, 0, w, h);
  g.endFill();
  for (double y = 0; y < h; y += 40)
    for (double x = (static_cast<int>(y / 40) % 2) * 40; x < w; x += 80) {
      g.beginFill(0xd7e6f5);
      g.drawRect(x, y, 40, 40);
      g.endFill();
    }
  clip->addChild(shape);
  return clip;
}

}  // namespace

TEST(WinGallery, SkinsAndStatesOnADesktop) {
  WindowStage s(1280, 800);
  auto desktop = Utils::fill("5b6b7c");
  desktop->setWidth(1280);
  desktop->setHeight(800);
  s.driver.stage().addChild(desktop);

  auto active = s.add("xp", 60, 50, 540, 400);
  active->setTitle("Active window");
  active->contentInside(sheet(900, 700));
  active->verticalScrollTo(0.3);
  auto inactive = s.add("xp", 660, 50, 540, 400);
  inactive->setTitle("Inactive window");
  inactive->contentInside(sheet(900, 700));
  inactive->setActive(false);
  auto classic = s.add("win98", 360, 480, 520, 280);
  classic->setTitle("Classic window");
  classic->setBackgroundColor("ece9d8");
  classic->contentInside(sheet(320, 160));
  s.frame();

  const char* env = std::getenv("KV_WINDOWS_PNG");
  const std::string path = env ? env : ::testing::TempDir() + "/windows.png";
  ASSERT_TRUE(s.driver.writePng(path));

  // Title bars: active and inactive differ; the scroll bars show on the xp windows.
  EXPECT_NE(s.driver.rgb(300, 65), s.driver.rgb(900, 65));
  EXPECT_TRUE(active->scrollBars()->verticalShown() && active->scrollBars()->horizontalShown());
  EXPECT_NE(s.driver.rgb(60 + 540 - 4 - 8, 300), s.driver.rgb(60 + 200, 300));
  // The classic frame is not the xp one.
  EXPECT_NE(s.driver.rgb(361, 600), s.driver.rgb(661, 300));
}
