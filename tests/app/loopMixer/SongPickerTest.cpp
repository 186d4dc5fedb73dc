// The song list over the loop mixer, as a person uses it: the catalog's titles in document
// order at any depth, OPEN with and without a choice, CLOSE, a catalog that does not load,
// and the layout on the stage.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../loaders/LoaderServer.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "applications/loopMixer/SongPicker.h"
#include "applications/loopMixer/SongPlayer.h"
#include "assets/KVEvent.h"
#include "platform/core/Ref.h"
#include "platform/display/Stage.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Files.h"
#include "platform/testing/Driver.h"

using loopMixer::SongPicker;
using platform::make;
using platform::Ref;

namespace {

// Stands in for the real player and notes the index of each request in order, so a test can tell
// no request, one request and repeated ones apart.
struct PlayerSpy : loopMixer::SongPlayer {
  std::vector<int> played;
  void playSong(int index) override { played.push_back(index); }
};

class SongPickerTest : public loaders_test::LoaderTest {
 protected:
  // Data and cache go below the fixture's dir_, so the addresses these tests store stay out of any
  // other data folder. gtest builds the fixture, driver and player included, before this runs.
  void SetUp() override {
    LoaderTest::SetUp();
    platform::Files::setDataDir(dir_ + "/data");
    platform::Files::setCacheDir(dir_ + "/cache");
  }
  void TearDown() override {
    // The shared store is closed before the base fixture tears down, the reverse of the order in
    // SetUp.
    platform::KeyValueStore::closeShared();
    LoaderTest::TearDown();
  }

  // A catalog with songs at several depths, as a file address.
  std::string nestedCatalog() {
    // Document order gives First 0, Second 1, Third 2 and Fourth 3: Third lies two groups deep and
    // still comes before Fourth, which is back at the top level. A file address needs no server.
    return platform::Files::fileUrl(writeFile("catalog.xml",
                                              "<catalog><song name=\"First\"/>"
                                              "<group><song name=\"Second\"/>"
                                              "<group><song name=\"Third\"/></group></group>"
                                              "<song name=\"Fourth\"/></catalog>"));
  }

  static std::vector<std::string> rowTexts(const SongPicker& p) {
    std::vector<std::string> out;
    for (const auto& r : p.listBox()->records()) out.push_back(r->text);
    return out;
  }

  platform::testing::Driver driver{1280, 800};
  PlayerSpy player;
};

TEST_F(SongPickerTest, ListsEverySongAtAnyDepthAndOpenPlaysTheChosenOne) {
  Utils::setStoredValue(StoredKeys::loopMixerXMLURL, nestedCatalog());
  // The address must be stored before this line, since the picker finds its catalog by itself; it
  // also puts itself on the stage, as no test adds it.
  auto picker = make<SongPicker>(&player);
  auto& stage = driver.stage();
  EXPECT_EQ(stage.getChildAt(stage.numChildren() - 1), picker.get()) << "on top of the stage";
  // The rows arrive only while the driver runs the app, so the test waits for all four instead of
  // reading the list straight away.
  ASSERT_TRUE(driver.runUntil([&] { return picker->listBox()->records().size() == 4; }));
  EXPECT_EQ(rowTexts(*picker), (std::vector<std::string>{"First", "Second", "Third", "Fourth"}));

  // Nothing chosen: OPEN does nothing and the picker stays.
  driver.click(*picker->btnOpen());
  driver.advance(20);
  EXPECT_TRUE(player.played.empty());
  EXPECT_EQ(picker->parent(), &stage);

  driver.click(*picker->listBox()->records()[2]);
  driver.advance(20);
  driver.click(*picker->btnOpen());
  driver.advance(20);
  // The player gets the zero-based position in the flattened list: 2 is "Third", whatever its
  // depth in the catalog.
  EXPECT_EQ(player.played, std::vector<int>{2});
  EXPECT_EQ(picker->parent(), nullptr) << "OPEN closes the picker";
}

TEST_F(SongPickerTest, ACatalogThatDoesNotLoadLeavesTheListEmptyAndCloseWorks) {
  struct Case {
    const char* name;
    std::string address;
  };
  const Case cases[] = {
      {"missing", server_.url("/missing.xml")},
      {"no XML", server_.url("/broken.xml")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utils::setStoredValue(StoredKeys::loopMixerXMLURL, c.address);
    auto picker = make<SongPicker>(&player);
    bool failed = false;
    // Listening after the picker is built is early enough, because the failure is reported while
    // runUntil below drives the app.
    auto sub = picker->loader()->on(KVEvent::ERROR, [&](platform::Event&) { failed = true; });
    ASSERT_TRUE(driver.runUntil([&] { return failed; }));
    driver.advance(20);
    EXPECT_TRUE(picker->listBox()->records().empty());
    driver.click(*picker->btnOpen());
    // The player is shared by both cases and never cleared, so this also covers the case before.
    EXPECT_TRUE(player.played.empty());
    driver.click(*picker->btnClose());
    driver.advance(20);
    EXPECT_EQ(picker->parent(), nullptr);
  }
}

TEST_F(SongPickerTest, CoversTheStageWithTheListCentredAndTheButtonsBelowIt) {
  Utils::setStoredValue(StoredKeys::loopMixerXMLURL, nestedCatalog());
  auto picker = make<SongPicker>(&player);
  // Landscape, then portrait, on the same picker, so the second pass checks a new layout of
  // existing parts. At 1280x800 the list is 1024 by 480 with its corner at 128, 160; the buttons
  // sit at y 660, OPEN ending at x 630 and CLOSE starting at 655. At 800x1280 the list is 640 by
  // 768 at 80, 256 and the buttons sit at y 1044.
  for (auto [w, h] : {std::pair{1280, 800}, {800, 1280}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    driver.resize(w, h);
    driver.advance(20);
    // What the hub raises after laying itself out.
    driver.stage().dispatchEvent(KVEvent(KVEvent::RESIZE));
    EXPECT_DOUBLE_EQ(picker->background()->width(), w);
    EXPECT_DOUBLE_EQ(picker->background()->height(), h);
    auto* list = picker->listBox();
    EXPECT_NEAR(list->width(), 0.8 * w, 1);
    EXPECT_NEAR(list->height(), 0.6 * h, 1);
    EXPECT_NEAR(list->x() + list->width() / 2, w / 2.0, 1);
    EXPECT_NEAR(list->y() + list->height() / 2, h / 2.0, 1);
    auto* open = picker->btnOpen();
    auto* close = picker->btnClose();
    EXPECT_NEAR(open->y(), list->y() + list->height() + 20, 1);
    EXPECT_DOUBLE_EQ(close->y(), open->y());
    EXPECT_NEAR(open->x() + open->width(), w / 2.0 - 10, 1);
    // The gap between the buttons is 25 wide and not centred: 10 to the left of the middle and 15
    // to the right.
    EXPECT_NEAR(close->x(), w / 2.0 + 15, 1);
    // The backdrop dims what is under it rather than hiding it.
    EXPECT_DOUBLE_EQ(picker->background()->alpha(), 0.8);
  }
  // Neither button was pressed here, so the picker is still on the stage and is ended by hand.
  picker->destroy();
}

}  // namespace
