/*
 * Checks which addresses the browser opener accepts and how a failed open comes back as an event.
 * One test runs on the headless Driver, whose device lists what was opened; the others run on the
 * desktop services with a fake xdg-open script found through PATH. FailureLog gathers the events,
 * and since these are raised on a later turn, the tests turn the loop before they read it.
 */
#include <gtest/gtest.h>

#include "../net/LoopPump.h"
#include "DesktopServicesTest.h"
#include "FakeProgram.h"
#include "platform/backend/DesktopDeviceServices.h"
#include "platform/core/Log.h"
#include "platform/core/Workers.h"
#include "platform/system/Browser.h"
#include "platform/system/BrowserEvent.h"
#include "platform/testing/Driver.h"

namespace kvtest {
namespace {

using platform::Browser;
using platform::BrowserEvent;
using platform::DeviceServices;

// Every OPEN_FAILED raised while it lives, as "url | reason".
struct FailureLog {
  std::vector<std::string> failures;
  // The handler holds this, so a log must stay where it was made. Declared after failures, sub is
  // destroyed first, before the vector it writes to.
  platform::Subscription sub =
      Browser::events().on(BrowserEvent::OPEN_FAILED, [this](platform::Event& e) {
        auto& b = static_cast<BrowserEvent&>(e);
        failures.push_back(b.url + " | " + b.reason);
      });
};

TEST(HeadlessBrowserTest, OpensOnlyWebAndFileAddresses) {
  platform::testing::Driver driver(200, 100);
  const std::vector<std::string> good = {"https://example.org/register.php",
                                         "HTTP://Example.org/a?b=1&c=2", "file:///tmp/a%20b.mp3"};
  for (const auto& url : good) EXPECT_TRUE(Browser::open(url)) << url;
  for (const char* bad :
       {"", "ftp://example.org/", "javascript:alert(1)", "-h", "--help http://x", "mailto:a@b",
        "http://a b", "https://x/\n--new", "file://otherhost/etc", "http:", "smb://share/x"})
    EXPECT_FALSE(Browser::open(bad)) << bad;
  EXPECT_EQ(driver.device().opened(), good);
  EXPECT_EQ(Browser::opened(), good);

  // A test can make the browser fail, the way a desktop without one does.
  FailureLog log;
  driver.device().setOpenFailure("no browser");
  // Being accepted and being opened are separate: open() still says true here, and the failure
  // arrives with the turn that advance(0) runs.
  EXPECT_TRUE(Browser::open("https://example.org/"));
  driver.advance(0);
  EXPECT_EQ(log.failures, std::vector<std::string>{"https://example.org/ | no browser"});
}

class DesktopBrowserTest : public kvtest::DesktopServicesTest {};

TEST_F(DesktopBrowserTest, HandsTheAddressToXdgOpenAsOneArgument) {
  fake_.add("xdg-open", "");
  std::string marker = fake_.dir() + "/pwned";
  // If a shell read this, the part after the semicolon would split at ${IFS} and create the marker
  // file. The address must arrive unchanged as a single argument.
  std::string url = "https://example.org/a?x=$(touch%20" + marker + ")&y=`id`;touch${IFS}" + marker;
  ASSERT_TRUE(Browser::open(url));
  ASSERT_TRUE(pumpUntil([&] { return fake_.args("xdg-open").has_value(); }, 5));
  EXPECT_EQ(fake_.args("xdg-open"), std::vector<std::string>{url});
  EXPECT_FALSE(platform::Files::exists(marker));
  EXPECT_FALSE(Browser::open("ftp://example.org/"));
}

TEST_F(DesktopBrowserTest, AFailingBrowserIsReportedWithTheAddress) {
  FailureLog log;
  const std::string url = "https://kelvor.example/";

  // Success: the opener ends well and nothing is raised.
  fake_.add("xdg-open", "exit 0");
  ASSERT_TRUE(Browser::open(url));
  ASSERT_TRUE(pumpUntil([] { return platform::AppLoop::instance().pendingWork() == 0; }, 10));
  // Turns the loop a little longer once the work is done, so that an event raised late would still
  // be caught.
  pumpFor(0.05);
  EXPECT_TRUE(log.failures.empty());

  // No browser on the desktop: xdg-open says so and exits 3.
  fake_.add("xdg-open", "echo 'xdg-open: no method available for opening' >&2\nexit 3");
  ASSERT_TRUE(Browser::open(url));
  ASSERT_TRUE(pumpUntil([&] { return !log.failures.empty(); }, 10));
  ASSERT_EQ(log.failures.size(), 1u);
  EXPECT_EQ(log.failures[0].rfind(url + " | ", 0), 0u) << log.failures[0];
  EXPECT_NE(log.failures[0].find("exit status 3"), std::string::npos) << log.failures[0];
  EXPECT_TRUE(logged("no method available for opening"));

  // No xdg-open at all: refused at once, and raised on a later turn.
  std::filesystem::remove(fake_.bin() + "/xdg-open");
  EXPECT_FALSE(Browser::open(url));
  // Still one entry: the second failure is not raised from inside open(), so a handler is not
  // entered while the caller is in that call.
  EXPECT_EQ(log.failures.size(), 1u);
  ASSERT_TRUE(pumpUntil([&] { return log.failures.size() == 2; }, 5));
  EXPECT_EQ(log.failures[1], url + " | xdg-open is not installed");
  // Two entries for three calls: the run that exited 3 had been accepted and counts, the one
  // refused at once does not.
  EXPECT_EQ(Browser::opened(), (std::vector<std::string>{url, url}));
}

}  // namespace
}  // namespace kvtest
