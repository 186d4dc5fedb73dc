// The loop mixer's loader against a real web server: a batch of sounds completes 500 ms after
// its last good load, failures raise "error" and stop holding the batch back, a reset forgets
// the earlier batch, and XML loads carry a fresh "r=" argument, joined to any query the
// address already has.

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "LoaderServer.h"
#include "assets/KVEvent.h"
#include "assets/Preloader.h"
#include "platform/audio/Sound.h"
#include "platform/system/Files.h"
#include "platform/testing/Driver.h"
#include "platform/core/Ref.h"

namespace loaders_test {
namespace {

using assets::Preloader;
using platform::Event;
using platform::Ref;
using platform::Sound;

// What a caller of the loader sees, with the virtual time of each event.
struct Watcher {
  // The driver is held by reference, so it must outlive the watcher; each test declares it first
  // for that reason.
  explicit Watcher(platform::testing::Driver& d) : driver(d) {}

  // The handlers capture this, so a Watcher must stay where it is once it has begun to watch: a
  // copy or a move would leave them writing to the old object.
  void watch(Preloader& p) {
    for (const char* type : {Preloader::LOAD_COMPLETE, Preloader::XML_LOAD_COMPLETE})
      subs.push_back(p.on(type, [this, type](Event&) { times[type].push_back(driver.now()); }));
    // A sound that fails has ended too: the batch counts from the last sound to end.
    subs.push_back(p.on(KVEvent::ERROR, [this](Event& e) {
      // The cast is unchecked and relies on whatever the loader raises under KVEvent::ERROR being
      // a KVEvent.
      errors.push_back(static_cast<KVEvent&>(e).message);
      lastSoundAt = driver.now();
    }));
  }
  // Only success is watched here, because a failed sound gets its time from the loader's error
  // event above. Each ending overwrites the one before, so lastSoundAt ends as the time of the
  // last.
  void watch(Sound& s) {
    subs.push_back(s.on(Event::COMPLETE, [this](Event&) { lastSoundAt = driver.now(); }));
  }
  // Indexing the map adds an empty list for a type not yet seen, which gives 0; that is also why
  // the method is not const.
  int count(const std::string& type) { return static_cast<int>(times[type].size()); }
  // Gives the time of the first event of the type, or -1 when there was none, so the tests wait
  // for a count above 0 before they do sums with it.
  double at(const std::string& type) { return times[type].empty() ? -1 : times[type].front(); }

  platform::testing::Driver& driver;
  std::map<std::string, std::vector<double>> times;
  std::vector<std::string> errors;
  // Stays -1 while no sound has ended, which for a batch without sounds is the whole test.
  double lastSoundAt = -1;
  std::vector<platform::Subscription> subs;
};

class AssetsPreloaderTest : public LoaderTest {
 protected:
  // baseDir is static and outlives the test that sets it. Left in place, it would still carry the
  // address of that test's server when the next test runs.
  void TearDown() override {
    Preloader::baseDir.clear();
    LoaderTest::TearDown();
  }
};

TEST_F(AssetsPreloaderTest, BatchCompletesHalfASecondAfterItsLastGoodLoad) {
  // The same bytes as the web sounds, read through a file address, so the case differs only in how
  // the sound is reached.
  const std::string fileUrl = platform::Files::fileUrl(writeFile("local.mp3", server_.mp3()));
  struct Case {
    const char* name;
    std::vector<std::string> addresses;
    int failures;
  };
  // The failures field counts the addresses that must end in an error event; all the others must
  // load. The last two cases have no good sound at all, yet the batch must still complete.
  const Case cases[] = {
      {"three sounds, one failing",
       {server_.url("/mp3/a.mp3"), server_.url("/missing.mp3"), server_.url("/mp3/b.mp3")},
       1},
      {"a file address next to a web one", {fileUrl, server_.url("/mp3/c.mp3")}, 0},
      {"data that is no MP3", {server_.url("/garbage.mp3"), server_.url("/mp3/d.mp3")}, 1},
      {"a failed sole sound", {server_.url("/missing.mp3")}, 1},
      {"no sounds", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new driver, watcher and loader for each case keep the clock and the event counts of one
    // case out of the next.
    platform::testing::Driver driver;
    Watcher w(driver);
    auto p = platform::make<Preloader>();
    w.watch(*p);
    std::vector<Ref<Sound>> sounds;
    for (const auto& a : c.addresses) {
      sounds.push_back(p->loadSound(a));
      // Watched before the driver runs again, so that the time of the sound's ending is recorded.
      w.watch(*sounds.back());
    }
    // With no sound to count from, the poll's start is the only reference, so it is noted just
    // before listen().
    const double listenedAt = driver.now();
    p->listen();
    EXPECT_EQ(p->percentage(), 0) << "the screen shows 0% before any size is known";

    ASSERT_TRUE(driver.runUntil([&] { return w.count(Preloader::LOAD_COMPLETE) > 0; }));
    EXPECT_EQ(static_cast<int>(w.errors.size()), c.failures);
    for (const auto& e : w.errors) EXPECT_NE(e.find("cannot load http"), std::string::npos) << e;
    int complete = static_cast<int>(
        std::count_if(sounds.begin(), sounds.end(), [](auto& s) { return s->isComplete(); }));
    EXPECT_EQ(complete, static_cast<int>(sounds.size()) - c.failures)
        << "every good sound has loaded before the batch says so";
    // The poll notices the last load within 50 ms, then waits 500 ms.
    const double from = std::max(w.lastSoundAt, listenedAt + Preloader::kPollMs);
    // Example: listening at 0 with the last sound ending at 130, the tick at 150 notices it and
    // the event comes at 650. The gap is 520, between 500 and 500 + 50 + 20. With no sounds
    // lastSoundAt is -1, so the count starts at the first tick, 50; the event at 550 gives a gap
    // of 500.
    const double gap = w.at(Preloader::LOAD_COMPLETE) - from;
    EXPECT_GE(gap, Preloader::kCompleteDelayMs);
    EXPECT_LE(gap, Preloader::kCompleteDelayMs + Preloader::kPollMs + 20);
    // Full progress is required only when each sound loaded and there was at least one; an empty
    // batch or one with a failure is left unchecked.
    if (complete > 0 && c.failures == 0) {
      EXPECT_DOUBLE_EQ(p->percentage(), 1.0);
    }

    // Long enough for another round of poll and delay, so a poll still running would show up as a
    // second event.
    driver.advance(1500);
    EXPECT_EQ(w.count(Preloader::LOAD_COMPLETE), 1) << "the poll stopped with the batch";
    p->destroy();
  }
}

// The gates hold the old loads open across the reset, so their endings arrive while the new batch
// is already being polled.
TEST_F(AssetsPreloaderTest, ResetForgetsTheLoadsOfTheEarlierBatch) {
  platform::testing::Driver driver;
  Watcher w(driver);
  auto p = platform::make<Preloader>();
  w.watch(*p);
  // The earlier song: one track that will load and one that will fail, both after the reset.
  Ref<Sound> oldTrack = p->loadSound(server_.url("/gate/old"));
  // The fail argument turns the answer behind the gate into a 404, so this load ends in an error
  // only once its gate opens.
  Ref<Sound> oldBroken = p->loadSound(server_.url("/gate/oldbroken?fail=1"));
  p->listen();
  // Covers the ticks at 50 and 100 ms, so the reset meets a poll that is already running.
  driver.advance(120);

  p->resetPreloader();
  Ref<Sound> track = p->loadSound(server_.url("/gate/new"));
  // Only the new track is watched, so lastSoundAt cannot be moved by the old one's success.
  w.watch(*track);
  p->listen();
  EXPECT_EQ(p->percentage(), 0);
  // One poll interval and a little more, so exactly the first tick after the second listen() has
  // passed.
  driver.advance(60);
  EXPECT_EQ(p->percentage(), 0) << "a tick before any byte arrived";

  server_.open("old");
  server_.open("oldbroken");
  // Waits on the sounds themselves, since the loader is expected to raise nothing for them.
  ASSERT_TRUE(driver.runUntil([&] {
    return oldTrack->isComplete() && oldBroken->loadState() == Sound::LoadState::Failed;
  }));
  // Longer than one poll plus the completion delay, 550 ms, so an event set off by the old track
  // would have arrived by now.
  driver.advance(800);
  EXPECT_EQ(w.count(Preloader::LOAD_COMPLETE), 0) << "the old track must not complete the batch";
  // GoogleTest evaluates the streamed message only when the check fails, and then the list has an
  // element, so errors[0] is valid. The same holds for the other checks of this form.
  EXPECT_TRUE(w.errors.empty()) << "the old batch's failure is not reported: " << w.errors[0];

  server_.open("new");
  ASSERT_TRUE(driver.runUntil([&] { return w.count(Preloader::LOAD_COMPLETE) > 0; }));
  EXPECT_GE(w.at(Preloader::LOAD_COMPLETE) - w.lastSoundAt, Preloader::kCompleteDelayMs);
  EXPECT_DOUBLE_EQ(p->percentage(), 1.0);
  p->destroy();
}

// The completion delay outlives the batch that started it, so a reset has to cancel that timer as
// well as the poll.
TEST_F(AssetsPreloaderTest, ResetCallsOffACompletionStillPending) {
  platform::testing::Driver driver;
  Watcher w(driver);
  auto p = platform::make<Preloader>();
  w.watch(*p);
  p->listen();
  driver.advance(60);  // the empty batch is complete; its event is 500 ms away
  p->resetPreloader();
  Ref<Sound> track = p->loadSound(server_.url("/gate/late"));
  p->listen();
  // The earlier batch's event was due at about 550 ms, and this runs the clock to 1060. The new
  // track is still held at its gate, so an event seen here could only be the old one.
  driver.advance(1000);
  EXPECT_EQ(w.count(Preloader::LOAD_COMPLETE), 0) << "the earlier batch's event must not come";
  server_.open("late");
  // The reset must cancel only the old event: the new batch still completes once its track loads.
  EXPECT_TRUE(driver.runUntil([&] { return w.count(Preloader::LOAD_COMPLETE) > 0; }));
  p->destroy();
}

TEST_F(AssetsPreloaderTest, XmlLoadsAnswerWithTheDocumentOrAnError) {
  const std::string fileUrl = platform::Files::fileUrl(
      writeFile("catalog.xml", "<catalog><song name=\"Local\"/></catalog>"));
  struct Case {
    const char* name;
    std::string address;
    const char* song;  // null: an error
  };
  const Case cases[] = {
      {"a catalog", server_.url("/catalog.xml"), "One"},
      {"a file address", fileUrl, "Local"},
      {"a missing catalog", server_.url("/missing.xml"), nullptr},
      {"text that is no XML", server_.url("/broken.xml"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::Driver driver;
    Watcher w(driver);
    auto p = platform::make<Preloader>();
    w.watch(*p);
    p->loadXML(c.address);
    // Stops at whichever outcome comes first, so a wrong one fails the checks below at once and
    // not by running out of time.
    ASSERT_TRUE(driver.runUntil(
        [&] { return w.count(Preloader::XML_LOAD_COMPLETE) > 0 || !w.errors.empty(); }));
    // Leaves time for a second event, such as an error following a completion, to show itself.
    driver.advance(100);
    if (c.song) {
      EXPECT_TRUE(w.errors.empty()) << w.errors[0];
      EXPECT_STREQ(p->xml().child("catalog").child("song").attribute("name").value(), c.song);
    } else {
      EXPECT_EQ(w.count(Preloader::XML_LOAD_COMPLETE), 0);
      // An ASSERT, because the next check indexes the list.
      ASSERT_EQ(w.errors.size(), 1u);
      // Takes the part after the last slash and puts the slash back, so an address ending in
      // /missing.xml is looked for as "/missing.xml", whatever surrounds it in the message.
      EXPECT_NE(w.errors[0].find("/" + c.address.substr(c.address.rfind('/') + 1)),
                std::string::npos)
          << "the message names the address: " << w.errors[0];
    }
    p->destroy();
  }
}

TEST_F(AssetsPreloaderTest, EveryXmlLoadDrawsANewSuffixAndOnlyTheFirstCompletes) {
  platform::testing::Driver driver;
  Watcher w(driver);
  auto p = platform::make<Preloader>();
  w.watch(*p);
  Preloader::baseDir = server_.url("");
  // The whole request line must match, with one to four digits as the suffix; group 2 holds those
  // digits.
  const std::regex suffixed(R"(GET /(catalog|echo)\.xml\?r=(\d{1,4}))");
  std::set<std::string> suffixes;
  // The last address has another root element, echo in place of catalog, which lets the final
  // check tell which document the loader kept.
  const char* addresses[] = {"/catalog.xml", "/catalog.xml", "/catalog.xml", "/catalog.xml",
                             "/echo.xml"};
  std::size_t n = 0;
  for (const char* a : addresses) {
    p->loadXML(a);
    ++n;
    ASSERT_TRUE(driver.runUntil([&] { return server_.requests().size() >= n; }));
    // The request has been seen by the server, but its answer must also reach the loader before
    // the next load starts.
    driver.advance(100);
    std::smatch m;
    const std::string seen = server_.requests().back();
    ASSERT_TRUE(std::regex_match(seen, m, suffixed)) << seen;
    suffixes.insert(m[2]);
  }
  // Two draws may happen to be equal, so the test asks only that the five are not all the same.
  EXPECT_GT(suffixes.size(), 1u);
  EXPECT_EQ(w.count(Preloader::XML_LOAD_COMPLETE), 1) << "an instance is for one catalog load";
  EXPECT_STREQ(p->xml().document_element().name(), "echo") << "xml is the last document";
  p->destroy();
}

TEST_F(AssetsPreloaderTest, TheSuffixJoinsAQueryTheAddressAlreadyHas) {
  struct Case {
    const char* address;
    // A regular expression, so the dots and question marks that must match literally are escaped.
    const char* request;  // what the server must see
  };
  const Case cases[] = {
      {"/catalog.xml", R"(GET /catalog\.xml\?r=\d{1,4})"},
      {"/catalog.xml?set=2", R"(GET /catalog\.xml\?set=2&r=\d{1,4})"},
      {"/catalog.xml?set=2&lang=en", R"(GET /catalog\.xml\?set=2&lang=en&r=\d{1,4})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    platform::testing::Driver driver;
    Watcher w(driver);
    auto p = platform::make<Preloader>();
    w.watch(*p);
    // The server lives as long as the test and its list grows from case to case, so the check
    // below counts from here.
    const std::size_t before = server_.requests().size();
    p->loadXML(server_.url(c.address));
    ASSERT_TRUE(driver.runUntil([&] { return w.count(Preloader::XML_LOAD_COMPLETE) > 0; }));
    ASSERT_EQ(server_.requests().size(), before + 1);
    const std::string seen = server_.requests().back();
    EXPECT_TRUE(std::regex_match(seen, std::regex(c.request))) << seen;
    p->destroy();
  }
}

}  // namespace
}  // namespace loaders_test
