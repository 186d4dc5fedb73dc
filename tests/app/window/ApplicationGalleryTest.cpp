// The desktop with its menus as a person sees it: the menu bar across the top with File
// open and its Recent submenu out, an ordinary window, and a window showing another
// application with its own menu bar and toolbar. Written to $KV_MENUS_PNG (or the test
// temp folder) for looking at; the checks make sure each piece shows where it should.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ApplicationTestUtil.h"
#include "platform/display/Rect.h"
#include "platform/display/Shape.h"
#include "window/MainToolbar.h"
#include "window/Win.h"

using app_test::AppDesktop;
using app_test::Notepad;
using platform::make;
using platform::Ref;
using window::Win;

namespace {

// A sheet of ruled lines, like a page of notes.
Ref<KVClip> page(double w, double h) {
  auto clip = make<KVClip>();
  auto shape = make<platform::Shape>();
  auto& g = shape->graphics();
  g.beginFill(0xfdfdfb);
  g.drawRect(0, 0, w, h);
  g.endFill();
  for (double y = 24; y < h; y += 22) {
    g.beginFill(0xd7e3f0);
    g.drawRect(0, y, w, 1);
    g.endFill();
  }
  clip->addChild(shape);
  return clip;
}

}  // namespace

TEST(ApplicationGallery, MenusToolbarAndAnApplicationInAWindow) {
  AppDesktop s;
  Ref<Win> notes = s.app->newWindow();
  notes->setTitle("Notes");
  notes->setPosition(40, 90);
  notes->setWindowWidth(420);
  notes->setWindowHeight(320);
  notes->contentInside(page(600, 500));

  auto inner = make<Notepad>(app_test::notepadMenus(),
                             window::ToolbarData{{{"button", "openFile", "open", "Open"},
                                                  {"button", "save", "save", "Save"},
                                                  {"separator", "", "", ""},
                                                  {"button", "play", "play", ""},
                                                  {"button", "stop", "stop", ""},
                                                  {"button", "record", "record", "Record"}}});
  Ref<Win> appWin = s.app->newApplicationWindow(inner);
  appWin->setTitle("Recorder");
  appWin->setPosition(520, 200);
  appWin->setWindowWidth(640);
  appWin->setWindowHeight(420);
  Ref<Win> take = inner->newWindow();
  take->setTitle("Take 1");
  take->setPosition(30, 20);
  take->setWindowWidth(300);
  take->setWindowHeight(180);
  take->contentInside(page(300, 200));
  s.frame();

  // File open with Recent's submenu out and its first item under the pointer.
  auto& file = s.title("File");
  s.press(file);
  auto& recent = AppDesktop::item(file, "Recent");
  s.hover(recent);
  auto& demo = AppDesktop::item(recent, "Demo song");
  s.hover(demo);
  s.frame();

  const char* env = std::getenv("KV_MENUS_PNG");
  const std::string path = env ? env : ::testing::TempDir() + "/menus.png";
  ASSERT_TRUE(s.d.writePng(path));

  // The open title and the item under the pointer are highlighted; the submenu's face shows.
  const platform::Point t = s.d.centreOf(file);
  EXPECT_NE(s.d.rgb(static_cast<int>(t.x) + 10, 3), s.d.rgb(600, 3));
  const platform::Rect d = demo.getBounds(&s.d.stage());
  const std::uint32_t highlight =
      s.d.rgb(static_cast<int>(d.right()) - 3, static_cast<int>(d.y) + 10);
  EXPECT_GT(highlight & 0xff, (highlight >> 16) & 0xff);
  const platform::Rect sub = recent.childClip()->getBounds(&s.d.stage());
  EXPECT_EQ(s.d.rgb(static_cast<int>(sub.right()) - 3, static_cast<int>(sub.bottom()) - 3),
            0xf1f2edu);
  // The application's own bar and toolbar sit under the window's title, its window below.
  const platform::Point w = appWin->localToGlobal({0, 0});
  EXPECT_EQ(inner->dropDownMenu()->localToGlobal({0, 0}).y, w.y + appWin->titleHeight());
  EXPECT_EQ(inner->toolbar()->localToGlobal({0, 0}).y, w.y + appWin->titleHeight() + 22);
  EXPECT_GT(take->localToGlobal({0, 0}).y, inner->toolbar()->localToGlobal({0, 0}).y + 20);
}
