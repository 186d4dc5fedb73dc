// The window toolkit's small pictures as a person sees them: the four resize arrows and
// the dialogs' buttons in every look, side by side in one picture written to
// $KV_WINDOW_PNG (or the test temp folder) for looking at. The checks make sure each arrow
// points its own way around its hotspot and that each look really differs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/core/Ref.h"
#include "platform/display/Container.h"
#include "platform/symbols/SymbolLibrary.h"
#include "platform/testing/Driver.h"
#include "window/WinButton.h"
#include "window/WinCheckbox.h"
#include "window/WinPushButton.h"

using platform::make;
using platform::Ref;
using window::WinButton;
using window::WinCheckbox;
using window::WinPushButton;

namespace {
constexpr std::uint32_t kBackground = 0xece9d8;
}

TEST(WindowGallery, ArrowsPointTheirWayAndEveryButtonLookDiffers) {
  platform::testing::Driver d(420, 240);
  auto bg = make<platform::Container>();
  bg->graphics().beginFill(kBackground);
  bg->graphics().drawRect(0, 0, 420, 240);
  bg->graphics().endFill();
  d.stage().addChild(bg);

  // Row 1: the four arrows, each placed with its hotspot at (40 + 60 i, 40).
  struct ArrowCase {
    const char* name;
    double dx, dy;  // a unit step along the arrow
  };
  const ArrowCase arrows[] = {{"VerticalArrow", 0, 1},
                              {"HorizontalArrow", 1, 0},
                              {"SlashArrow", 0.7071, -0.7071},
                              {"BackslashArrow", 0.7071, 0.7071}};
  for (int i = 0; i < 4; ++i) {
    auto a = platform::SymbolLibrary::instance().create(arrows[i].name);
    ASSERT_TRUE(a) << arrows[i].name;
    a->setPosition(40 + i * 60, 40);
    d.stage().addChild(a);
  }

  // Row 2: a WinButton and a WinPushButton in looks 1, 2, 3. Row 3: check boxes.
  auto placeButton = [&](Ref<WinButton> b, double x, double y) {
    b->setTextCenter("OK");
    b->setPosition(x, y);
    d.stage().addChild(b);
    return b;
  };
  std::vector<Ref<WinButton>> buttons;
  for (int look = 1; look <= 3; ++look) {
    buttons.push_back(placeButton(make<WinButton>(80), 20 + (look - 1) * 95, 100));
    buttons.push_back(placeButton(make<WinPushButton>(80), 20 + (look - 1) * 95, 135));
  }
  std::vector<Ref<WinCheckbox>> boxes;
  for (int i = 0; i < 4; ++i) {
    auto c = make<WinCheckbox>();
    c->setText(i % 2 ? "Checked" : "Unchecked");
    c->setPosition(20 + i * 100, 185);
    d.stage().addChild(c);
    if (i % 2) c->check();
    boxes.push_back(c);
  }
  d.advance(20);

  // Put the buttons in their looks by hand, as the pointer would.
  for (int look = 1; look <= 3; ++look)
    for (int k = 0; k < 2; ++k)
      for (auto* p : {buttons[(look - 1) * 2 + k]->left(), buttons[(look - 1) * 2 + k]->middle(),
                      buttons[(look - 1) * 2 + k]->right()})
        p->gotoLook(look);
  boxes[2]->inside()->gotoLook(2);
  boxes[3]->inside()->gotoLook(3);
  d.advance(20);

  const char* env = std::getenv("KV_WINDOW_PNG");
  std::string path = env ? env : ::testing::TempDir() + "kv_window_gallery.png";
  EXPECT_TRUE(d.writePng(path)) << path;

  // Each arrow is drawn at its hotspot and 9 px out both ways along itself, and not 8 px
  // out across itself.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(arrows[i].name);
    const double cx = 40 + i * 60, cy = 40;
    const auto& a = arrows[i];
    EXPECT_NE(d.rgb(cx, cy), kBackground) << "hotspot";
    EXPECT_NE(d.rgb(cx + 9 * a.dx, cy + 9 * a.dy), kBackground);
    EXPECT_NE(d.rgb(cx - 9 * a.dx, cy - 9 * a.dy), kBackground);
    EXPECT_EQ(d.rgb(cx + 8 * a.dy, cy - 8 * a.dx), kBackground) << "across";
    EXPECT_EQ(d.rgb(cx - 8 * a.dy, cy + 8 * a.dx), kBackground) << "across";
  }
  for (int k = 0; k < 2; ++k) {
    std::set<std::uint32_t> faces, borders;
    for (int look = 1; look <= 3; ++look) {
      faces.insert(d.rgb(20 + (look - 1) * 95 + 10, 100 + 35 * k + 16));
      borders.insert(d.rgb(20 + (look - 1) * 95 + 10, 100 + 35 * k));
    }
    EXPECT_EQ(faces.size(), 3u) << "faces of row " << k;
    EXPECT_EQ(borders.size(), 3u) << "borders of row " << k;
  }
  std::set<std::uint32_t> insides;
  for (int i = 0; i < 4; ++i) insides.insert(d.rgb(20 + i * 100 + 3, 185 + 3));
  EXPECT_EQ(insides.size(), 3u) << "inside looks 1 (twice), 2 and 3";
  EXPECT_NE(d.rgb(20 + 7, 185 + 10), d.rgb(120 + 7, 185 + 10)) << "the check mark shows";
}
