// The transport's rules and the screen around the strips: PLAY and REC while the song is
// still loading, a catalog that does not load or lists nothing, RAND, OPEN, dragging the
// strip area, and Home leaving nothing behind.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LoopMixerRig.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "applications/loopMixer/SongPicker.h"
#include "platform/display/Stage.h"
#include "platform/net/HttpSettings.h"
#include "platform/text/TextField.h"

using loopmixer_test::LoopMixerTest;
using loopmixer_test::TrackSpec;

namespace {

std::string textOf(platform::DisplayObject* o) {
  std::string out;
  if (auto* tf = dynamic_cast<platform::TextField*>(o)) out += tf->text() + "\n";
  if (auto* c = dynamic_cast<platform::Container*>(o))
    for (int i = 0; i < c->numChildren(); ++i) out += textOf(c->getChildAt(i));
  return out;
}

}  // namespace

class LoopMixerTransportTest : public LoopMixerTest {
 protected:
  void SetUp() override {
    LoopMixerTest::SetUp();
    serveLoop("a.mp3", loopmixer_test::noiseLoop(22050, 21));
    serveLoop("b.mp3", loopmixer_test::noiseLoop(22050, 22));
  }
  bool alertSays(const std::string& text) {
    for (Alert* a : alerts())
      if (textOf(a).find(text) != std::string::npos) return true;
    return false;
  }
};

// PLAY while the loops are still coming: both buttons go off, the alert says so, and the
// song does not start by itself once it has loaded.
TEST_F(LoopMixerTransportTest, PlayWhileLoadingSaysSoAndDoesNotStartLater) {
  serveCatalog({{{"A", "a.mp3"}, {"B", "b.mp3"}}});
  server.hold("/loops/b.mp3");
  auto& m = open();
  ASSERT_TRUE(driver.runUntil([&] { return m.trackCount() == 2; }));
  EXPECT_TRUE(m.loadingText()->visible());
  EXPECT_NE(m.loadingText()->text().find('%'), std::string::npos);
  driver.click(*m.btnPlay());
  EXPECT_FALSE(m.btnPlay()->isDown);
  EXPECT_FALSE(m.btnRec()->isDown);
  EXPECT_TRUE(alertSays(loopMixer::LoopMixer2::NOT_LOADED_ALERT));
  closeAlerts();
  server.release("/loops/b.mp3");
  waitLoaded();
  EXPECT_FALSE(m.loadingText()->visible());
  EXPECT_TRUE(m.channels().empty());
}

// REC while loading starts the pass at once with what has arrived; when loading ends,
// everything stops and REC goes off (PLAY was not down).
TEST_F(LoopMixerTransportTest, RecWhileLoadingStartsAtOnceAndStopsWhenLoaded) {
  serveCatalog({{{"A", "a.mp3"}, {"B", "b.mp3"}}});
  server.hold("/loops/b.mp3");
  auto& m = open();
  ASSERT_TRUE(driver.runUntil([&] { return m.trackCount() == 2; }));
  driver.click(*m.btnRec());
  EXPECT_TRUE(m.btnRec()->isDown);
  EXPECT_EQ(m.channels().size(), 2u);
  server.release("/loops/b.mp3");
  waitLoaded();
  EXPECT_FALSE(m.btnRec()->isDown);
  EXPECT_TRUE(m.isStopped());
  EXPECT_TRUE(m.channels().empty());
}

// A song whose loops do not come: STOP gives up on them at once; a server that sends so
// slowly that the song would take more than ten minutes is given up by itself (one that
// sends nothing at all is ended by the platform's stall rule). Either way the strips say why and
// the rest of the song plays.
TEST_F(LoopMixerTransportTest, LoopsThatDoNotComeAreGivenUpAndSaySo) {
  const struct {
    const char* what;
    std::function<void()> serve;
    std::function<void(loopMixer::LoopMixer2&)> act;
    const char* says;
  } cases[] = {
      {"STOP while loading", [this] { server.hold("/loops/b.mp3"); },
       [this](loopMixer::LoopMixer2& m) {
         ASSERT_TRUE(driver.runUntil([&] { return m.sound(0)->isComplete(); }));
         driver.click(*m.btnStop());
       },
       loopMixer::LoopMixer2::STOPPED_REASON},
      {"a trickle",
       [this] { server.trickle("/loops/b.mp3", 10000000, 200, 20,
                     loopmixer_test::encodeMp3(loopmixer_test::noiseLoop(22050, 23), 44100, 2, false));
       },
       {},
       "bytes a second"},
  };
  // The platform's own stall rule (30 s of real time) stays out of the way.
  platform::HttpSettings::app().stallTimeoutSec = 600;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    serveCatalog({{{"A", "a.mp3"}, {"B", "b.mp3"}}});
    c.serve();
    auto& m = open();
    ASSERT_TRUE(driver.runUntil([&] { return m.trackCount() == 2; }));
    if (c.act) c.act(m);
    ASSERT_TRUE(driver.runUntil([&] { return m.loaded(); }, 60000));
    ASSERT_NE(m.column(1)->failureTag(), nullptr);
    EXPECT_NE(m.column(1)->failureText()->text().find(c.says), std::string::npos)
        << m.column(1)->failureText()->text();
    EXPECT_EQ(m.column(0)->failureTag(), nullptr);
    driver.click(*m.btnPlay());
    EXPECT_EQ(m.channels().size(), 2u);
    closeMixer();
    server.release("/loops/b.mp3");
  }
}

// A catalog that does not load (404, or a 200 that is not XML) or lists no song: the
// person is told, with the reason; PLAY, REC and RAND say it again; OPEN still opens the
// song list (empty).
TEST_F(LoopMixerTransportTest, CatalogFailuresAreToldAndEveryButtonStaysSafe) {
  const struct {
    const char* what;
    const char* body;  // null: 404
    const char* says;
    const char* reason;
  } cases[] = {
      {"missing", nullptr, loopMixer::LoopMixer2::NO_CATALOG_ALERT, "404"},
      {"not XML", "<html><body>Oops", loopMixer::LoopMixer2::NO_CATALOG_ALERT, "not an XML"},
      {"no songs", "<catalog><baseURL>x</baseURL></catalog>", loopMixer::LoopMixer2::NO_SONGS_ALERT,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.body)
      server.put("/catalog.xml", c.body, "text/xml");
    else
      Utils::setStoredValue(StoredKeys::loopMixerXMLURL, server.url("/nothing.xml"));
    auto& m = open();
    ASSERT_TRUE(driver.runUntil([&] { return !alerts().empty(); }));
    EXPECT_TRUE(alertSays(c.says));
    EXPECT_TRUE(alertSays(c.reason));
    closeAlerts();
    EXPECT_EQ(m.trackCount(), 0);
    driver.click(*m.btnPlay());
    EXPECT_TRUE(alertSays(loopMixer::LoopMixer2::NOT_LOADED_ALERT));
    closeAlerts();
    if (std::string(c.what) != "no songs") {
      for (KVButton* b : {m.btnRec(), m.btnRand()}) {
        driver.click(*b);
        EXPECT_TRUE(alertSays(loopMixer::LoopMixer2::NO_CATALOG_ALERT));
        closeAlerts();
      }
      EXPECT_FALSE(m.btnRec()->isDown);
    }
    driver.click(*m.btnOpen());
    ASSERT_NE(m.songPicker(), nullptr);
    driver.runUntil([&] { return m.songPicker()->loader()->xml().document_element(); }, 1000);
    EXPECT_TRUE(m.songPicker()->listBox()->records().empty());
    closeMixer();
    Utils::setStoredValue(StoredKeys::loopMixerXMLURL, server.url("/catalog.xml"));
  }
}

// RAND with one song loads that song again; OPEN lists the songs and plays the one picked.
TEST_F(LoopMixerTransportTest, RandAndOpenPickSongs) {
  serveCatalog({{{"A", "a.mp3"}}});
  auto& m = open();
  waitLoaded();
  driver.click(*m.btnRand());
  EXPECT_FALSE(m.loaded()) << "the one song is loaded again";
  waitLoaded();
  EXPECT_EQ(m.trackCount(), 1);
  closeMixer();

  serveCatalog({{{"A", "a.mp3"}}, {{"A", "a.mp3"}, {"B", "b.mp3"}}});
  auto& m2 = open();
  waitLoaded();
  driver.click(*m2.btnOpen());
  loopMixer::SongPicker* picker = m2.songPicker();
  ASSERT_TRUE(driver.runUntil([&] { return picker->listBox()->records().size() == 2; }));
  driver.click(*picker->listBox()->records()[1]);
  driver.click(*picker->btnOpen());
  waitLoaded();
  EXPECT_EQ(m2.trackCount(), 2);
}

// The strip area follows the pointer dragged on the bar below it: never right of the
// transport column, and to the left no further than to keep the last strip in view; a
// resize that narrows the column moves a strip lying right of its new home back.
TEST_F(LoopMixerTransportTest, DraggingTheStripArea) {
  std::vector<TrackSpec> many;
  for (int i = 0; i < 12; ++i) many.push_back({"T" + std::to_string(i), "a.mp3"});
  serveCatalog({many});
  auto& m = open();
  waitLoaded();
  const double home = m.transport()->width();
  EXPECT_DOUBLE_EQ(m.stripArea()->x(), home);
  const auto bar = driver.centreOf(*m.scrollBar());
  auto drag = [&](double dx) {
    driver.press(bar.x, bar.y + 30);
    driver.advance(17);
    for (int s = 1; s <= 5; ++s) {
      driver.move(bar.x + dx * s / 5, bar.y + 30);
      driver.advance(17);
    }
    driver.release();
    driver.advance(17);
  };
  drag(200);
  EXPECT_DOUBLE_EQ(m.stripArea()->x(), home) << "dragged right of the transport column";
  drag(-300);
  EXPECT_NEAR(m.stripArea()->x(), home - 300, 1);
  drag(-5000);
  const double lastRight = m.stripArea()->x() + m.column(11)->x() + m.column(11)->width();
  EXPECT_NEAR(lastRight, 1280, 1) << "the last strip ends at the right edge";
  // The release ends the drag: moving afterwards moves nothing.
  const double x = m.stripArea()->x();
  driver.move(bar.x - 100, bar.y);
  driver.advance(17);
  EXPECT_DOUBLE_EQ(m.stripArea()->x(), x);

  drag(5000);
  driver.resize(1280, 500);  // a shorter stage: a narrower transport column
  driver.advance(17);
  EXPECT_LT(m.transport()->width(), home);
  EXPECT_DOUBLE_EQ(m.stripArea()->x(), m.transport()->width());
}
