// The Transcriber's loader against a real web server: progress on every poll, a batch that
// completes with the sounds that worked, and XML requests (gets and form posts) that complete
// together.

#include <algorithm>
#include <map>

#include "LoaderServer.h"
#include "platform/audio/Sound.h"
#include "platform/testing/Driver.h"
#include "utils/Preloader.h"
#include "platform/core/Ref.h"
#include "platform/core/ErrorEvent.h"

namespace loaders_test {
namespace {

using platform::Event;
using platform::Ref;
using platform::Sound;
using utils::Preloader;

// Notes the time and percentage of each progress event besides the completions, so a test can
// compare the last poll with the completion it led to.
struct Watcher {
  explicit Watcher(platform::testing::Driver& d) : driver(d) {}
  void watch(Preloader& p) {
    // Holds the loader by reference in order to read its percentage at the moment of the event, so
    // the loader must be alive whenever this runs.
    subs.push_back(p.on(Preloader::LOAD_PROGRESS, [this, &p](Event&) {
      progress.push_back({driver.now(), p.percentage()});
    }));
    for (const char* type : {Preloader::LOAD_COMPLETE, Preloader::XML_LOAD_COMPLETE})
      subs.push_back(p.on(type, [this, type](Event&) { times[type].push_back(driver.now()); }));
    // Only XML failures are collected from the loader; a sound's failure is noted on the sound
    // itself.
    subs.push_back(p.on(Preloader::XML_LOAD_ERROR, [this](Event& e) {
      xmlErrors.push_back(static_cast<platform::ErrorEvent&>(e).text);
    }));
  }
  // When the last sound ended, loaded or failed: the batch counts from there.
  void watch(Sound& s) {
    subs.push_back(s.on(Event::COMPLETE, [this](Event&) { lastSoundAt = driver.now(); }));
    subs.push_back(
        s.on(platform::ErrorEvent::ERROR, [this](Event&) { lastSoundAt = driver.now(); }));
  }
  int count(const std::string& type) { return static_cast<int>(times[type].size()); }
  double at(const std::string& type) { return times[type].empty() ? -1 : times[type].front(); }

  platform::testing::Driver& driver;
  std::vector<std::pair<double, double>> progress;  // time, percentage
  std::map<std::string, std::vector<double>> times;
  std::vector<std::string> xmlErrors;
  double lastSoundAt = -1;
  std::vector<platform::Subscription> subs;
};

using UtilsPreloaderTest = LoaderTest;

TEST_F(UtilsPreloaderTest, MediaBatchCompletesWithTheSoundsThatWorked) {
  // In the second case the only load has ended before anyone polls, so the loader must find that
  // out from the sound's state and not from an event during the poll.
  struct Case {
    const char* name;
    std::vector<std::string> addresses;
    bool failBeforeListening;  // wait for every load to end before the first poll
  };
  const Case cases[] = {
      {"three sounds, one failing",
       {server_.url("/mp3/a.mp3"), server_.url("/missing.mp3"), server_.url("/mp3/b.mp3")},
       false},
      {"a failed sole sound, failed before the first tick", {server_.url("/missing.mp3")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::Driver driver;
    Watcher w(driver);
    auto p = platform::make<Preloader>();
    w.watch(*p);
    std::vector<Ref<Sound>> sounds;
    for (const auto& a : c.addresses) {
      sounds.push_back(p->loadSound(a));
      w.watch(*sounds.back());
    }
    if (c.failBeforeListening) {
      // The loads run without _listen(), which starts only the polling, so all of them can end
      // here before the first tick.
      ASSERT_TRUE(driver.runUntil([&] {
        return std::none_of(sounds.begin(), sounds.end(), [](auto& s) { return s->isLoading(); });
      }));
    }
    const double listenedAt = driver.now();
    p->_listen();
    ASSERT_TRUE(driver.runUntil([&] { return w.count(Preloader::LOAD_COMPLETE) > 0; }));
    const double doneAt = w.at(Preloader::LOAD_COMPLETE);

    // An ASSERT, because front() and back() below need at least one element.
    ASSERT_FALSE(w.progress.empty());
    // Comparing the doubles exactly works because both events are raised in the same tick, with no
    // virtual time passing between them.
    EXPECT_EQ(w.progress.back().first, doneAt) << "the last poll raises progress, then completes";
    EXPECT_EQ(w.progress.front().first, listenedAt + Preloader::kPollMs);
    // Failed sounds are not complete, so this counts only the ones that loaded.
    int good = static_cast<int>(
        std::count_if(sounds.begin(), sounds.end(), [](auto& s) { return s->isComplete(); }));
    if (c.failBeforeListening) {
      EXPECT_EQ(good, 0);
      EXPECT_EQ(w.progress.size(), 1u) << "complete at the first tick";
      // With nothing loaded the percentage must still be a plain 0, and the batch completes all
      // the same.
      EXPECT_EQ(w.progress.front().second, 0);
    } else {
      EXPECT_EQ(good, static_cast<int>(sounds.size()) - 1);
      // A sound that ends just after a tick waits almost a whole interval for the next, and that
      // is the longest gap allowed, with 20 ms to spare.
      EXPECT_LE(doneAt - w.lastSoundAt, Preloader::kPollMs + 20) << "no delay after the poll";
      // Reaches 1 although one of the three failed, so the failed sound must not hold the
      // percentage down.
      EXPECT_DOUBLE_EQ(w.progress.back().second, 1.0);
    }
    // Counted before the clock moves on, so that one further poll would change the number.
    const std::size_t polls = w.progress.size();
    driver.advance(500);
    EXPECT_EQ(w.progress.size(), polls) << "the media poll stopped with the batch";
    EXPECT_EQ(w.count(Preloader::LOAD_COMPLETE), 1);
    p->destroy();
  }
}

TEST_F(UtilsPreloaderTest, TwoXmlLoadsCompleteTogetherAndXmlIsTheFirst) {
  platform::testing::Driver driver;
  Watcher w(driver);
  auto p = platform::make<Preloader>();
  w.watch(*p);
  // Held at its gate, so the load started first is the last to be answered.
  p->loadXML(server_.url("/gate/first?xml=1"));
  // Passing variables makes this a form post, where the load without them is a get.
  p->loadXML(server_.url("/echo.xml"), Preloader::Variables{{"name", "Jo Ann"}, {"type", "login"}});
  p->_listenXML();

  // The post answers at once; the first request still waits.
  ASSERT_TRUE(driver.runUntil([&] { return !server_.requests().empty(); }));
  driver.advance(300);
  // One of two answers is in, and many polls have passed; the event must wait for both.
  EXPECT_EQ(w.count(Preloader::XML_LOAD_COMPLETE), 0);
  // The gated request is listed only when it is answered, so the post comes first. The space in
  // "Jo Ann" is sent as a plus sign.
  EXPECT_EQ(server_.requests().front(), "POST /echo.xml name=Jo+Ann&type=login");

  server_.open("first");
  ASSERT_TRUE(driver.runUntil([&] { return w.count(Preloader::XML_LOAD_COMPLETE) > 0; }));
  EXPECT_EQ(server_.requests().back(), "GET /gate/first?xml=1") << "a plain get, no suffix";
  // The document kept is that of the first load asked for, not of the first answered, which was
  // the echo.
  EXPECT_STREQ(p->xml().child("gate").attribute("name").value(), "first");
  EXPECT_TRUE(w.xmlErrors.empty());
  driver.advance(200);
  EXPECT_EQ(w.count(Preloader::XML_LOAD_COMPLETE), 1);
  p->destroy();
}

// Unlike a failed sound, a failed XML load does not count as ended: the error is raised once and
// completion does not follow. A 404 and a good answer that does not parse must behave alike.
TEST_F(UtilsPreloaderTest, AFailedXmlLoadIsReportedAndKeepsTheBatchPending) {
  for (const char* path : {"/missing.xml", "/broken.xml"}) {
    SCOPED_TRACE(path);
    platform::testing::Driver driver;
    Watcher w(driver);
    auto p = platform::make<Preloader>();
    w.watch(*p);
    p->loadXML(server_.url(path));
    p->_listenXML();
    ASSERT_TRUE(driver.runUntil([&] { return !w.xmlErrors.empty(); }));
    // Gives the poll time to raise a completion or repeat the error, either of which would be
    // wrong.
    driver.advance(500);
    EXPECT_EQ(w.count(Preloader::XML_LOAD_COMPLETE), 0);
    ASSERT_EQ(w.xmlErrors.size(), 1u);
    EXPECT_NE(w.xmlErrors[0].find(path), std::string::npos) << w.xmlErrors[0];
    p->destroy();
  }
}

}  // namespace
}  // namespace loaders_test
