#include <gtest/gtest.h>

#include "../net/LoopPump.h"
#include "FakeProgram.h"
#include "platform/system/FilePicker.h"
#include "platform/system/System.h"
#include "platform/core/Ref.h"

namespace kvtest {
namespace {

using platform::Event;
using platform::FilePicker;
using platform::make;
using platform::System;

const std::vector<FilePicker::Filter> kMp3{{"MP3 Files (.mp3)", "*.mp3"}};

struct PickLog {
  std::vector<std::string> events;
  std::vector<platform::Subscription> subs;
  void watch(FilePicker& p) {
    subs.push_back(p.on(FilePicker::SELECT, [this, &p](Event&) { events.push_back(p.path()); }));
    subs.push_back(p.on(FilePicker::CANCEL, [this](Event&) { events.push_back("cancel"); }));
  }
};

class FilePickerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    System::setHeadless(false);
    FilePicker::resetHeadless();
  }
};

TEST_F(FilePickerTest, HeadlessRecordsTheRequestAndAnswersAsTold) {
  System::setHeadless(true);
  auto picker = make<FilePicker>();
  PickLog log;
  log.watch(*picker);

  FilePicker::setHeadlessAnswer("/home/u/Music/a song.mp3");
  ASSERT_TRUE(picker->browse("Open", kMp3));
  EXPECT_TRUE(log.events.empty());  // the answer comes on a later turn
  ASSERT_TRUE(pumpUntil([&] { return !log.events.empty(); }));
  EXPECT_EQ(log.events, std::vector<std::string>{"/home/u/Music/a song.mp3"});
  ASSERT_EQ(FilePicker::headlessRequests().size(), 1u);
  EXPECT_EQ(FilePicker::headlessRequests()[0].title, "Open");
  EXPECT_EQ(FilePicker::headlessRequests()[0].filters[0].description, "MP3 Files (.mp3)");
  EXPECT_EQ(FilePicker::headlessRequests()[0].filters[0].patterns, "*.mp3");

  FilePicker::setHeadlessAnswer(std::nullopt);
  ASSERT_TRUE(picker->browse("Open", kMp3));
  EXPECT_FALSE(picker->browse("Open", kMp3));  // one at a time
  ASSERT_TRUE(pumpUntil([&] { return log.events.size() == 2; }));
  EXPECT_EQ(log.events.back(), "cancel");

  // A picker freed before its answer hears nothing (and nothing crashes).
  FilePicker::setHeadlessAnswer("/x.mp3");
  auto gone = make<FilePicker>();
  ASSERT_TRUE(gone->browse("Open", kMp3));
  gone = nullptr;
  platform::AppLoop::instance().runServices();

  FilePicker::setHeadlessAvailable(false);
  EXPECT_FALSE(FilePicker::available());
  EXPECT_FALSE(picker->browse("Open", kMp3));
}

class DesktopPickerTest : public FilePickerTest {
 protected:
  FakePrograms fake_;
  ScopedEnv path_{"PATH", fake_.bin().c_str()};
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
  std::string title = "Open \"$(touch " + marker + ")\"; touch " + marker;
  ASSERT_TRUE(picker->browse(title, {{"MP3 Files (.mp3)", "*.mp3;*.MP3"}}));
  ASSERT_TRUE(pumpUntil([&] { return !log.events.empty(); }));
  EXPECT_EQ(log.events, std::vector<std::string>{"/home/u/My Music/b.mp3"});
  EXPECT_EQ(fake_.args("zenity"),
            (std::vector<std::string>{"--file-selection", "--title=" + title,
                                      "--file-filter=MP3 Files (.mp3) | *.mp3 *.MP3"}));
  EXPECT_FALSE(platform::Files::exists(marker));
}

TEST_F(DesktopPickerTest, ClosingTheChooserOrFreeingThePickerCancels) {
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
  EXPECT_TRUE(pumpUntil([] { return platform::AppLoop::instance().pendingWork() == 0; }, 5));
  EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(DesktopPickerTest, NoChooserMeansNoFilePicker) {
  auto picker = make<FilePicker>();
  EXPECT_FALSE(FilePicker::available());
  EXPECT_FALSE(picker->browse("Open", kMp3));
  fake_.add("kdialog", "echo /k.mp3");
  {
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
  EXPECT_EQ(args->back(), "*.mp3|MP3 Files (.mp3)");
}

}  // namespace
}  // namespace kvtest
