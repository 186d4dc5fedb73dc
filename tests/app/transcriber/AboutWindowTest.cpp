// The about window on a zoomed desktop as a person meets it: sized to its text, centred
// and lifted the first time only, its link opening the Brivvle site, and its figure
// stopping with the window. Pictures of it go to $KV_ABOUT_PNG (or the test temp folder).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "../window/ApplicationTestUtil.h"
#include "AppSettings.h"
#include "applications/transcriber/AboutWindow.h"
#include "platform/system/Browser.h"
#include "window/Win.h"
#include "window/WindowManager.h"
#include "window/XPwinBtn.h"

using app_test::AppDesktop;
using platform::Ref;
using transcriber::AboutWindow;

namespace {

// The Transcriber's layout: the desktop zoomed and below the hub's bar.
constexpr double kBar = 60;

struct ZoomedDesktop : AppDesktop {
  explicit ZoomedDesktop(double scale, int w = 1280, int h = 800) {
    d.resize(w, h);
    holder->setY(kBar);
    holder->setScaleX(scale);
    holder->setScaleY(scale);
    frame();
  }
  // The window's rectangle on the stage.
  platform::Rect onStage(const window::Win& win) const {
    auto a = win.localToGlobal({0, 0});
    auto b = win.localToGlobal({win.width(), win.height()});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
  }
  std::string png(const std::string& name) const {
    const char* dir = std::getenv("KV_ABOUT_PNG");
    return (dir ? std::string(dir) : ::testing::TempDir()) + "/" + name;
  }
};

}  // namespace

TEST(AboutWindow, SizedToItsTextAndCentredAboveMiddleOnlyTheFirstTime) {
  const double scale = 1.5;
  ZoomedDesktop desk(scale);
  auto first = AboutWindow::open(*desk.app, true);
  ASSERT_TRUE(first);
  desk.frame();

  auto* content = dynamic_cast<AboutWindow*>(first->content());
  ASSERT_TRUE(content);
  const double tw = content->text()->width(), th = content->text()->height();
  EXPECT_GT(tw, 100);
  EXPECT_EQ(first->width(), tw + 35);
  EXPECT_EQ(first->height(), 250);
  EXPECT_FALSE(first->resizable());
  EXPECT_EQ(content->text()->x(), 15);
  EXPECT_EQ(content->text()->y(), 130);
  EXPECT_EQ(content->figure()->x(), 120);
  EXPECT_EQ(content->figure()->scaleX(), 0.8);
  // The text fits: no scroll bar takes room from it.
  EXPECT_LE(th + 130, 250 - 35) << "the about text is too tall for its window";

  // Centred on what the stage shows of the desktop (from the menu bar's foot to the stage's
  // bottom), then 50 desktop units up.
  const auto r = desk.onStage(*first);
  const double desktopTop = desk.app->windowManager()->localToGlobal({0, 0}).y;
  EXPECT_NEAR(r.x + r.width / 2, 640, scale);
  EXPECT_NEAR(r.y + r.height / 2, (desktopTop + 800) / 2 - 50 * scale, scale);
  EXPECT_TRUE(desk.d.writePng(desk.png("about-1280x800.png")));

  // A later one takes the stack's next cascade place.
  auto second = AboutWindow::open(*desk.app, false);
  ASSERT_TRUE(second);
  auto* stack = desk.app->windowManager();
  const auto& place = stack->positions()[static_cast<std::size_t>(stack->position())];
  EXPECT_EQ(second->x(), place.x);
  EXPECT_EQ(second->y(), place.y);
  EXPECT_NE(second->x(), first->x());
}

TEST(AboutWindow, NeverPutsItsTitleAboveTheDesktop) {
  // The usual desktop of a 1280 × 800 stage (zoom 2.1) shows about 330 units: centred and
  // lifted, the title bar would sit under the menu bar, out of reach. At zoom 4 the window
  // is taller than the desktop.
  for (double scale : {2.1, 4.0}) {
    ZoomedDesktop desk(scale, 1280, 800);
    auto win = AboutWindow::open(*desk.app, true);
    ASSERT_TRUE(win);
    EXPECT_EQ(win->y(), 0) << scale;
    EXPECT_NEAR(desk.onStage(*win).x + desk.onStage(*win).width / 2, 640, scale) << scale;
  }
}

TEST(AboutWindow, LinkOpensBrivvleAndClosingStopsTheFigure) {
  ZoomedDesktop desk(2.1, 1920, 1080);
  auto win = AboutWindow::open(*desk.app, true);
  desk.frame();
  auto* content = dynamic_cast<AboutWindow*>(win->content());
  ASSERT_TRUE(content && content->text()->mcBrivvle());
  // The figure turned by the pointer, for the picture.
  for (int i = 0; i < 8; ++i) desk.hover(1500 + 4 * i, 900);
  EXPECT_NE(content->figure()->angle(), objects::Kelvor::kRestAngle);
  EXPECT_TRUE(desk.d.writePng(desk.png("about-1920x1080.png")));

  desk.press(*content->text()->mcBrivvle());
  const auto& opened = platform::Browser::opened();
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.back(), AppSettings::brivvleURL());

  // The figure animates while the window is open and stops with it.
  Ref<objects::Kelvor> figure(content->figure());
  const int before = figure->frameCount();
  desk.frame();
  EXPECT_GT(figure->frameCount(), before);
  desk.press(*win->closeBtn());
  EXPECT_TRUE(figure->disposed());
  const int closed = figure->frameCount();
  desk.frame();
  EXPECT_EQ(figure->frameCount(), closed);
}
