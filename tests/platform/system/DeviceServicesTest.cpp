/*
 * Puts the clipboard, browser, file picker, screen and keep-awake calls through the same checks
 * twice without a backend. The second pass first starts a Driver and lets it end, so anything
 * still pointing at that backend would show up in the checks that follow.
 */
#include <gtest/gtest.h>

#include <optional>

#include "../net/LoopPump.h"
#include "platform/core/Log.h"
#include "platform/system/Browser.h"
#include "platform/system/BrowserEvent.h"
#include "platform/system/Clipboard.h"
#include "platform/system/FilePicker.h"
#include "platform/system/Screen.h"
#include "platform/system/System.h"
#include "platform/testing/Driver.h"

namespace kvtest {
namespace {

using namespace platform;

// With no backend running, and again after one ended, the device services are the
// in-process ones: nothing leaves the process and nothing reaches a freed backend.
TEST(DeviceServicesTest, WithoutABackendNothingLeavesTheProcess) {
  Log::setQuiet(true);
  std::vector<std::string> failures;
  Subscription sub = Browser::events().on(BrowserEvent::OPEN_FAILED, [&](Event& e) {
    failures.push_back(static_cast<BrowserEvent&>(e).url);
  });
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "before any backend" : "after the backend ended");
    if (run == 1) {
      // The Driver lives just to the end of this block. Its clipboard text and orientation differ
      // from those set below, so a value left over from it would not pass for a new one.
      platform::testing::Driver driver(100, 100);
      Clipboard::setText("in the backend");
      ASSERT_TRUE(Browser::open("https://example.org/in"));
      EXPECT_EQ(driver.device().opened(), std::vector<std::string>{"https://example.org/in"});
      Screen::requestOrientation(Screen::UPSIDE_DOWN);
      driver.device().setDeviceOrientation(Screen::ROTATED_LEFT);
      EXPECT_EQ(Screen::orientation(), Screen::ROTATED_LEFT);
    }
    Clipboard::setText("kept here");
    EXPECT_EQ(Clipboard::text(), std::optional<std::string>("kept here"));
    // The subscription spans both passes. Without clearing, the first pass's failure would end the
    // second pass's wait at once.
    failures.clear();
    // Refused at once, yet the event still follows on a later turn.
    EXPECT_FALSE(Browser::open("https://example.org/"));
    ASSERT_TRUE(pumpUntil([&] { return !failures.empty(); }, 5));
    EXPECT_EQ(failures, std::vector<std::string>{"https://example.org/"});
    EXPECT_FALSE(FilePicker::available());
    Screen::requestOrientation(Screen::ROTATED_RIGHT);
    EXPECT_EQ(Screen::orientation(), Screen::ROTATED_RIGHT);  // remembered, nothing turns
    System::setKeepAwake(true);
    EXPECT_TRUE(System::keepAwake());
  }
  Log::setQuiet(false);
}

}  // namespace
}  // namespace kvtest
