// Measuring the round trip as a person at the settings screen would: the meter plays its
// bursts, the headless loopback brings them back after a known delay (with other sound in
// the room, or none), and the meter says how long that took, or why it cannot tell.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "StoredKeys.h"
#include "Utils.h"
#include "applications/loopMixer/LatencyMeter.h"
#include "assets/Permissions.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/backend/headless/HeadlessAudio.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Files.h"
#include "platform/testing/Driver.h"

using loopMixer::LatencyEvent;
using loopMixer::LatencyMeter;
using platform::HeadlessAudio;
using platform::Microphone;
using platform::Ref;

namespace {

constexpr double kFramesPerMs = 44.1;

// Other sound in the room: steady white noise of its own seed, played alongside the meter
// so the loopback hears it too.
struct RoomNoise {
  Ref<platform::Sound> sound = platform::make<platform::Sound>();
  Ref<platform::SoundChannel> channel;
  platform::Subscription sub;
  std::mt19937 random{7};
  explicit RoomNoise(float level) {
    sub = sound->on<platform::SampleDataEvent>(
        platform::SampleDataEvent::SAMPLE_DATA, [this, level](platform::SampleDataEvent& e) {
          std::uniform_real_distribution<float> v(-level, level);
          for (int i = 0; i < 4096; ++i) {
            float s = v(random);
            e.writeFrame(s, s);
          }
        });
    channel = sound->play();
  }
  ~RoomNoise() { channel->stop(); }
};

class LatencyMeterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::setQuiet(true);
    char tmpl[] = "/tmp/kv-latency-XXXXXX";
    root_ = mkdtemp(tmpl);
    platform::Files::setDataDir(root_ + "/data");
    platform::Files::setCacheDir(root_ + "/cache");
    // Asked and allowed before: no question on screen.
    assets::Permissions::setMicrophoneAnswer(true);
    meter = platform::make<LatencyMeter>();
    subs.push_back(
        meter->on<LatencyEvent>(LatencyMeter::COMPLETE, [this](LatencyEvent& e) { outcome = e; }));
    subs.push_back(
        meter->on<LatencyEvent>(LatencyMeter::ERROR, [this](LatencyEvent& e) { outcome = e; }));
  }
  void TearDown() override {
    subs.clear();
    meter = nullptr;
    platform::KeyValueStore::closeShared();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Plays and listens in small blocks, as a device would, until the meter has heard its
  // signal (or well past it), then waits for the answer. step(frame) runs before each block with
  // the frame the block starts at, counted from the signal's first frame (negative before it
  // plays).
  void measure(const std::function<void(std::int64_t)>& step = {}) {
    // Uneven blocks, as a device delivers them: input that arrives long after it was heard
    // must still be lined up by its clock stamps, not by when it turned up.
    const int blocks[] = {256, 3000, 700, 4096, 128};
    const std::int64_t limit = 4 * (LatencyMeter::signalFrames() + 44100);
    int turn = 0;
    for (std::int64_t n = 0; !outcome && n < limit; n += blocks[turn++ % 5]) {
      const int block = blocks[turn % 5];
      const std::int64_t start = meter->signalStartFrame();
      if (step) step(start < 0 ? -1 : platform::AudioEngine::instance().mixedFrames() - start);
      driver.pullAudio(block);
      if (feed) driver.feedMicrophone(feed(block));
      driver.advance(0);
      // The result is worked out off the app thread and comes back on a later turn.
      if (meter->analysing()) driver.runUntil([this] { return outcome.has_value(); });
    }
  }
  static bool micListened() {
    auto mic = Microphone::getMicrophone();
    return mic && mic->hasEventListener(Microphone::SAMPLE_DATA);
  }

  platform::testing::Driver driver{64, 64};
  Ref<LatencyMeter> meter;
  std::vector<platform::Subscription> subs;
  std::optional<LatencyEvent> outcome;
  // What the test adds straight into the microphone after each block (none: nothing).
  std::function<std::vector<float>(int)> feed;
  std::string root_;
};

}  // namespace

// The round trip comes back within a millisecond at every delay up to the largest searched,
// with the room silent or noisy; the microphone is let go and left as it was found, and the
// result goes into the latency setting.
TEST_F(LatencyMeterTest, FindsKnownRoundTrips) {
  auto mic = Microphone::getMicrophone();
  ASSERT_TRUE(mic);
  mic->setGain(70);
  mic->setRate(22);
  mic->setSilenceLevel(10, 2000);
  const int delays[] = {0, 529, 777, 1323, 5292, 21168};  // 0, 12, 17.6, 30, 120, 480 ms
  const float levels[] = {0.0f, 0.1f, 0.3f};              // none, moderate, as loud as the burst
  for (float level : levels) {
    for (int frames : delays) {
      SCOPED_TRACE("round trip of " + std::to_string(frames) + " frames, noise " +
                   std::to_string(level));
      HeadlessAudio::setLoopback(frames);
      std::optional<RoomNoise> noise;
      if (level > 0) noise.emplace(level);
      outcome.reset();
      meter->start();
      measure();
      ASSERT_TRUE(outcome);
      EXPECT_EQ(outcome->type(), LatencyMeter::COMPLETE) << outcome->message;
      EXPECT_NEAR(outcome->roundTripMs, frames / kFramesPerMs, 1.0);
      EXPECT_GT(outcome->confidence, level > 0 ? 0.6 : 0.99);
      EXPECT_LE(outcome->spreadMs, 1.0);
      ASSERT_EQ(outcome->burstMs.size(), 5u);
      EXPECT_FALSE(meter->running());
      driver.advance(0);
      EXPECT_FALSE(micListened());
    }
  }
  EXPECT_EQ(mic->gain(), 70);
  EXPECT_EQ(mic->rate(), 22);
  EXPECT_EQ(mic->silenceLevel(), 10);

  LatencyMeter::storeLatency(outcome->roundTripMs);
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::latency), "480");
}

// Nothing of the bursts in the input: silence (the output turned right down) or noise that
// has nothing to do with them (fed straight in, with no clock stamps).
TEST_F(LatencyMeterTest, TooWeakWithoutTheBurstsInTheInput) {
  struct Case {
    const char* name;
    bool noise;
  } cases[] = {{"silent input", false}, {"pure noise", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(3);
    if (c.noise) {
      HeadlessAudio::setLoopback(-1);
      feed = [&random](int n) {
        std::uniform_real_distribution<float> v(-0.3f, 0.3f);
        std::vector<float> s(static_cast<std::size_t>(n));
        for (float& x : s) x = v(random);
        return s;
      };
    } else {
      HeadlessAudio::setLoopback(441);
      platform::AudioEngine::instance().setMasterVolume(0);
    }
    outcome.reset();
    meter->start();
    measure();
    platform::AudioEngine::instance().setMasterVolume(1);
    feed = {};
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->type(), LatencyMeter::ERROR);
    EXPECT_EQ(outcome->message, LatencyMeter::TOO_WEAK_MESSAGE);
    EXPECT_LT(outcome->confidence, LatencyMeter::kMinConfidence);
  }
}

// A round trip that changes part-way is no single latency, unless only one burst strays.
TEST_F(LatencyMeterTest, UnsteadyWhenTheRoundTripChanges) {
  struct Case {
    int changeBefore;  // the burst the new delay starts with
    const char* type;
  } cases[] = {{2, LatencyMeter::ERROR}, {4, LatencyMeter::COMPLETE}};
  for (const auto& c : cases) {
    SCOPED_TRACE("changed before burst " + std::to_string(c.changeBefore));
    HeadlessAudio::setLoopback(529);  // 12 ms
    bool changed = false;
    // Well after the previous burst came back, and before the next one (blocks are coarse).
    const std::int64_t at = LatencyMeter::burstStart(c.changeBefore) - 13230;
    outcome.reset();
    meter->start();
    measure([&](std::int64_t frame) {
      if (!changed && frame >= at) {
        HeadlessAudio::setLoopback(1323);  // 30 ms
        changed = true;
      }
    });
    ASSERT_TRUE(changed);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->type(), c.type) << outcome->message;
    if (outcome->type() == LatencyMeter::ERROR) {
      EXPECT_EQ(outcome->message, LatencyMeter::UNSTEADY_MESSAGE);
      EXPECT_GT(outcome->spreadMs, 10);
    } else {
      EXPECT_EQ(outcome->roundTripMs, 12);
    }
  }
}

// No microphone, a refusal, or an input that never delivers: the person is told which.
TEST_F(LatencyMeterTest, SaysWhyItCannotListen) {
  HeadlessAudio::setMicrophoneSupported(false);
  meter->start();  // answered at once
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->message, LatencyMeter::NO_MICROPHONE_MESSAGE);
  HeadlessAudio::setMicrophoneSupported(true);

  assets::Permissions::setMicrophoneAnswer(false);
  outcome.reset();
  meter->start();
  driver.advance(0);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->message, LatencyMeter::DENIED_MESSAGE);
  assets::Permissions::setMicrophoneAnswer(true);

  // Allowed, but no input arrives (the loopback is off and nothing is fed).
  HeadlessAudio::setLoopback(-1);
  outcome.reset();
  meter->start();
  driver.pullAudio(4096);
  driver.advance(1000);
  EXPECT_FALSE(outcome);
  EXPECT_TRUE(meter->running());
  driver.advance(LatencyMeter::signalFrames() / kFramesPerMs + LatencyMeter::kInputGraceMs);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->type(), LatencyMeter::ERROR);
  EXPECT_EQ(outcome->message, LatencyMeter::NO_INPUT_MESSAGE);
  EXPECT_FALSE(micListened());
}
