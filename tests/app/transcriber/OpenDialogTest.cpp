// The open dialog as a person uses it: the stored song list or the server's demo list,
// opening the clicked song, deleting an entry after the question, and the texts shown when
// there is nothing to list or the demo list did not arrive.

#include <httplib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "../foundation/AppFolders.h"
#include "../loaders/LoaderServer.h"
#include "OpenDialogTestRig.h"
#include "ServerSettings.h"
#include "StoredKeys.h"
#include "applications/transcriber/OpenDialog.h"
#include "objects/Confirm.h"
#include "objects/KVTextField.h"
#include "platform/system/Files.h"
#include "ui/ListBox.h"
#include "ui/UIButton.h"
#include "utils/UtilsAir.h"
#include "window/WinButton.h"

namespace transcriber_test {
namespace {

using platform::make;
using platform::Ref;
using transcriber::OpenDialog;
using utils::UtilsAir;

std::string track(const std::string& id, const std::string& artist, const std::string& name) {
  return transcriber::SongRecord::imported(id, "file:///cache/" + id + ".mp3",
                                           "http://h/" + id + ".mp3", artist, name)
      .trackXML();
}

void storeList(std::vector<std::string> tracks) {
  // Past the first two creations, so the reset leaves the list alone.
  UtilsAir::setStoredValue(StoredKeys::resetSongList, "2");
  // A JSON array of strings, each holding the XML of one track.
  UtilsAir::setStoredValue(StoredKeys::transcriberSongList, nlohmann::json(tracks).dump());
}

std::vector<std::string> labels(const OpenDialog& dlg) {
  std::vector<std::string> v;
  for (const auto& r : dlg.listBox()->records()) v.push_back(r->text);
  return v;
}

// A demo list of our own, served over HTTP.
struct DemoListServer {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  // Binding happens here and not on the thread, so the port is known before base() can be asked
  // for it; only the blocking listen call runs on the thread.
  explicit DemoListServer(std::string xml) {
    server.Get("/xml/demoSongList.php", [xml](const httplib::Request&, httplib::Response& res) {
      res.set_content(xml, "text/xml");
    });
    // One request per connection: an idle kept-alive connection would otherwise hold up the join
    // in the destructor.
    server.set_keep_alive_max_count(1);
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    // stop() only ends a server that has started listening.
    while (!server.is_running()) std::this_thread::yield();
  }
  ~DemoListServer() {
    // The order matters: listen_after_bind returns only once the server is stopped, so joining
    // first would wait forever.
    server.stop();
    thread.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
};

// The desktop is a member, so it outlives TearDown, while the server settings are shut down before
// the base class clears up.
struct OpenDialogTest : AppFolders {
  Desktop desk;
  void TearDown() override {
    ServerSettings::shutdown();
    AppFolders::TearDown();
  }
  // A demo list arrives later than the frame run here, so callers with demo set still have to wait
  // for rows or a message. The Ref keeps the dialog usable after the layer has closed it.
  Ref<OpenDialog> open(bool demo) {
    auto dlg = make<OpenDialog>(desk.app, demo, desk.layer.get());
    desk.frame();
    return dlg;
  }
};

TEST_F(OpenDialogTest, ListsTheStoredSongsAndOpensTheOneClicked) {
  storeList({track("3", "Ann", "Third"), track("2", "", "Second"), track("1", "Bo", "")});
  auto dlg = open(false);
  // Without an artist the separator stays, as in " - Second"; without a name the file address
  // takes its place.
  EXPECT_EQ(labels(*dlg),
            (std::vector<std::string>{"Ann - Third", " - Second", "Bo - file:///cache/1.mp3"}));
  EXPECT_EQ(dlg->message(), nullptr);

  desk.click(*dlg->btnOpen());  // nothing chosen yet
  EXPECT_TRUE(desk.app.chosen.empty());
  EXPECT_TRUE(desk.dialogOpen());

  desk.click(*dlg->listBox()->records()[1]);
  desk.click(*dlg->btnOpen());
  ASSERT_EQ(desk.app.chosen.size(), 1u);
  EXPECT_EQ(desk.app.chosen[0].id(), "2");
  EXPECT_EQ(desk.app.chosen[0].songName(), "Second");
  EXPECT_FALSE(desk.dialogOpen());
}

TEST_F(OpenDialogTest, NothingToListShowsTheEmptyText) {
  // No value, an empty array, an array whose only track is broken XML, and text that is not JSON
  // all end in the same message.
  for (const char* stored : {"", "[]", "[\"<track\"]", "not json"}) {
    SCOPED_TRACE(stored);
    UtilsAir::setStoredValue(StoredKeys::resetSongList, "2");
    UtilsAir::setStoredValue(StoredKeys::transcriberSongList, stored);
    auto dlg = open(false);
    ASSERT_NE(dlg->message(), nullptr);
    // rfind with position 0 matches only at the very start, so this checks the opening words and
    // leaves the rest of the text free.
    EXPECT_EQ(dlg->message()->text().rfind("You don't have any files to open yet.", 0), 0u)
        << dlg->message()->text();
    EXPECT_TRUE(dlg->rows().empty());
    dlg->doCancel();
    EXPECT_FALSE(desk.dialogOpen());
  }
}

TEST_F(OpenDialogTest, DeleteAsksFirstAndDeletingTheLastEntryLeavesAnEmptyList) {
  storeList({track("8", "Ann & Co <b>", "Only")});
  auto dlg = open(false);
  ASSERT_EQ(labels(*dlg), std::vector<std::string>{"Ann & Co <b> - Only"});
  desk.click(*dlg->listBox()->records()[0]);

  desk.click(*dlg->btnDelete());
  ASSERT_NE(dlg->confirmation(), nullptr);
  // The names appear as typed: the <b> is neither taken for markup nor escaped.
  EXPECT_EQ(dlg->confirmation()->tf()->text(),
            "Are you sure you want to delete Ann & Co <b> - Only?");
  desk.click(*dlg->confirmation()->btnNo());
  EXPECT_EQ(dlg->rows().size(), 1u);

  // The row is not clicked again: the selection survives the answer No.
  desk.click(*dlg->btnDelete());
  desk.click(*dlg->confirmation()->btnYes());
  // The last deletion leaves an empty array and not an empty value; the dialog shows the same
  // message for both.
  EXPECT_EQ(UtilsAir::getStoredValue(StoredKeys::transcriberSongList), "[]");
  EXPECT_TRUE(dlg->rows().empty());
  ASSERT_NE(dlg->message(), nullptr);
  EXPECT_EQ(dlg->message()->text().rfind("You don't have any files", 0), 0u);
}

TEST_F(OpenDialogTest, DeleteWhileTheDemoListShowsRemovesTheStoredEntryAndShowsTheStoredList) {
  storeList({track("4", "Mine", "Kept apart"), track("5", "Mine", "Stays")});
  // The second record sits inside a group and its track has no id, yet it is listed after the
  // first as an ordinary entry.
  DemoListServer demo(
      "<songs><record><from>kelvor</from><track id=\"4\"><file>d.mp3</file><artist>Demo</artist>"
      "<songName>One</songName></track></record><group><record><track><file>e.mp3</file>"
      "<artist>Deep</artist><songName>Two</songName></track></record></group></songs>");
  // The address has to be set before the dialog is opened, since the dialog asks this server for
  // its list.
  ASSERT_TRUE(ServerSettings::configure(demo.base()));
  auto dlg = open(true);
  ASSERT_TRUE(desk.waitFor([&] { return !dlg->rows().empty(); }));
  EXPECT_EQ(labels(*dlg), (std::vector<std::string>{"Demo - One", "Deep - Two"}));
  EXPECT_TRUE(dlg->records()[0].fromServer());

  // The demo song chosen has id 4, as does the first stored entry. Confirming removes that stored
  // entry and leaves 5, and the dialog turns from the demo list to the stored one.
  desk.click(*dlg->listBox()->records()[0]);
  desk.click(*dlg->btnDelete());
  desk.click(*dlg->confirmation()->btnYes());
  EXPECT_FALSE(dlg->showingDemo());
  EXPECT_EQ(labels(*dlg), std::vector<std::string>{"Mine - Stays"});
}

TEST_F(OpenDialogTest, ADemoListThatDoesNotArriveIsReportedInTheDialog) {
  loaders_test::LoaderServer other;                      // answers 404 for the demo list
  const std::string unreachable = "http://127.0.0.1:1";  // nothing listens there
  // One address answers with an error status, the other refuses the connection; both must end in a
  // message instead of an empty dialog.
  for (const std::string& base : {other.url(""), unreachable}) {
    SCOPED_TRACE(base);
    ASSERT_TRUE(ServerSettings::configure(base));
    auto dlg = open(true);
    ASSERT_TRUE(desk.waitFor([&] { return dlg->message() != nullptr; }));
    const std::string shown = dlg->message()->text();
    EXPECT_EQ(shown.rfind(OpenDialog::kDemoFailure, 0), 0u) << shown;
    // More than four characters have to follow the fixed text, so a bare separator or a line break
    // would not pass as a reason.
    EXPECT_GT(shown.size(), std::string(OpenDialog::kDemoFailure).size() + 4)
        << "the reason follows";
    EXPECT_TRUE(dlg->rows().empty());
    dlg->doCancel();
  }
}

TEST_F(OpenDialogTest, TheCompanionServersDemoListIsListed) {
  ASSERT_TRUE(ServerSettings::configure(""));
  auto dlg = open(true);
  // Waiting for a message as well as for rows lets a failure end the wait early, and the next line
  // then prints its text. That text is read only if the assertion fails, so the null pointer of
  // the good case is not followed.
  ASSERT_TRUE(desk.waitFor([&] { return !dlg->rows().empty() || dlg->message(); }));
  ASSERT_EQ(dlg->message(), nullptr) << dlg->message()->text();
  for (std::size_t i = 0; i < dlg->rows().size(); ++i) {
    // The first column counts from 1 in list order, so row 0 holds "1"; rows and records run in
    // parallel.
    EXPECT_EQ(dlg->rows()[i][0], std::to_string(i + 1));
    EXPECT_TRUE(dlg->records()[i].fromServer());
    EXPECT_FALSE(dlg->records()[i].file().empty());
  }
  dlg->doCancel();
}

}  // namespace
}  // namespace transcriber_test
