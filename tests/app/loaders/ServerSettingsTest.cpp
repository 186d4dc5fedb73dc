// The server base URL setting: --server, then $KELVOR_SERVER_URL, else the embedded companion
// server, which the app's own loaders then reach for the catalog, a loop and the web pages.

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

#include "AppSettings.h"
#include "LoaderServer.h"
#include "ServerSettings.h"
#include "assets/KVEvent.h"
#include "assets/Preloader.h"
#include "platform/audio/Sound.h"
#include "platform/core/Ref.h"
#include "platform/net/UrlLoader.h"
#include "platform/system/Files.h"
#include "platform/testing/Driver.h"

namespace loaders_test {
namespace {

using platform::Event;

// Gives each test a known start: no server variable in the environment, a data folder inside the
// private one, and the log collected in memory. The settings are process-wide, so TearDown has to
// put them back.
class ServerSettingsTest : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    const char* env = std::getenv(ServerSettings::kEnvironmentVariable);
    // Copied into a string before unsetenv, because the pointer from getenv need not stay valid
    // once the environment changes.
    if (env) savedEnv_ = env;
    unsetenv(ServerSettings::kEnvironmentVariable);
    // Inside the test's own folder, so that the base TearDown removes what the embedded server
    // writes.
    platform::Files::setDataDir(dir_ + "/data");
    ServerSettings::setLogRequests(false);
    // Log lines may come from another thread than the test's, hence the lock here and in log().
    // The sink captures this, so it must be taken out before the fixture goes.
    platform::Log::setSink([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(logMutex_);
      log_ += line + "\n";
    });
  }
  void TearDown() override {
    // First of all, so that the embedded server is down before its log sink and data folder are
    // taken away.
    ServerSettings::shutdown();
    platform::Log::setSink(nullptr);
    platform::Files::setDataDir("");
    // An unset variable is put back as unset, not as an empty string.
    if (savedEnv_)
      setenv(ServerSettings::kEnvironmentVariable, savedEnv_->c_str(), 1);
    else
      unsetenv(ServerSettings::kEnvironmentVariable);
    LoaderTest::TearDown();
  }
  // Returns a copy made under the lock, which the caller can search while further lines arrive.
  std::string log() {
    std::lock_guard<std::mutex> lock(logMutex_);
    return log_;
  }

  std::optional<std::string> savedEnv_;
  std::mutex logMutex_;
  std::string log_;
};

TEST_F(ServerSettingsTest, OptionThenEnvironmentNoTrailingSlash) {
  struct Case {
    const char* option;
    const char* env;  // null: not set
    const char* url;  // null: refused
    const char* errorNames;
  };
  const Case cases[] = {
      {"http://songs.example/", nullptr, "http://songs.example", ""},
      {"", "https://songs.example/kelvor//", "https://songs.example/kelvor", ""},
      {"http://option.example", "http://env.example", "http://option.example", ""},
      {"HTTP://127.0.0.1:8080", "", "HTTP://127.0.0.1:8080", ""},
      {"ftp://songs.example", nullptr, nullptr, "--server"},
      {"http://songs.example/a b", nullptr, nullptr, "--server"},
      {"http://songs.example/?id=1", nullptr, nullptr, "--server"},
      {"http:///path", nullptr, nullptr, "--server"},
      {"", "javascript:alert(1)", nullptr, "KELVOR_SERVER_URL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " / " + (c.env ? c.env : "(unset)"));
    // Clears what the case before has configured; otherwise a refused address could leave the
    // earlier one standing and the check for kUnconfiguredURL would mean nothing.
    ServerSettings::shutdown();
    if (c.env)
      setenv(ServerSettings::kEnvironmentVariable, c.env, 1);
    else
      unsetenv(ServerSettings::kEnvironmentVariable);
    std::string error;
    bool ok = ServerSettings::configure(c.option, &error);
    // Checked for refused addresses too: a bad one must not fall back to the embedded server.
    EXPECT_FALSE(ServerSettings::embedded()) << "a configured server is not started here";
    if (c.url) {
      EXPECT_TRUE(ok) << error;
      EXPECT_EQ(ServerSettings::baseURL(), c.url);
    } else {
      EXPECT_FALSE(ok);
      // The message must name the place the bad value came from, the option or the variable, so
      // that the user knows which to correct.
      EXPECT_NE(error.find(c.errorNames), std::string::npos) << error;
      EXPECT_EQ(ServerSettings::baseURL(), ServerSettings::kUnconfiguredURL);
    }
  }
}

TEST_F(ServerSettingsTest, PathsJoinTheServerAddressWithOneSlash) {
  struct Case {
    const char* option;
    const char* base;
  };
  const Case cases[] = {
      {"http://songs.example/", "http://songs.example"},
      {"https://songs.example:8443/kelvor//", "https://songs.example:8443/kelvor"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // There is no shutdown between the cases, so each call must replace the address that the last
    // one set.
    ASSERT_TRUE(ServerSettings::configure(c.option));
    const std::string base = c.base;
    EXPECT_EQ(AppSettings::serverBaseURL(), base);
    EXPECT_EQ(AppSettings::serverBaseURL() + "/xml/allLoopMixers.php",
              base + "/xml/allLoopMixers.php");
    // These two end in a slash although the base has none, so the slash is added once, even for an
    // option given with two.
    EXPECT_EQ(AppSettings::websiteURL(), base + "/");
    EXPECT_EQ(AppSettings::brivvleURL(), base + "/brivvle/");
  }
}

// What `kelvor` with no options does at start.
TEST_F(ServerSettingsTest, WithNothingGivenTheEmbeddedServerServesTheApp) {
  ASSERT_TRUE(ServerSettings::configure(""));
  ASSERT_TRUE(ServerSettings::embedded());
  const std::string base = ServerSettings::baseURL();
  // With a start position of 0, rfind can match only at the beginning, so this tests the prefix
  // and leaves the port open.
  EXPECT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;
  EXPECT_NE(base.back(), '/');
  EXPECT_NE(log().find("embedded web server at " + base), std::string::npos) << log();
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/data/server"))
      << "accounts and uploads live in the user's data folder";

  platform::testing::Driver driver;
  // Shared by both loaders. It is asserted empty after the catalog load, so whatever is found
  // later belongs to the sound.
  std::vector<std::string> errors;
  std::vector<platform::Subscription> subs;
  auto catalog = platform::make<assets::Preloader>();
  bool catalogDone = false;
  subs.push_back(
      catalog->on(assets::Preloader::XML_LOAD_COMPLETE, [&](Event&) { catalogDone = true; }));
  subs.push_back(catalog->on(
      KVEvent::ERROR, [&](Event& e) { errors.push_back(static_cast<KVEvent&>(e).message); }));
  catalog->loadXML(base + "/xml/allLoopMixers.php");
  ASSERT_TRUE(driver.runUntil([&] { return catalogDone || !errors.empty(); }));
  ASSERT_TRUE(errors.empty()) << errors[0];
  // pugixml nodes are handles into the loader's document, so catalog must stay alive, with no
  // further load, while root and track are read.
  pugi::xml_node root = catalog->xml().document_element();
  const std::string loops = root.child("baseURL").text().get();
  EXPECT_EQ(loops, base + "/loops");
  pugi::xml_node track = root.child("song").child("track");
  // An ASSERT, because a null node would give an empty url below and the test would ask for the
  // bare loops folder.
  ASSERT_TRUE(track) << "the demo catalog has songs with tracks";

  auto songLoader = platform::make<assets::Preloader>();
  bool songDone = false;
  subs.push_back(
      songLoader->on(assets::Preloader::LOAD_COMPLETE, [&](Event&) { songDone = true; }));
  subs.push_back(songLoader->on(
      KVEvent::ERROR, [&](Event& e) { errors.push_back(static_cast<KVEvent&>(e).message); }));
  // The track's url is relative to the catalog's baseURL, and the slash between them is added
  // here.
  auto sound = songLoader->loadSound(loops + "/" + track.child("url").text().get());
  songLoader->listen();
  // Waiting for completion alone is enough, since a batch completes even when its sound fails; the
  // error check comes after.
  ASSERT_TRUE(driver.runUntil([&] { return songDone; }));
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_GT(sound->length(), 1000) << "a loop of several seconds";

  // The home screen's two web-site buttons open these pages of the same server.
  for (const char* page : {"/", "/brivvle/"}) {
    auto l = platform::make<platform::UrlLoader>();
    l->load(base + page);
    // The loader stops running on success and on failure alike; a failure then shows as a text
    // without "<html", and its error is printed.
    ASSERT_TRUE(driver.runUntil([&] { return !l->running(); }));
    EXPECT_NE(l->text().find("<html"), std::string::npos) << page << ": " << l->errorText();
  }
  catalog->destroy();
  songLoader->destroy();

  // TearDown calls shutdown again after this, so a second call must do no harm.
  ServerSettings::shutdown();
  EXPECT_FALSE(ServerSettings::embedded());
  EXPECT_EQ(ServerSettings::baseURL(), ServerSettings::kUnconfiguredURL);
}

}  // namespace
}  // namespace loaders_test
