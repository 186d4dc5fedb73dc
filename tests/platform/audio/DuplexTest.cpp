// Output and input on one sample clock: the headless loopback hears what was played an
// exact round trip later, and each captured block says at which output frame it arrived.

#include <cstdint>
#include <vector>

#include "AudioTestUtil.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/MicrophoneDataEvent.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/backend/headless/HeadlessAudio.h"
#include "platform/core/Ref.h"
#include "platform/testing/Driver.h"

using namespace platform;

namespace {

// One frame at full scale on both sides, then silence: the shortest first block ends it.
struct Impulse {
  Ref<Sound> sound = make<Sound>();
  Subscription sub;
  Impulse() {
    sub = sound->on<SampleDataEvent>(SampleDataEvent::SAMPLE_DATA, [](SampleDataEvent& e) {
      e.writeFrame(1.0f, 1.0f);
      for (int i = 0; i < 99; ++i) e.writeFrame(0, 0);
    });
  }
};

// Output frames (on the mixer's clock) of every captured sample that is not silent.
struct Heard {
  std::vector<std::int64_t> frames;
  std::vector<float> values;
  bool unstamped = false;
  Subscription sub;
  explicit Heard(Microphone& mic) {
    sub = mic.on<MicrophoneDataEvent>(Microphone::SAMPLE_DATA, [this](MicrophoneDataEvent& e) {
      if (e.outputFrame() < 0) unstamped = true;
      for (std::size_t i = 0; i < e.count(); ++i)
        if (e[i] != 0) {
          frames.push_back(e.outputFrame() + static_cast<std::int64_t>(i));
          values.push_back(e[i]);
        }
    });
  }
};

TEST(DuplexTest, AnImpulseComesBackExactlyOneRoundTripAfterTheFrameItPlayedAt) {
  Log::setQuiet(true);
  platform::testing::Driver driver(64, 64);
  auto mic = Microphone::getMicrophone();
  ASSERT_TRUE(mic);
  mic->setSilenceLevel(0);
  for (int roundTrip : {0, 256, 1323}) {
    SCOPED_TRACE(roundTrip);
    HeadlessAudio::setLoopback(roundTrip);
    Heard heard(*mic);
    driver.advance(0);  // the microphone starts listening
    driver.pullAudio(777);

    std::int64_t before = AudioEngine::instance().mixedFrames();
    Impulse impulse;
    auto ch = impulse.sound->play();
    auto out = driver.pullAudio(4096);
    std::int64_t played = -1;
    for (int i = 0; i < 4096; ++i)
      if (out[2 * i] == 1.0f) played = before + i;
    ASSERT_GE(played, before);
    driver.advance(0);  // the microphone takes in what arrived

    EXPECT_FALSE(heard.unstamped);
    ASSERT_EQ(heard.frames.size(), 1u);  // the impulse and nothing else
    EXPECT_FLOAT_EQ(heard.values[0], 1.0f);
    EXPECT_EQ(heard.frames[0] - played, roundTrip);
  }
}

}  // namespace
