// Pictures of the song dialogs as they show on the desktop, for a person to look at:
// $KV_SONG_DIALOGS_PNG names the folder (the test's temporary folder otherwise).

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "../foundation/AppFolders.h"
#include "../loaders/LoaderServer.h"
#include "OpenDialogTestRig.h"
#include "StoredKeys.h"
#include "applications/transcriber/BrowseDialog.h"
#include "applications/transcriber/LoaderDialog.h"
#include "applications/transcriber/LocalIndex.h"
#include "applications/transcriber/OpenDialog.h"
#include "applications/transcriber/OpenDialogLocal.h"
#include "ui/ListBox.h"
#include "utils/UtilsAir.h"
#include "window/ListBox.h"
#include "window/ListBoxRow.h"

namespace transcriber_test {
namespace {

using platform::make;
using transcriber::SongRecord;

// Only an unset variable falls back to the temporary folder; one set to an empty string gives
// paths such as /open-list.png.
std::string folder() {
  const char* env = std::getenv("KV_SONG_DIALOGS_PNG");
  return env ? env : ::testing::TempDir();
}

using SongDialogGallery = AppFolders;

// Each picture has a block and a Desktop of its own, whose destructor destroys the layer and puts
// the global scales back. The stored song list is shared by the blocks, so open-list has to be
// shot before the block that empties it.
TEST_F(SongDialogGallery, EveryDialogDrawsItsArt) {
  loaders_test::LoaderServer server;
  std::vector<std::string> tracks;
  // One entry with markup characters in the artist, one without an artist and one without a song
  // name.
  for (const auto& [a, s] : std::vector<std::pair<std::string, std::string>>{
           {"Ann & the <Band>", "Slow Blues"}, {"", "Take 3"}, {"Bo", ""}})
    tracks.push_back(SongRecord::imported("1", "file:///c/x.mp3", "", a, s).trackXML());
  utils::UtilsAir::setStoredValue(StoredKeys::resetSongList, "2");
  utils::UtilsAir::setStoredValue(StoredKeys::transcriberSongList, nlohmann::json(tracks).dump());
  transcriber::LocalIndex::add(SongRecord::local(1, "file:///c/transcriber__1.mp3", "", ""));
  transcriber::LocalIndex::add(SongRecord::local(2, "file:///c/b.mp3", "Bea", "Practice"));

  // Lets two frames pass, then writes the picture. The check is not fatal, so a failed write is
  // reported by name and the later pictures are still taken.
  auto shoot = [&](Desktop& desk, const std::string& name) {
    desk.frame();
    desk.frame();
    EXPECT_TRUE(desk.d.writePng(folder() + "/" + name + ".png")) << name;
  };
  {
    Desktop desk;
    auto dlg = make<transcriber::OpenDialog>(desk.app, false, desk.layer.get());
    // Selects the entry without an artist, so the picture also shows a chosen row.
    desk.click(*dlg->listBox()->records()[1]);
    shoot(desk, "open-list");
    dlg->doCancel();
  }
  {
    Desktop desk;
    utils::UtilsAir::setStoredValue(StoredKeys::transcriberSongList, "");
    auto dlg = make<transcriber::OpenDialog>(desk.app, false, desk.layer.get());
    shoot(desk, "open-empty");
    dlg->doCancel();
  }
  {
    Desktop desk;
    auto dlg = make<transcriber::OpenDialogLocal>(desk.app, desk.layer.get());
    desk.click(*dlg->listBox()->row(0));
    shoot(desk, "open-local");
    dlg->doCancel();
  }
  {
    Desktop desk;
    auto dlg = make<transcriber::BrowseDialog>(desk.app, desk.layer.get());
    // The click moves the typing to this field; without the second click below, the address would
    // follow the artist's name.
    desk.click(*dlg->artist());
    desk.d.type("Ann & the <Band>");
    desk.click(*dlg->url());
    desk.d.type("http://example.org/slow-blues.mp3");
    shoot(desk, "browse");
    dlg->doCancel();
  }
  // The bar is set by hand instead of waiting for a download. The fractions become the file names
  // loader-30 and loader-80.
  for (double p : {0.3, 0.8}) {
    Desktop desk;
    auto dlg = make<transcriber::LoaderDialog>(
        desk.app, SongRecord::imported("1", "/nowhere.mp3", server.url("/gate/s"), "", ""),
        desk.layer.get());
    dlg->showProgress(p);
    shoot(desk, "loader-" + std::to_string(static_cast<int>(p * 100)));
    dlg->doCancel();
  }
  {
    Desktop desk;
    auto dlg = make<transcriber::LoaderDialog>(
        desk.app, SongRecord::imported("1", "/nowhere.mp3", server.url("/mp3/a.mp3"), "", ""),
        desk.layer.get());
    // The picture needs the finished state, so a load that never completes ends the test here.
    ASSERT_TRUE(desk.waitFor([&] { return dlg->loaded(); }));
    shoot(desk, "loader-done");
  }
  {
    Desktop desk;
    auto dlg = make<transcriber::LoaderDialog>(
        desk.app, SongRecord::imported("1", "/nowhere.mp3", server.url("/missing.mp3"), "", ""),
        desk.layer.get());
    // A failed download shows in the alert window, so its text is the sign to wait for.
    ASSERT_TRUE(desk.waitFor([&] { return !desk.alertText().empty(); }));
    shoot(desk, "loader-failed");
  }
}

}  // namespace
}  // namespace transcriber_test
