// The Mixer/Recorder as a person meets it: the catalog loads, the first song's strips
// appear, PLAY starts every loop on one sample and they repeat without a gap, catalogs made
// by other hands play or say which strip failed and why, and the failures of the catalog
// itself are told.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "LoopMixerRig.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "applications/loopMixer/MixerColumnList.h"
#include "platform/audio/Sound.h"
#include "platform/display/Stage.h"
#include "platform/text/TextField.h"

using loopmixer_test::LoopMixerTest;
using loopmixer_test::TrackSpec;

namespace {

// What a playing sound gives at frame f of its loop (left side).
float at(platform::Sound& s, std::int64_t f) {
  float v[2] = {0, 0};
  s.extract(v, 1, f % s.frames());
  return v[0];
}

}  // namespace

// One song of three loops of different lengths, the second muted by the catalog: PLAY
// starts all three on the same mixer frame; what is heard is loop 1 plus loop 3, sample for
// sample, across several repeats of each (no gap at the seams); the muted strip shows M lit.
TEST_F(LoopMixerTest, PlayStartsEveryLoopOnOneSampleAndRepeatsWithoutAGap) {
  serveLoop("a.mp3", loopmixer_test::noiseLoop(22050, 1));
  serveLoop("b.mp3", loopmixer_test::noiseLoop(30000, 2));
  serveLoop("c.mp3", loopmixer_test::noiseLoop(33075, 3));
  serveCatalog({{{"Drums", "a.mp3"}, {"Bass", "b.mp3", "1", "0", "true"}, {"Keys", "c.mp3"}}});
  auto& m = open();
  waitLoaded();
  ASSERT_EQ(m.trackCount(), 3);
  EXPECT_TRUE(m.column(1)->muteButton()->isDown);
  EXPECT_FALSE(m.column(0)->muteButton()->isDown);
  // Gapless: each loop is exactly as long as what was encoded.
  EXPECT_EQ(m.sound(0)->frames(), 22050);
  EXPECT_EQ(m.sound(1)->frames(), 30000);
  EXPECT_EQ(m.sound(2)->frames(), 33075);

  driver.click(*m.btnPlay());
  EXPECT_TRUE(m.btnPlay()->isDown);
  EXPECT_EQ(m.channels().size(), 3u);
  const auto heard = loopmixer_test::left(play(3 * 33075));
  double worst = 0;
  for (std::size_t k = 0; k < heard.size(); ++k) {
    const auto f = static_cast<std::int64_t>(k);
    worst = std::max<double>(worst, std::abs(heard[k] - (at(*m.sound(0), f) + at(*m.sound(2), f))));
  }
  EXPECT_LT(worst, 1e-5) << "the loops are not on one sample, or a seam has a gap";

  // The meters follow the music.
  driver.advance(100);
  play(2048);
  driver.advance(50);
  EXPECT_GT(m.column(0)->leftMeter()->litCount(), 0);
  EXPECT_EQ(m.column(1)->leftMeter()->litCount(), 0);

  driver.click(*m.btnStop());
  EXPECT_FALSE(m.btnPlay()->isDown);
  EXPECT_TRUE(m.isStopped());
  const auto after = play(4096);
  EXPECT_LT(*std::max_element(after.begin(), after.end()), 0.01f);
}

// Ten minutes on, loops of three different lengths are still exactly where the first
// frame put them.
TEST_F(LoopMixerTest, LoopsAreStillSampleAlignedAfterTenMinutes) {
  serveLoop("a.mp3", loopmixer_test::noiseLoop(44100, 4));
  serveLoop("b.mp3", loopmixer_test::noiseLoop(29400, 5));
  serveLoop("c.mp3", loopmixer_test::noiseLoop(61740, 6));
  serveCatalog({{{"A", "a.mp3"}, {"B", "b.mp3"}, {"C", "c.mp3"}}});
  auto& m = open();
  waitLoaded();
  driver.click(*m.btnPlay());
  const std::int64_t tenMinutes = 44100LL * 600;
  for (std::int64_t done = 0; done < tenMinutes; done += 8192) driver.pullAudio(8192);
  const auto heard = loopmixer_test::left(driver.pullAudio(4096));
  const std::int64_t from = (tenMinutes + 8191) / 8192 * 8192;
  double worst = 0;
  for (std::size_t k = 0; k < heard.size(); ++k) {
    const std::int64_t f = from + static_cast<std::int64_t>(k);
    const double want = at(*m.sound(0), f) + at(*m.sound(1), f) + at(*m.sound(2), f);
    worst = std::max(worst, std::abs(heard[k] - want));
  }
  EXPECT_LT(worst, 1e-5);
}

// Catalogs made by other hands: a default namespace or a prefixed one, numbers with white
// space around them, "TRUE" (which is not "true"), a mono 22 050 Hz loop, a VBR loop and a
// file that is not there. The missing one is a strip that says it failed and why; the rest
// load, resampled to the mixer's rate, and play together.
TEST_F(LoopMixerTest, CatalogsNotMadeByUsPlayOrSayWhichStripFailed) {
  const auto mono = loopmixer_test::noiseLoop(22050, 7);  // one second at 22 050 Hz
  serveLoop("mono22.mp3", mono, 22050, 1);
  serveLoop("vbr.mp3", loopmixer_test::noiseLoop(44100, 8), 44100, 2, true);
  const std::vector<std::vector<TrackSpec>> songs = {
      {{"Mono", "mono22.mp3", " 0.5 ", "\t-1 ", "TRUE", "no"},
       {"Vbr", "vbr.mp3", "\n1\n", " 0.25", "false", "TRUE"},
       {"Gone", "missing.mp3"}}};
  const struct {
    const char* what;
    std::string xml;
  } catalogs[] = {
      {"plain", catalogXml(songs)},
      {"default namespace",
       catalogXml(songs, "<catalog xmlns=\"urn:example:loops\">", "</catalog>")},
      {"prefixed",
       catalogXml(songs, "<k:catalog xmlns:k=\"urn:example:loops\">", "</k:catalog>", "k:")},
  };
  for (const auto& c : catalogs) {
    SCOPED_TRACE(c.what);
    server.put("/catalog.xml", c.xml, "text/xml");
    auto& m = open();
    waitLoaded();
    ASSERT_EQ(m.trackCount(), 3);
    EXPECT_NEAR(m.column(0)->volume(), 0.5, 1e-9);
    EXPECT_NEAR(m.column(0)->pan(), -1, 1e-9);
    EXPECT_FALSE(m.column(0)->mute()) << "TRUE is not true";
    EXPECT_FALSE(m.column(1)->solo()) << "TRUE is not true";
    EXPECT_NEAR(m.column(1)->pan(), 0.25, 0.01);
    // Resampled to 44 100 Hz: one second either way; the VBR loop gapless.
    EXPECT_NEAR(static_cast<double>(m.sound(0)->frames()), 44100, 2);
    EXPECT_EQ(m.sound(1)->frames(), 44100);
    ASSERT_NE(m.column(2)->failureTag(), nullptr) << "the missing loop's strip says nothing";
    EXPECT_NE(m.column(2)->failureText()->text().find("404"), std::string::npos)
        << m.column(2)->failureText()->text();
    EXPECT_EQ(m.column(0)->failureTag(), nullptr);
    EXPECT_TRUE(alerts().empty());

    driver.click(*m.btnPlay());
    const auto heard = play(44100);
    // The mono loop is on the left only (pan −1) at half volume; the VBR loop on both.
    const auto l = loopmixer_test::left(heard);
    std::vector<float> vbr(44100), monoHeard(44100);
    for (int k = 0; k < 44100; ++k) {
      vbr[static_cast<std::size_t>(k)] = at(*m.sound(1), k);
      monoHeard[static_cast<std::size_t>(k)] = at(*m.sound(0), k);
    }
    EXPECT_EQ(loopmixer_test::bestLag(l, vbr, 50).lag, 0);
    EXPECT_EQ(loopmixer_test::bestLag(l, monoHeard, 50).lag, 0);
    closeMixer();
  }
}
