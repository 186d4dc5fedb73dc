// The Mixer/Recorder from the home screen: the button opens it below the bar, the song's
// name goes into the bar, the first take asks for the microphone, and Home ends it with no
// sound left playing and no take file left open. With $KV_SHOTS_DIR set, the desk is
// written there at three window sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "LoopMixerRig.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "applications/kvApp/DocClassAndroid.h"
#include "applications/loopMixer/DocClass.h"
#include "assets/Permissions.h"
#include "objects/Confirm.h"

using loopmixer_test::LoopMixerTest;

namespace {

bool heldOpen(const std::string& path) {
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code ec2;
    if (std::filesystem::read_symlink(fd.path(), ec2) == path) return true;
  }
  return false;
}

}  // namespace

class LoopMixerHubTest : public LoopMixerTest {
 protected:
  void SetUp() override {
    LoopMixerTest::SetUp();
    Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
    serveLoop("a.mp3", loopmixer_test::noiseLoop(44100, 31));
    serveLoop("b.mp3", loopmixer_test::noiseLoop(44100, 32));
    serveLoop("c.mp3", loopmixer_test::noiseLoop(44100, 33));
    serveCatalog({{{"Drums", "a.mp3", "0.8", "-0.3"},
                   {"Bass", "b.mp3", "0.6", "0.2", "true"},
                   {"Keys", "c.mp3", "0.4"}},
                  {{"Other", "a.mp3"}}});
  }
};

TEST_F(LoopMixerHubTest, OpensFromHomeRecordsAndHomeLeavesNothingBehind) {
  assets::Permissions::forgetMicrophoneAnswer();
  auto& d = driver;
  auto made = platform::make<kvApp::DocClassAndroid>(d.stage());
  kvApp::DocClassAndroid* hub = made.get();
  d.advance(20);
  d.click(*hub->homeButtons()[1]);
  d.advance(20);
  auto* root = dynamic_cast<loopMixer::DocClass*>(hub->mcLoopMixer());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->y(), kvApp::DocClass::topNavHeight);
  loopMixer::LoopMixer2& m = *root->loopMixer();
  ASSERT_TRUE(d.runUntil([&] { return m.loaded(); }, 30000));
  EXPECT_EQ(hub->barText(), "Song 1");
  ASSERT_EQ(m.trackCount(), 3);

  if (const char* dir = std::getenv("KV_SHOTS_DIR")) {
    d.click(*m.btnPlay());
    for (auto [w, h] : {std::pair{1280, 800}, std::pair{1920, 1080}, std::pair{800, 1280}}) {
      d.resize(w, h);
      for (int i = 0; i < 6; ++i) {
        d.pullAudio(735);
        d.advance(17);
      }
      d.writePng(std::string(dir) + "/mixer-" + std::to_string(w) + "x" + std::to_string(h) +
                 ".png");
    }
    d.resize(1280, 800);
    d.click(*m.btnStop());
  }

  // The first take asks; OK lets it record.
  d.click(*m.column(0)->armButton());
  d.click(*m.btnRec());
  Confirm* q = assets::Permissions::instance().question();
  ASSERT_NE(q, nullptr) << "the microphone was not asked for";
  d.click(*q->btnYes());
  for (int i = 0; i < 20; ++i) {
    d.pullAudio(1024);
    d.feedMicrophone(std::vector<float>(1024, 0.1f));
    d.advance(20);
  }
  ASSERT_TRUE(m.recorder(0)->recording());
  const std::string take = m.recorder(0)->takePath();
  EXPECT_TRUE(heldOpen(take));

  d.click(*hub->btnHome());
  d.advance(20);
  EXPECT_EQ(hub->mcLoopMixer(), nullptr);
  EXPECT_FALSE(heldOpen(take)) << "the take file was left open";
  EXPECT_TRUE(std::filesystem::exists(take));
  const auto after = d.pullAudio(8192);
  EXPECT_LT(*std::max_element(after.begin(), after.end()), 1e-6f) << "sound left playing";
}
