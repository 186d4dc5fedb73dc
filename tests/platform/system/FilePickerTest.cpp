/*
 * Follows a file picker from browse() to its one answer: a chosen path, a cancel or an error. The
 * headless test tells the Driver's device what to answer, while the desktop tests run fake zenity
 * and kdialog scripts and check their arguments, exit status and output. PickLog writes each
 * answer down as a line of text, and the tests turn the loop until the expected number of lines is
 * there.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "../net/LoopPump.h"
#include "DesktopServicesTest.h"
#include "FakeProgram.h"
#include "platform/backend/DesktopDeviceServices.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Workers.h"
#include "platform/system/FilePicker.h"
#include "platform/testing/Driver.h"

namespace kvtest {
namespace {

using platform::DeviceServices;
using platform::Event;
using platform::FilePicker;
using platform::make;

const std::vector<FilePicker::Filter> kMp3{{"MP3 Files (.mp3)", "*.mp3"}};

// Turns a picker's three events into strings in the order they arrive. The handlers refer to the
// picker without owning it, so a test can still free it by clearing its own Ref.
struct PickLog {
  std::vector<std::string> events;
  std::vector<platform::Subscription> subs;
  void watch(FilePicker& p) {
    subs.push_back(p.on(FilePicker::SELECT, [this, &p](Event&) { events.push_back(p.path()); }));
    subs.push_back(p.on(FilePicker::CANCEL, [this](Event&) { events.push_back("cancel"); }));
    subs.push_back(p.on(FilePicker::ERROR, [this](Event& e) {
      events.push_back("error: " + static_cast<platform::ErrorEvent&>(e).text);
    }));
  }
};

TEST(HeadlessPickerTest, RecordsTheRequestAndAnswersAsTold) {
  platform::testing::Driver driver(200, 100);
  auto& device = driver.device();
  auto picker = make<FilePicker>();
  PickLog log;
  log.watch(*picker);

  device.setChooserAnswer("/home/u/Music/a song.mp3");
  ASSERT_TRUE(picker->browse("Open", kMp3));
  EXPECT_TRUE(log.events.empty());  // the answer comes on a later turn
  ASSERT_TRUE(pumpUntil([&] { return !log.events.empty(); }));
  EXPECT_EQ(log.events, std::vector<std::string>{"/home/u/Music/a song.mp3"});
  ASSERT_EQ(device.chooserRequests().size(), 1u);
  EXPECT_EQ(device.chooserRequests()[0].title, "Open");
  EXPECT_EQ(device.chooserRequests()[0].filters[0].description, "MP3 Files (.mp3)");
  EXPECT_EQ(device.chooserRequests()[0].filters[0].patterns, "*.mp3");

  // No path stands for a chooser closed without a choice.
  device.setChooserAnswer(std::nullopt);
  ASSERT_TRUE(picker->browse("Open", kMp3));
  EXPECT_FALSE(picker->browse("Open", kMp3));  // one at a time
  ASSERT_TRUE(pumpUntil([&] { return log.events.size() == 2; }));
  EXPECT_EQ(log.events.back(), "cancel");

  device.setChooserFailure("the chooser crashed");
  ASSERT_TRUE(picker->browse("Open", kMp3));
  ASSERT_TRUE(pumpUntil([&] { return log.events.size() == 3; }));
  EXPECT_EQ(log.events.back(), "error: the chooser crashed");

  // A picker freed before its answer hears nothing (and nothing crashes).
  device.setChooserAnswer("/x.mp3");
  auto gone = make<FilePicker>();
  ASSERT_TRUE(gone->browse("Open", kMp3));
  gone = nullptr;
  // Runs the loop's services with the answer still due and the picker already freed.
  platform::AppLoop::instance().runServices();

  device.setChooserAvailable(false);
  EXPECT_FALSE(FilePicker::available());
  EXPECT_FALSE(picker->browse("Open", kMp3));
}

// The desktop's chooser programs, faked on a private PATH.
class DesktopPickerTest : public kvtest::DesktopServicesTest {
 protected:
  // Both variables are fixed so that the tests do not depend on the session they run in. A named
  // display matters even though the fakes open no window: without one, available() says no.
  ScopedEnv display_{"DISPLAY", ":77"};
  ScopedEnv desktop_{"XDG_CURRENT_DESKTOP", "GNOME"};
};

TEST_F(DesktopPickerTest, RunsTheChooserWithoutAShell) {
  std::string marker = fake_.dir() + "/pwned";
  fake_.add("zenity", "echo '/home/u/My Music/b.mp3'");
  ASSERT_TRUE(FilePicker::available());
  auto picker = make<FilePicker>();
  PickLog log;
  log.watch(*picker);
  // The quotes, the $(...) and the semicolon would each mean something to a shell, and the marker
  // file would show that one had read them.
  std::string title = "Open \"$(touch " + marker + ")\"; touch " + marker;
  ASSERT_TRUE(picker->browse(title, {{"MP3 Files (.mp3)", "*.mp3;*.MP3"}}));
  ASSERT_TRUE(pumpUntil([&] { return !log.events.empty(); }));
  EXPECT_EQ(log.events, std::vector<std::string>{"/home/u/My Music/b.mp3"});
  // The filter is rewritten for zenity: description, a bar, then the patterns with spaces for
  // semicolons, so "*.mp3;*.MP3" becomes "*.mp3 *.MP3".
  EXPECT_EQ(fake_.args("zenity"),
            (std::vector<std::string>{"--file-selection", "--title=" + title,
                                      "--file-filter=MP3 Files (.mp3) | *.mp3 *.MP3"}));
  EXPECT_FALSE(platform::Files::exists(marker));
}

TEST_F(DesktopPickerTest, ClosingTheChooserOrFreeingThePickerCancels) {
  // Exit status 1 with no output counts as a cancel, unlike the status 5 in the last test, which
  // is an error.
  fake_.add("zenity", "exit 1");
  auto picker = make<FilePicker>();
  PickLog log;
  log.watch(*picker);
  ASSERT_TRUE(picker->browse("Open", kMp3));
  ASSERT_TRUE(pumpUntil([&] { return !log.events.empty(); }));
  EXPECT_EQ(log.events, std::vector<std::string>{"cancel"});

  // The user leaves the chooser open and the dialog that asked goes away.
  fake_.add("zenity", "exec /bin/sleep 30");
  ASSERT_TRUE(picker->browse("Open", kMp3));
  ASSERT_TRUE(pumpUntil([&] { return fake_.args("zenity").has_value(); }));
  picker = nullptr;
  // The script would sleep for 30 seconds, so the work can reach zero within 5 only if freeing the
  // picker also ends the chooser.
  EXPECT_TRUE(pumpUntil([] { return platform::AppLoop::instance().pendingWork() == 0; }, 5));
  EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(DesktopPickerTest, NoChooserMeansNoFilePicker) {
  // Nothing has been added to the private PATH yet, so there is no chooser to find.
  auto picker = make<FilePicker>();
  EXPECT_FALSE(FilePicker::available());
  EXPECT_FALSE(picker->browse("Open", kMp3));
  fake_.add("kdialog", "echo /k.mp3");
  {
    // A null value unsets the variable. With a chooser installed but neither display variable set,
    // the picker is still unavailable, and the answer turns to yes once the block ends and puts
    // them back.
    ScopedEnv noDisplay("DISPLAY", nullptr);
    ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_FALSE(FilePicker::available());
  }
  EXPECT_TRUE(FilePicker::available());
  PickLog log;
  log.watch(*picker);
  ASSERT_TRUE(picker->browse("Open", kMp3));
  ASSERT_TRUE(pumpUntil([&] { return !log.events.empty(); }));
  EXPECT_EQ(log.events, std::vector<std::string>{"/k.mp3"});
  auto args = fake_.args("kdialog");
  ASSERT_TRUE(args);
  EXPECT_EQ(args->at(0), "--title");
  EXPECT_EQ(args->at(2), "--getopenfilename");
  // kdialog takes the filter the other way round from zenity: patterns first, then the
  // description.
  EXPECT_EQ(args->back(), "*.mp3|MP3 Files (.mp3)");
}

TEST_F(DesktopPickerTest, AnOpenChooserEndsWithTheProgram) {
  fake_.add("zenity", "exec /bin/sleep 120");
  auto picker = make<FilePicker>();
  ASSERT_TRUE(picker->browse("Open", kMp3));
  // Waits for the script to have recorded its arguments, so that joinAll() meets a chooser that is
  // really running.
  ASSERT_TRUE(pumpUntil([&] { return fake_.args("zenity").has_value(); }));
  // What the runtime's end does: every worker is joined, so the chooser must close.
  auto start = std::chrono::steady_clock::now();
  platform::Workers::joinAll();
  // A chooser left to finish by itself would take 120 seconds, so staying under 60 shows that it
  // was ended.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_EQ(platform::Workers::runningCount(), 0);
}

TEST_F(DesktopPickerTest, AFailingChooserIsReportedWithWhatItSaid) {
  auto picker = make<FilePicker>();
  PickLog log;
  log.watch(*picker);
  fake_.add("zenity", "echo 'Gtk-WARNING: cannot open display: :77' >&2\nexit 5");
  ASSERT_TRUE(picker->browse("Open", kMp3));
  ASSERT_TRUE(pumpUntil([&] { return !log.events.empty(); }));
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0].rfind("error: ", 0), 0u) << log.events[0];
  EXPECT_NE(log.events[0].find("exit status 5"), std::string::npos) << log.events[0];
  // The first 7 characters are the "error: " that PickLog put in front.
  EXPECT_EQ(picker->error(), log.events[0].substr(7));
  // What the program wrote to its error output goes to the log, while the event carries the exit
  // status.
  EXPECT_TRUE(logged("cannot open display: :77"));

  // A chooser that cannot even start: browse() says no at once, and why.
  std::string zenity = fake_.bin() + "/zenity";
  // The script exists and is executable, so available() finds it, but its interpreter is missing
  // and starting it fails.
  platform::Files::writeText(zenity, "#!/nonexistent/interpreter\n");
  ::chmod(zenity.c_str(), 0755);
  ASSERT_TRUE(FilePicker::available());
  EXPECT_FALSE(picker->browse("Open", kMp3));
  EXPECT_NE(picker->error().find("cannot start zenity"), std::string::npos) << picker->error();
  // A failed start must not leave the picker marked as waiting, or later calls to browse() would
  // be refused.
  EXPECT_FALSE(picker->busy());
}

}  // namespace
}  // namespace kvtest
