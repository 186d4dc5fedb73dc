// The loader dialog: where a song's sound is fetched from, the circular progress while it
// loads, the hand-over of a loaded song, and what a person sees when it cannot be loaded.

#include <cmath>
#include <filesystem>
#include <fstream>

#include "../foundation/AppFolders.h"
#include "../loaders/LoaderServer.h"
#include "../loopMixer/LoopMixerRig.h"
#include "OpenDialogTestRig.h"
#include "ServerSettings.h"
#include "applications/transcriber/LoaderDialog.h"
#include "applications/transcriber/OpenDialog.h"
#include "platform/audio/Sound.h"
#include "platform/symbols/Symbol.h"
#include "ui/ListBox.h"
#include "utils/Preloader.h"
#include "window/WinButton.h"

namespace transcriber_test {
namespace {

using platform::make;
using platform::Ref;
using transcriber::LoaderDialog;
using transcriber::SongRecord;

// A turn in degrees as 0 to 360 (the display keeps rotations within ±180).
double turn(double degrees) {
  return std::fmod(std::fmod(degrees, 360) + 360, 360);
}

struct LoaderDialogTest : AppFolders {
  Desktop desk;
  loaders_test::LoaderServer server;
  loopmixer_test::LoopServer trickle;
  void SetUp() override {
    AppFolders::SetUp();
    platform::HttpSettings::app().connectTimeoutMs = 2000;
  }
  void TearDown() override {
    ServerSettings::shutdown();
    AppFolders::TearDown();
  }
  std::string writeFile(const std::string& name, const std::string& bytes) {
    std::string path = cacheDir + "/" + name;
    std::filesystem::create_directories(cacheDir);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(LoaderDialogTest, TheAddressComesFromTheServerTheCachedCopyOrItsSource) {
  ASSERT_TRUE(ServerSettings::configure(server.url("")));
  const std::string cached = writeFile("transcriber_a.mp3", server.mp3());
  struct Case {
    const char* name;
    SongRecord record;
    std::string address;
  };
  SongRecord demo = SongRecord::imported("", "song one.mp3", "", "A", "S");
  demo.setFrom("kelvor");
  SongRecord elsewhere = SongRecord::imported("", "song.mp3", "http://src/x.mp3", "", "");
  elsewhere.setFrom("elsewhere");
  const Case cases[] = {
      {"a server song", demo, server.url("/musicFolder/song one.mp3")},
      {"a cached copy, by path", SongRecord::imported("1", cached, "http://src/a.mp3", "", ""),
       "file://" + cached},
      {"a cached copy, by URL",
       SongRecord::imported("1", "file://" + cached, "http://src/a.mp3", "", ""),
       "file://" + cached},
      {"a copy that is gone",
       SongRecord::imported("1", cached + ".gone", "http://src/a.mp3", "", ""), "http://src/a.mp3"},
      {"gone, with no source", SongRecord::imported("1", cached + ".gone", "", "", ""), ""},
      {"any other from", elsewhere, "http://src/x.mp3"},
      {"no file", SongRecord::imported("1", "", "http://src/a.mp3", "", ""), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoaderDialog::addressFor(c.record), c.address);
  }
}

// Open Demo against the companion server: the chosen song loads from its music folder and
// opens with its record once it has decoded.
TEST_F(LoaderDialogTest, ADemoSongLoadsFromTheServersMusicFolderAndOpens) {
  ASSERT_TRUE(ServerSettings::configure(""));
  auto open = make<transcriber::OpenDialog>(desk.app, true, desk.layer.get());
  ASSERT_TRUE(desk.waitFor([&] { return !open->rows().empty(); }));
  desk.click(*open->listBox()->records()[0]);
  desk.click(*open->btnOpen());
  ASSERT_EQ(desk.app.chosen.size(), 1u);
  const SongRecord chosen = desk.app.chosen[0];
  ASSERT_TRUE(chosen.fromServer());

  auto dlg = make<LoaderDialog>(desk.app, chosen, desk.layer.get());
  EXPECT_EQ(dlg->address(), ServerSettings::baseURL() + "/musicFolder/" + chosen.file());
  // Drawn at once: nothing of either half shows yet.
  EXPECT_EQ(dlg->topMaskRotation(), 180);
  EXPECT_EQ(dlg->bottomMaskRotation(), 180);
  ASSERT_TRUE(desk.waitFor([&] { return !desk.app.units.empty(); }));
  ASSERT_EQ(desk.app.units.size(), 1u);
  EXPECT_GT(desk.app.units[0].first->frames(), 44100) << "a whole song, decoded";
  EXPECT_EQ(desk.app.units[0].second.file(), chosen.file());
  EXPECT_TRUE(dlg->loaded());
  EXPECT_EQ(dynamic_cast<platform::Symbol*>(dlg->drawing())->currentLook(), 2);
  EXPECT_EQ(dlg->topMaskRotation(), 0);
  EXPECT_EQ(turn(dlg->bottomMaskRotation()), 0);
  EXPECT_TRUE(desk.dialogOpen()) << "it stays until closed";
  EXPECT_EQ(desk.alertText(), "");
}

TEST_F(LoaderDialogTest, ASongThatCannotBeLoadedIsReportedAndOpensNothing) {
  const std::string gone = cacheDir + "/transcriber_gone.mp3";
  struct Case {
    const char* name;
    std::string source;
    std::string because;  // what the reason mentions
  };
  const Case cases[] = {
      {"not found", server.url("/missing.mp3"), "404"},
      {"not an MP3", server.url("/garbage.mp3"), "no MP3 audio"},
      {"a copy that is gone, no source", "", "gone"},
      {"a server too slow to wait for", trickle.url("/slow.mp3"), "bytes a second"},
  };
  // Ten megabytes of a real song, 200 bytes at a time.
  trickle.trickle("/slow.mp3", 10000000, 200, 20, server.mp3());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dlg = make<LoaderDialog>(desk.app, SongRecord::imported("1", gone, c.source, "A", "S"),
                                  desk.layer.get());
    // The slow server is judged after twenty seconds of the app's time.
    ASSERT_TRUE(desk.d.runUntil([&] { return !desk.alertText().empty(); }, 120000));
    const std::string alert = desk.alertText();
    EXPECT_NE(alert.find(LoaderDialog::kLoadFailure), std::string::npos) << alert;
    EXPECT_GT(alert.size(), std::string(LoaderDialog::kLoadFailure).size() + 10)
        << "with the reason: " << alert;
    EXPECT_NE(alert.find(c.because), std::string::npos) << alert;
    EXPECT_FALSE(desk.dialogOpen());
    EXPECT_TRUE(desk.app.units.empty());
    desk.layer->closeWindow(desk.layer->alertWindow());
  }
}

TEST_F(LoaderDialogTest, ARecordWithoutFileIsAFailedUpload) {
  auto dlg =
      make<LoaderDialog>(desk.app, SongRecord::imported("1", "", "x", "A", "S"), desk.layer.get());
  EXPECT_EQ(desk.app.uploadFailures, 1);
  EXPECT_FALSE(desk.dialogOpen());
  EXPECT_EQ(dlg->sound(), nullptr);
}

TEST_F(LoaderDialogTest, ProgressFillsTheTopHalfThenTheBottomAndCancelIgnoresTheResult) {
  auto dlg = make<LoaderDialog>(
      desk.app, SongRecord::imported("1", "/nowhere.mp3", server.url("/gate/song"), "", ""),
      desk.layer.get());
  struct Step {
    double fraction, top, bottom;
  };
  for (const Step& s : {Step{0, 180, 180}, Step{0.25, 270, 180}, Step{0.5, 0, 180},
                        Step{0.75, 0, 270}, Step{1, 0, 360}}) {
    SCOPED_TRACE(s.fraction);
    dlg->showProgress(s.fraction);
    EXPECT_DOUBLE_EQ(turn(dlg->topMaskRotation()), turn(s.top));
    EXPECT_DOUBLE_EQ(turn(dlg->bottomMaskRotation()), turn(s.bottom));
  }

  // The server holds the song back until it is let through, so the load is under way.
  ASSERT_TRUE(dlg->sound() && dlg->sound()->isLoading());
  desk.click(*dlg->btnCancel());
  EXPECT_FALSE(desk.dialogOpen());
  server.open("song");
  // The sound arrives all the same; a few of the loader's polls later nothing has opened.
  ASSERT_TRUE(desk.waitFor([&] { return !dlg->sound()->isLoading(); }));
  desk.d.advance(10 * utils::Preloader::kPollMs);
  EXPECT_TRUE(desk.app.units.empty());
  EXPECT_EQ(desk.alertText(), "");
}

}  // namespace
}  // namespace transcriber_test
