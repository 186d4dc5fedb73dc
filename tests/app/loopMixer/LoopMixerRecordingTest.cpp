// Recording over the loops as a person does it: arm a strip, REC, play along, STOP, and the
// next PLAY has the take in time with the loops it was played against; UNDO takes the
// latest pass back; takes left on disk by an earlier run are offered back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "LoopMixerRig.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "objects/Confirm.h"
#include "platform/audio/Sound.h"
#include "platform/backend/headless/HeadlessAudio.h"

using loopmixer_test::bestLag;
using loopmixer_test::left;
using loopmixer_test::LoopMixerTest;
using platform::HeadlessAudio;

namespace {

constexpr int kLoop = 44100;
constexpr int kRoundTrip = 1323;  // 30 ms

std::vector<float> soundLeft(platform::Sound& s, int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  for (int f = 0; f < frames; f += 4096)
    s.extract(out.data() + static_cast<std::size_t>(f) * 2, std::min(4096, frames - f),
              f % s.frames());
  return left(out);
}

std::vector<float> sum(const std::vector<float>& a, const std::vector<float>& b) {
  std::vector<float> out(std::min(a.size(), b.size()));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = a[i] + b[i];
  return out;
}

}  // namespace

class LoopMixerRecordingTest : public LoopMixerTest {
 protected:
  void SetUp() override {
    LoopMixerTest::SetUp();
    for (int i = 0; i < 3; ++i)
      serveLoop("t" + std::to_string(i) + ".mp3",
                loopmixer_test::noiseLoop(kLoop, 11 + static_cast<unsigned>(i), 0.05f));
    // Quiet loops: what the takes hold (the microphone's gain on top) stays clear of clipping.
    serveCatalog({{{"One", "t0.mp3"}, {"Two", "t1.mp3"}, {"Three", "t2.mp3"}}});
  }
  void TearDown() override {
    HeadlessAudio::setLoopback(-1);
    LoopMixerTest::TearDown();
  }
  // One recording pass with only `track` armed, heard through the loopback.
  void recordPass(int track, int frames = 66150) {
    for (int i = 0; i < mixer->trackCount(); ++i)
      if (mixer->column(i)->isArmed != (i == track)) driver.click(*mixer->column(i)->armButton());
    driver.click(*mixer->btnRec());
    ASSERT_TRUE(mixer->btnRec()->isDown);
    // As a device delivers it: the input of several output blocks arrives together, late,
    // so only its clock stamps say where it belongs.
    for (int done = 0; done < frames; done += 3 * 700) {
      for (int k = 0; k < 3; ++k) driver.pullAudio(700);
      driver.advance(0);
    }
    driver.click(*mixer->btnStop());
    ASSERT_FALSE(mixer->recorder(track)->recording());
  }
  std::vector<float> take(int track) { return left(mixer->recorder(track)->take()); }
};

// The round trip is 30 ms and the latency setting says so. Pass 1 records track 1 over
// tracks 2 and 3; pass 2 records track 2 over take 1 and track 3. Each take holds the
// material it was played against at lag 0 (within a millisecond), and in the PLAY that
// follows the loop of track 3 and everything inside the takes land on the same frame.
TEST_F(LoopMixerRecordingTest, TakesLandInTimeWithTheLoopsTheyWerePlayedAgainst) {
  Utils::setStoredValue(StoredKeys::latency, "30");
  HeadlessAudio::setLoopback(kRoundTrip);
  auto& m = open();
  waitLoaded();
  const auto loop2 = soundLeft(*m.sound(1), kLoop), loop3 = soundLeft(*m.sound(2), kLoop);

  recordPass(0);
  ASSERT_TRUE(m.hasRecording(0));
  const auto take1 = take(0);
  ASSERT_GT(take1.size(), 30000u);
  const auto t1 = bestLag(take1, sum(loop2, loop3), 4000);
  EXPECT_LE(std::abs(t1.lag), 44) << "take 1 is " << t1.lag << " frames off";
  EXPECT_GT(t1.correlation, 0.9);

  recordPass(1);
  const auto take2 = take(1);
  const auto t2 = bestLag(take2, sum(take1, loop3), 4000);
  EXPECT_LE(std::abs(t2.lag), 44) << "take 2 is " << t2.lag << " frames off";
  EXPECT_GT(t2.correlation, 0.9);
  // Nothing else was shifted: the loops start at their beginning.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.latencyOffset(i), 0) << "track " << i + 1;

  driver.click(*m.btnPlay());
  const auto heard = left(play(kLoop));
  const auto l3 = bestLag(heard, loop3, 4000), l2 = bestLag(heard, loop2, 4000);
  EXPECT_LE(std::abs(l3.lag), 44) << "loop 3 lands " << l3.lag << " frames off";
  EXPECT_LE(std::abs(l2.lag), 44) << "loop 2 (inside the takes) lands " << l2.lag << " frames off";
  // What PLAY gives is the two takes and loop 3, frame for frame from the pass's start.
  double worst = 0;
  for (std::size_t k = 0; k < heard.size(); ++k) {
    const float want = (k < take1.size() ? take1[k] : 0) + (k < take2.size() ? take2[k] : 0) +
                       loop3[k % loop3.size()];
    worst = std::max<double>(worst, std::abs(heard[k] - want));
  }
  EXPECT_LT(worst, 1e-4);
  driver.click(*m.btnStop());

  // Track 1 soloed: the other strips' loops fall silent; both takes still sound.
  driver.click(*m.column(0)->soloButton());
  driver.click(*m.btnPlay());
  const auto soloed = left(play(8192));
  worst = 0;
  for (std::size_t k = 0; k < soloed.size(); ++k)
    worst = std::max<double>(worst, std::abs(soloed[k] - (take1[k] + take2[k])));
  EXPECT_LT(worst, 1e-4);
}

// UNDO brings back what the strips recorded in the latest pass had before: here no take,
// so the next PLAY plays the loop again. It is dim when there is nothing to undo.
TEST_F(LoopMixerRecordingTest, UndoTakesTheLatestPassBack) {
  HeadlessAudio::setLoopback(0);
  auto& m = open();
  waitLoaded();
  EXPECT_FALSE(m.btnUndo()->mouseEnabled());
  recordPass(0, 8192);
  ASSERT_TRUE(m.hasRecording(0));
  EXPECT_TRUE(m.btnUndo()->mouseEnabled());
  driver.click(*m.btnUndo());
  EXPECT_FALSE(m.hasRecording(0));
  EXPECT_FALSE(m.btnUndo()->mouseEnabled());
  driver.click(*m.btnPlay());
  EXPECT_EQ(m.channels().size(), 3u) << "track 1's loop plays again";
}

// A take outlives the tool: the next time the song opens, the question offers it back; OK
// brings it back (PLAY plays it instead of the loop), CANCEL removes the files.
TEST_F(LoopMixerRecordingTest, TakesFoundOnDiskAreOfferedBack) {
  HeadlessAudio::setLoopback(0);
  open();
  waitLoaded();
  recordPass(0, 22050);
  const auto kept = take(0);
  const std::string path = mixer->recorder(0)->takePath();
  closeMixer();
  ASSERT_TRUE(std::filesystem::exists(path));

  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "OK" : "CANCEL");
    open();
    waitLoaded();
    ASSERT_TRUE(driver.runUntil([this] { return mixer->recoverQuestion() != nullptr; }));
    Confirm* q = mixer->recoverQuestion();
    driver.click(keep ? *q->btnYes() : *q->btnNo());
    EXPECT_EQ(mixer->hasRecording(0), keep);
    if (keep) {
      const auto back = take(0);
      ASSERT_EQ(back.size(), kept.size());
      for (std::size_t i = 0; i < back.size(); i += 97) ASSERT_NEAR(back[i], kept[i], 1.0 / 16384);
      driver.click(*mixer->btnPlay());
      EXPECT_EQ(mixer->channels().size(), 2u) << "the take plays in place of track 1's loop";
    } else {
      EXPECT_FALSE(std::filesystem::exists(path));
    }
    closeMixer();
  }
  open();
  waitLoaded();
  driver.advance(500);
  EXPECT_EQ(mixer->recoverQuestion(), nullptr) << "nothing left to offer";
}
