// The microphone as the recorder sees it: fed samples arrive as blocks with gain applied,
// permission answers arrive as events, and a refused microphone delivers nothing.

#include <vector>

#include "AudioTestUtil.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/MicrophoneDataEvent.h"
#include "platform/backend/headless/HeadlessAudio.h"
#include "platform/backend/headless/HeadlessAudioCapture.h"

using namespace platform;

namespace {

// Runs each test against the headless audio backend, installed after the base setup and removed
// before the base teardown waits for outstanding work.
class MicrophoneTest : public audiotest::AudioTest {
 protected:
  void SetUp() override {
    audiotest::AudioTest::SetUp();
    HeadlessAudio::install();
  }
  void TearDown() override {
    HeadlessAudio::uninstall();
    audiotest::AudioTest::TearDown();
  }
  // Subscribes and collects every block.
  struct Taker {
    std::vector<std::vector<float>> blocks;
    Subscription sub;
    // The handler captures this, so a Taker must stay where it was built. Because sub is declared
    // after blocks, it is destroyed first, and listening ends before the storage goes.
    explicit Taker(Microphone& mic) {
      sub = mic.on<MicrophoneDataEvent>(Microphone::SAMPLE_DATA, [this](MicrophoneDataEvent& e) {
        // Copies the samples out, so the blocks stay readable after the event is over.
        blocks.emplace_back(e.samples(), e.samples() + e.count());
      });
    }
    std::vector<float> all() const {
      std::vector<float> v;
      for (auto& b : blocks) v.insert(v.end(), b.begin(), b.end());
      return v;
    }
  };
};

// Checks gain, block splitting and activity level together. A gain of 50 leaves samples unchanged
// and others scale by gain / 50: at 70, 0.3 becomes 0.3 * 1.4 = 0.42, and the expected activity is
// that level times 100, or 42.
TEST_F(MicrophoneTest, FedSamplesArriveAsBlocksWithGainApplied) {
  auto mic = Microphone::getMicrophone();
  ASSERT_TRUE(mic);
  // Turns off the withholding of quiet input, so the case with gain 0 still delivers its blocks of
  // zeros.
  mic->setSilenceLevel(0);
  struct Case {
    double gain;
    float out;  // for an input of 0.3
    double activity;
  } cases[] = {{50, 0.3f, 30}, {25, 0.15f, 15}, {70, 0.42f, 42}, {100, 0.6f, 60}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    mic->setGain(c.gain);
    // A new Taker for each case starts with no blocks, so the count below covers this feed alone.
    Taker taker(*mic);
    std::vector<float> in(5000, 0.3f);
    HeadlessAudio::feedMicrophone(in.data(), static_cast<int>(in.size()));
    ASSERT_EQ(taker.blocks.size(), 3u);  // 2048 + 2048 + 904
    EXPECT_EQ(taker.blocks[0].size(), Microphone::kBlockSamples);
    auto got = taker.all();
    ASSERT_EQ(got.size(), in.size());
    for (float v : got) ASSERT_NEAR(v, c.out, 1e-6);
    EXPECT_DOUBLE_EQ(mic->activityLevel(), c.activity);
  }
  // Loud input at high gain is held at full scale.
  mic->setGain(100);
  Taker taker(*mic);
  float loud[3] = {0.9f, -0.9f, 0.1f};
  HeadlessAudio::feedMicrophone(loud, 3);
  // Gain 100 doubles the input: 0.9 would be 1.8 and is cut to 1, while 0.1 becomes 0.2. The
  // comparison is exact, which works because doubling a float loses no precision.
  EXPECT_EQ(taker.all(), (std::vector<float>{1.0f, -1.0f, 0.2f}));
  // Activity follows the loudest sample; an average of the three magnitudes would give about 73.
  EXPECT_DOUBLE_EQ(mic->activityLevel(), 100);
}

// In each case, status is the permission before the request and answer is what the prompt is set
// to reply. A standing "denied" wins over a "granted" reply, and samples flow only where "granted"
// was heard.
TEST_F(MicrophoneTest, PermissionAnswersComeAsEvents) {
  struct Case {
    const char* status;
    const char* answer;
    const char* heard;
    bool samples;
  } cases[] = {
      {"granted", "granted", "granted", true},
      {"unknown", "granted", "granted", true},
      {"unknown", "denied", "denied", false},
      {"denied", "granted", "denied", false},  // refused earlier in the app's own prompt
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " → " << c.answer);
    HeadlessAudio::setMicrophonePermission(c.status, c.answer);
    auto mic = Microphone::getMicrophone();
    ASSERT_TRUE(mic);
    EXPECT_EQ(mic->permissionStatus(), c.status);
    std::vector<std::string> heard;
    auto sub = mic->on<PermissionEvent>(Microphone::PERMISSION_STATUS,
                                        [&](PermissionEvent& e) { heard.push_back(e.status); });
    mic->requestPermission();
    EXPECT_TRUE(heard.empty());  // the answer comes on a later turn
    AppLoop::instance().runPosted();
    EXPECT_EQ(heard, std::vector<std::string>{c.heard});
    Taker taker(*mic);
    float s[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    // Fed after the answer has been delivered, so the count shows the effect of the final
    // permission.
    HeadlessAudio::feedMicrophone(s, 4);
    EXPECT_EQ(taker.all().size(), c.samples ? 4u : 0u);
  }
}

TEST_F(MicrophoneTest, WithoutAnInputDeviceThereIsNoMicrophone) {
  HeadlessAudio::setMicrophoneSupported(false);
  EXPECT_FALSE(Microphone::isSupported());
  EXPECT_FALSE(Microphone::getMicrophone());
}

// Listening alone does not start the device: its state is brought up to date when the service
// pumps run, so each check follows a pump. The rates 22 and 44 stand for 22050 and 44100 Hz.
TEST_F(MicrophoneTest, CaptureRunsAtTheChosenRateWhileSomeoneListens) {
  auto mic = Microphone::getMicrophone();
  auto& device = HeadlessAudio::capture();
  mic->setRate(22);
  EXPECT_EQ(mic->rateHz(), 22050);
  AppLoop::instance().runServicePumps();
  EXPECT_FALSE(device.running);
  {
    Taker taker(*mic);
    AppLoop::instance().runServicePumps();
    EXPECT_TRUE(device.running);
    EXPECT_EQ(device.rateHz, 22050);
    // A rate changed during capture reaches the device at the next pump, with the listener still
    // attached.
    mic->setRate(44);
    AppLoop::instance().runServicePumps();
    EXPECT_EQ(device.rateHz, 44100);
  }
  // The Taker's subscription ended with the block above, so this pump finds no listener and stops
  // the device.
  AppLoop::instance().runServicePumps();
  EXPECT_FALSE(device.running);
  EXPECT_EQ(mic->activityLevel(), 0);
}

TEST_F(MicrophoneTest, SilenceIsWithheldOnlyAboveSilenceLevelZero) {
  auto mic = Microphone::getMicrophone();
  Taker taker(*mic);
  // On the 0 to 100 activity scale the quiet signal is at most 0.2 even at full gain, well under
  // the threshold of 10 set below.
  std::vector<float> quiet(44100, 0.001f), loud(2048, 0.5f);
  mic->setSilenceLevel(0);
  HeadlessAudio::feedMicrophone(quiet.data(), 44100);
  EXPECT_EQ(taker.all().size(), 44100u);

  taker.blocks.clear();
  mic->setSilenceLevel(10, 100);  // about two blocks of quiet pass, then nothing
  HeadlessAudio::feedMicrophone(quiet.data(), 44100);
  EXPECT_EQ(taker.all().size(), 2u * 2048);
  // One loud block is delivered at once after the withheld stretch. The blocks are not cleared
  // here, so the total grows from 4096 to 6144.
  HeadlessAudio::feedMicrophone(loud.data(), 2048);
  EXPECT_EQ(taker.all().size(), 3u * 2048);
}

}  // namespace
