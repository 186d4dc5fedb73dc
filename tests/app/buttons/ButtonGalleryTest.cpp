// The buttons as a person sees them: every look of the art buttons and the states of the
// drawn ones side by side in one picture, written to $KV_BUTTONS_PNG (or the test temp
// folder) for looking at. The checks make sure each look really differs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "ButtonTestUtil.h"
#include "objects/KVButton.h"
#include "objects/PlayButton.h"
#include "objects/RapidFireButton.h"
#include "objects/StopButton.h"
#include "platform/symbols/SymbolLibrary.h"
#include "ui/UIButton.h"
#include "platform/core/Ref.h"

using buttons_test::ButtonStage;
using platform::make;
using platform::Ref;

TEST(ButtonGallery, EveryLookShowsAndDiffers) {
  ButtonStage s(520, 300);
  Utils::scaleMultiplier = 1;  // design sizes, as on a stage 800 high
  auto& d = s.driver;
  auto bg = Utils::fill("f2f4f6");
  bg->setWidth(520);
  bg->setHeight(300);
  d.stage().addChild(bg);

  for (const char* name : {"RapidFireButton", "PlayButton", "StopButton"}) {
    auto art = platform::SymbolLibrary::instance().create(name);
    ASSERT_TRUE(art) << name;
    EXPECT_EQ(art->totalLooks(), 3) << name;
  }

  // Row by row: the three art buttons in looks 1, 2, 3.
  int row = 0;
  std::set<std::uint32_t> centres;
  auto addRow = [&](Ref<KVClip> look1, Ref<KVClip> look2, Ref<KVClip> look3,
                    const std::function<void(KVClip&, int)>& show) {
    Ref<KVClip> clips[] = {look1, look2, look3};
    for (int i = 0; i < 3; ++i) {
      clips[i]->setPosition(20 + i * 64, 20 + row * 64);
      d.stage().addChild(clips[i]);
      show(*clips[i], i + 1);
    }
    ++row;
  };
  auto symbolLook = [](KVClip& c, int n) {
    static_cast<platform::Symbol*>(c.getChildAt(0))->gotoLook(n);
  };
  addRow(make<RapidFireButton>(), make<RapidFireButton>(), make<RapidFireButton>(), symbolLook);
  addRow(make<PlayButton>(), make<PlayButton>(), make<PlayButton>(), symbolLook);
  addRow(make<StopButton>(), make<StopButton>(), make<StopButton>(), symbolLook);
  d.advance(0);
  for (int r = 0; r < 3; ++r) {
    std::set<std::uint32_t> faces;
    for (int i = 0; i < 3; ++i) faces.insert(d.rgb(20 + i * 64 + 10, 20 + r * 64 + 24));
    EXPECT_EQ(faces.size(), 3u) << "row " << r << ": the three looks must differ";
  }

  // The drawn buttons: a KVButton up and down (toggle), a UIButton off and held.
  auto up = make<KVButton>("PLAY", 18);
  up->setWidth(90);
  up->setHeight(36);
  up->setPosition(250, 30);
  auto down = make<KVButton>("REC", 18);
  down->upColor = "cc3333";
  down->setWidth(90);
  down->setHeight(36);
  down->setPosition(360, 30);
  down->isPushbutton = true;
  auto home = make<ui::UIButton>("Home");
  home->setPosition(250, 100);
  auto settings = make<ui::UIButton>("Settings");
  settings->setPosition(250, 180);
  for (Ref<KVClip> c :
       {Ref<KVClip>(up), Ref<KVClip>(down), Ref<KVClip>(home), Ref<KVClip>(settings)})
    d.stage().addChild(c);
  down->turnOn();
  d.press(260, 190);  // hold Settings

  const char* env = std::getenv("KV_BUTTONS_PNG");
  std::string path = env ? env : ::testing::TempDir() + "kv_buttons.png";
  EXPECT_TRUE(d.writePng(path)) << path;
  d.release();
}
