// The Transcriber's shell: the desktop's zoom, the menus and their commands, the songs'
// windows and the local save.

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ShellTestRig.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "applications/transcriber/LocalIndex.h"
#include "platform/display/Stage.h"
#include "platform/system/Files.h"
#include "window/DialogBoxManager.h"
#include "window/Win.h"
#include "window/WindowManager.h"

using transcriber::DocClass;
using transcriber_test::ShellTest;

namespace {

// One start of the app: the stage's width, the text stored as the last scale, and the scale
// expected from the two.
struct ScaleCase {
  int width;
  const char* stored;
  double scale;
};

// The fixture starts nothing by itself, which lets the test store a scale before it calls start.
class ShellScaleTest : public ShellTest, public ::testing::WithParamInterface<ScaleCase> {};

}  // namespace

TEST_P(ShellScaleTest, OpensAtTheStoredOrTheStagesScale) {
  const ScaleCase c = GetParam();
  // This has to come before start, which builds the root; nothing later in the test would apply a
  // stored scale.
  Utils::setStoredValue(StoredKeys::lastStageScale, c.stored);
  start(c.width, 800);
  EXPECT_DOUBLE_EQ(DocClass::stageScale(), c.scale);
  // The static scale is only a number; the holder's two axes show that it was really applied, and
  // evenly.
  EXPECT_DOUBLE_EQ(root->holder()->scaleX(), c.scale);
  EXPECT_DOUBLE_EQ(root->holder()->scaleY(), c.scale);
}

// A stored number outside the limits is pulled to the nearer one, so 17.08 gives 4 and 0.01 gives
// 0.5. Text that is no number, or a negative one, is ignored in favour of the width's own default:
// "junk" and "-3" at 1280 both give 2.1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellScaleTest,
    ::testing::Values(ScaleCase{1280, "", 2.1}, ScaleCase{800, "", 1.2},
                      ScaleCase{1280, "1.5", 1.5}, ScaleCase{800, "1.5", 1.5},
                      // A scale stored by an earlier version with no limits.
                      ScaleCase{1280, "17.085937499999996", 4}, ScaleCase{800, "0.01", 0.5},
                      ScaleCase{1280, "junk", 2.1}, ScaleCase{1280, "-3", 2.1}),
    [](const auto& info) {
      // Test names must be unique and may hold only letters, digits and underscores, so the index
      // tells apart cases of equal width and the stored text is left out.
      return "width" + std::to_string(info.param.width) + "_" + std::to_string(info.index);
    });

TEST_F(ShellTest, BiggerThenSmallerComesBackAndStoresTheExactScale) {
  start(800, 600);
  ASSERT_DOUBLE_EQ(DocClass::stageScale(), 1.2);
  choose("View", "Bigger");
  // 1.2 * 1.5 in doubles falls just short of 1.8. The full digits are stored, so the next start
  // reads back the very same double.
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::lastStageScale), "1.7999999999999998");
  EXPECT_DOUBLE_EQ(root->holder()->scaleX(), 1.2 * 1.5);
  choose("View", "Smaller");
  // Multiplying and then dividing by 1.5 need not give back exactly 1.2, hence the tolerance here.
  // The stored text is compared with the same sum done in the same order.
  EXPECT_NEAR(DocClass::stageScale(), 1.2, 1e-12);
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::lastStageScale),
            DocClass::scaleText(1.2 * 1.5 / 1.5));
  EXPECT_NEAR(root->holder()->scaleX(), 1.2, 1e-12);
}

TEST_F(ShellTest, BiggerAndSmallerStopAtTheLimits) {
  start(800, 600);
  // From 1.2 the steps are 1.8, 2.7 and then 4.05, which is cut to 4; the remaining three change
  // nothing.
  for (int i = 0; i < 6; ++i) app().doDropDownMenuLink("bigger");
  EXPECT_DOUBLE_EQ(DocClass::stageScale(), DocClass::kMaxScale);
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::lastStageScale), "4");
  EXPECT_DOUBLE_EQ(root->holder()->scaleY(), 4);
  // The first step down from the limit is a real step, not one from where it would have been.
  app().doDropDownMenuLink("smaller");
  EXPECT_NEAR(DocClass::stageScale(), 4 / 1.5, 1e-12);
  // From 2.67 the fifth step would reach about 0.35 and is held at 0.5; the last three stay there.
  for (int i = 0; i < 8; ++i) app().doDropDownMenuLink("smaller");
  EXPECT_DOUBLE_EQ(DocClass::stageScale(), DocClass::kMinScale);
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::lastStageScale), "0.5");
}

TEST_F(ShellTest, StartsWithTheAboutWindowAndTheMenuBar) {
  start();
  EXPECT_EQ(DocClass::instance(), root.get());
  EXPECT_EQ(DocClass::playerType(), "mobile");
  EXPECT_TRUE(root->isMobile);
  EXPECT_EQ(root->saveMessage,
            "Clicking OK will attempt to save the file to the web and locally.  You have to be "
            "logged in for this to work.");
  EXPECT_TRUE(transcriber::TranscribingUnit::autoDisableKeyboard());
  EXPECT_TRUE(driver->device().keepAwake());
  EXPECT_EQ(window::WindowManager::winType(), "xp");
  // The about window is the one window; dialogs lie above the desktop.
  EXPECT_EQ(app().windowManager()->windows().size(), 1u);
  EXPECT_FALSE(app().firstKelvor);
  auto* holder = root->holder();
  // A higher child index is drawn later, so the dialogs cover the desktop and its windows.
  EXPECT_LT(holder->getChildIndex(&app()), holder->getChildIndex(root->dialogBoxManager()));

  const std::vector<std::string> file = {"New", "Open", "Open Demo", "Record"};
  const std::vector<std::string> view = {"Rotate", "Fullscreen", "Bigger", "Smaller"};
  EXPECT_EQ(itemsOf("File"), file);
  EXPECT_EQ(itemsOf("View"), view);
  EXPECT_EQ(itemsOf("Help"), std::vector<std::string>{"About"});
}

TEST_F(ShellTest, FullscreenTwiceReturnsTheStageAndTheMenu) {
  start();
  choose("View", "Fullscreen");
  EXPECT_TRUE(driver->stage().fullScreen());
  EXPECT_EQ(itemsOf("View")[1], "Exit Fullscreen");
  // The entry is looked up by its label, so this also fails if the first choice did not rename it.
  choose("View", "Exit Fullscreen");
  EXPECT_FALSE(driver->stage().fullScreen());
  EXPECT_EQ(itemsOf("View")[1], "Fullscreen");
}

// The title joins artist and song name with " - ", but without an artist it is the name alone,
// unlike SongRecord's label, which keeps the separator. Markup characters must show as they are.
TEST_F(ShellTest, ASongsWindowIsTitledByArtistAndSongName) {
  start();
  struct {
    const char* artist;
    const char* name;
    const char* title;
  } cases[] = {{"Ann & Co", "Blue <Live>", "Ann & Co - Blue <Live>"}, {"", "Solo", "Solo"}};
  for (const auto& c : cases) {
    auto* unit = open(transcriber_test::song(c.artist, c.name));
    ASSERT_NE(unit, nullptr);
    window::Win* win = unit->win();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->title(), c.title);
    EXPECT_EQ(win->content(), unit);
    EXPECT_DOUBLE_EQ(win->windowWidth(), transcriber::TranscribingUnit::holderWidth + 11);
    EXPECT_DOUBLE_EQ(win->windowHeight(), 440);
    EXPECT_FALSE(win->resizable());
    EXPECT_EQ(unit->xml().artist(), c.artist);
  }
  EXPECT_EQ(app().transcribingUnits().size(), 2u);
}

TEST_F(ShellTest, SongWindowsCascadeButKeepTheirCloseButtonsOnTheStage) {
  start(1280, 800);
  // Windows are placed in the holder's unscaled units. At scale 2.1 a stage 1280 pixels wide shows
  // only about 610 of them, so the right edge is checked against that. The scale is read after
  // start, which sets it.
  const double visible = 1280 / DocClass::stageScale();
  for (int i = 0; i < 6; ++i) {
    window::Win* win = open(transcriber_test::song("", "Song " + std::to_string(i)))->win();
    EXPECT_LE(win->x() + win->windowWidth(), visible) << i;
    EXPECT_GE(win->x(), 0) << i;
  }
}

TEST_F(ShellTest, TheActiveUnitIsTheFirstActiveOneAndClosingAWindowForgetsItsUnit) {
  start();
  auto* first = open(transcriber_test::song("A", "One"));
  auto* second = open(transcriber_test::song("B", "Two"));
  // The newest window is the active one.
  EXPECT_EQ(app().activeUnit(), second);
  // Both showing active: the one opened first.
  first->win()->setActive(true);
  // Setting the flag directly leaves both windows active at once, which makes the order of the
  // search visible.
  second->win()->setActive(true);
  EXPECT_EQ(app().activeUnit(), first);

  // Closing the window drops the unit from the list; this reference keeps the object alive so that
  // disposed can still be asked.
  platform::Ref<transcriber::TranscribingUnit> keep(second);
  second->win()->closeWindow();
  ASSERT_EQ(app().transcribingUnits().size(), 1u);
  EXPECT_EQ(app().transcribingUnits()[0].unit.get(), first);
  EXPECT_TRUE(second->disposed());
  // The about window active: no unit is.
  app().windowManager()->makeActive("window1", std::nullopt);
  // The first unit is still open and listed, so the null comes from its window being inactive and
  // not from an empty list.
  EXPECT_EQ(app().activeUnit(), nullptr);
}

// A nameless save takes its number from a stored counter, which holds the next number to use. A
// save with a name keeps the last part of its path, so "a/b/song.mp3" becomes
// transcriber_song.mp3, but it still uses up a number: three saves leave the counter at 4.
TEST_F(ShellTest, NamelessLocalSavesAreNumberedNewestFirst) {
  start();
  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  ASSERT_TRUE(root->saveLocal(bytes, "", "Ann", "First"));
  ASSERT_TRUE(root->saveLocal(bytes, "", "Bob & <Co>", "Second"));
  ASSERT_TRUE(root->saveLocal(bytes, "a/b/song.mp3", "", "Third"));
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::lastFilename), "4");

  const std::string folder = platform::Files::cacheDir() + "/KVTranscriber";
  for (const char* name : {"transcriber__1.mp3", "transcriber__2.mp3", "transcriber_song.mp3"})
    EXPECT_EQ(platform::Files::readFile(folder + "/" + name), bytes) << name;
  auto index = transcriber::LocalIndex::read();
  // The read can fail as a whole, so its result is tested before it is dereferenced.
  ASSERT_TRUE(index);
  ASSERT_EQ(index->size(), 3u);
  // New entries go in at the front, so the last save comes first and uid 1 is at the end.
  EXPECT_EQ((*index)[0].songName(), "Third");
  EXPECT_EQ((*index)[1].uid(), "2");
  EXPECT_EQ((*index)[1].artist(), "Bob & <Co>");
  EXPECT_EQ((*index)[1].file(), platform::Files::fileUrl(folder + "/transcriber__2.mp3"));
  EXPECT_EQ((*index)[2].uid(), "1");
}

TEST_F(ShellTest, ALocalSaveThatCannotBeWrittenLeavesTheIndexAlone) {
  start();
  // A file where the folder should be: nothing can be written into it.
  ASSERT_TRUE(platform::Files::createFolder(platform::Files::cacheDir()));
  // The cache folder has to exist before this file can take the name of the folder that saveLocal
  // needs.
  ASSERT_TRUE(platform::Files::writeText(platform::Files::cacheDir() + "/KVTranscriber", "x"));
  EXPECT_FALSE(root->saveLocal({1, 2}, "", "Ann", "Lost"));
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::localFiles), "");
  EXPECT_EQ(DocClass::localFileFromURL("x.mp3"), "");
}

// The hub's Transcriber button opens it; Home leaves nothing of it behind, and no song
// plays on.
TEST_F(ShellTest, HomeWithASongPlayingLeavesNoSound) {
  // This test runs a whole hub with a driver of its own. It never calls start, so the fixture's
  // root and driver stay null, and the local app hides the fixture's method of that name.
  hub_test::Started<> app(1280, 800);
  app.hub->doCreateTranscriber();
  app.driver.advance(20);
  ASSERT_NE(app.hub->mcTranscriber(), nullptr);
  EXPECT_EQ(app.hub->barText(), "Transcriber");
  DocClass* transcriber = DocClass::instance();
  ASSERT_EQ(transcriber, app.hub->mcTranscriber());
  EXPECT_DOUBLE_EQ(transcriber->y(), kvApp::DocClass::topNavHeight);

  auto sound = transcriber_test::sineSong(app.driver, 440, 2);
  auto* unit = transcriber->clip()->openUnit(sound, transcriber_test::song("A", "Tone"));
  ASSERT_NE(unit, nullptr);
  unit->play();
  auto heard = app.driver.pullAudio(8192);
  float peak = 0;
  for (float v : heard) peak = std::max(peak, std::abs(v));
  // The tone has an amplitude of 0.5, so a peak above 0.3 proves it was audible; without this the
  // silence checked later would prove nothing.
  ASSERT_GT(peak, 0.3f);

  // Something may still hold the unit (a dialog working on it, say): it stops all the same.
  platform::Ref<transcriber::TranscribingUnit> held(unit);
  // From here on the test goes through held and no longer uses the plain pointers, since Home
  // takes the Transcriber down.
  app.hub->doHomeClick();
  app.driver.advance(20);
  EXPECT_EQ(app.hub->mcTranscriber(), nullptr);
  EXPECT_EQ(DocClass::instance(), nullptr);
  EXPECT_EQ(transcriber_test::ShellTest::stageChildNamed(app.driver.stage(), "transcriber"),
            nullptr);
  auto after = app.driver.pullAudio(16384);
  peak = 0;
  for (float v : after) peak = std::max(peak, std::abs(v));
  // Exactly zero, not merely quiet: no sample of the song may reach the output any more.
  EXPECT_EQ(peak, 0.0f);
  EXPECT_FALSE(held->playing());
}
