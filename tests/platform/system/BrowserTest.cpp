#include <gtest/gtest.h>

#include "../net/LoopPump.h"
#include "FakeProgram.h"
#include "platform/core/Log.h"
#include "platform/system/Browser.h"
#include "platform/system/System.h"

namespace kvtest {
namespace {

using platform::Browser;
using platform::System;

class BrowserTest : public ::testing::Test {
 protected:
  void TearDown() override {
    System::setHeadless(false);
    Browser::clearOpened();
  }
};

TEST_F(BrowserTest, OpensOnlyWebAndFileAddresses) {
  System::setHeadless(true);
  const std::vector<std::string> good = {"https://example.org/register.php",
                                         "HTTP://Example.org/a?b=1&c=2", "file:///tmp/a%20b.mp3"};
  for (const auto& url : good) EXPECT_TRUE(Browser::open(url)) << url;
  for (const char* bad :
       {"", "ftp://example.org/", "javascript:alert(1)", "-h", "--help http://x", "mailto:a@b",
        "http://a b", "https://x/\n--new", "file://otherhost/etc", "http:", "smb://share/x"})
    EXPECT_FALSE(Browser::open(bad)) << bad;
  EXPECT_EQ(Browser::opened(), good);
}

TEST_F(BrowserTest, HandsTheAddressToXdgOpenAsOneArgument) {
  FakePrograms fake;
  ScopedEnv path("PATH", fake.bin().c_str());
  fake.add("xdg-open", "");
  std::string marker = fake.dir() + "/pwned";
  std::string url = "https://example.org/a?x=$(touch%20" + marker + ")&y=`id`;touch${IFS}" + marker;
  ASSERT_TRUE(Browser::open(url));
  ASSERT_TRUE(pumpUntil([&] { return fake.args("xdg-open").has_value(); }, 5));
  EXPECT_EQ(fake.args("xdg-open"), std::vector<std::string>{url});
  EXPECT_FALSE(platform::Files::exists(marker));

  EXPECT_FALSE(Browser::open("ftp://example.org/"));
  EXPECT_TRUE(Browser::opened().empty());  // not headless: nothing recorded
}

}  // namespace
}  // namespace kvtest
