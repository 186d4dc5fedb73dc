// The mixer as a listener hears it: generated streams pulled through the engine.

#include <cmath>
#include <vector>

#include "AudioTestUtil.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/core/Ref.h"

using namespace platform;
using audiotest::frequency;
using audiotest::peak;

namespace {

// A generated sound answering every request with a sine block, as the synthesizer does.
struct ToneSource {
  Ref<Sound> sound = make<Sound>();
  Subscription sub;
  double hz, amp;
  int block;
  double phase = 0;
  int requests = 0;
  ToneSource(double hz_, double amp_, int block_) : hz(hz_), amp(amp_), block(block_) {
    sub = sound->on<SampleDataEvent>(SampleDataEvent::SAMPLE_DATA, [this](SampleDataEvent& e) {
      ++requests;
      for (int i = 0; i < block; ++i) {
        float v = static_cast<float>(amp * std::sin(phase));
        phase += 2 * M_PI * hz / 44100;
        e.writeFrame(v, v);
      }
    });
  }
};

// Answers the n-th request with sizes[n] frames of a constant level.
struct BlockSource {
  Ref<Sound> sound = make<Sound>();
  Subscription sub;
  std::vector<int> sizes;
  std::size_t requests = 0;
  explicit BlockSource(std::vector<int> s, float level = 0.25f) : sizes(std::move(s)) {
    sub =
        sound->on<SampleDataEvent>(SampleDataEvent::SAMPLE_DATA, [this, level](SampleDataEvent& e) {
          int n = requests < sizes.size() ? sizes[requests] : 0;
          ++requests;
          for (int i = 0; i < n; ++i) e.writeFrame(level, level);
        });
  }
};

class MixerTest : public audiotest::AudioTest {};

TEST_F(MixerTest, GeneratedToneComesOutAtItsFrequencyAndAmplitude) {
  ToneSource tone(1000, 0.5, 3072);
  auto ch = tone.sound->play();
  auto out = pull(44100);
  EXPECT_NEAR(frequency(out.data(), 44100, 0), 1000.0, 0.5);
  EXPECT_NEAR(frequency(out.data(), 44100, 1), 1000.0, 0.5);
  EXPECT_NEAR(peak(out.data(), 44100, 0), 0.5, 0.001);
  EXPECT_NEAR(peak(out.data(), 44100, 1), 0.5, 0.001);
  EXPECT_NEAR(ch->leftPeak(), 0.5, 0.01);
  // 44 100 frames in 3072-frame blocks: 15 requests, asked for only when needed.
  EXPECT_EQ(tone.requests, 15);
  EXPECT_NEAR(ch->position(), 1000.0, 0.01);
  EXPECT_TRUE(ch->isPlaying());
}

TEST_F(MixerTest, VolumePanAndMasterVolumeScaleEachSide) {
  struct Case {
    double volume, pan, master, left, right;
  } cases[] = {
      {1, 0, 1, 0.5, 0.5},    {0.5, 0, 1, 0.25, 0.25},  {1, -1, 1, 0.5, 0},      {1, 1, 1, 0, 0.5},
      {1, 0.5, 1, 0.25, 0.5}, {0.4, -0.5, 1, 0.2, 0.1}, {1, 0, 0.5, 0.25, 0.25}, {0, 0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "volume " << c.volume << " pan " << c.pan << " master " << c.master);
    AudioEngine::instance().stopAll();
    AudioEngine::instance().setMasterVolume(c.master);
    ToneSource tone(1000, 0.5, 2048);
    auto ch = tone.sound->play(0, 0, SoundTransform{c.volume, c.pan});
    auto out = pull(4096);
    EXPECT_NEAR(peak(out.data(), 4096, 0), c.left, 0.002);
    EXPECT_NEAR(peak(out.data(), 4096, 1), c.right, 0.002);
    // The channel's meters show its own level, before the master volume.
    EXPECT_NEAR(ch->leftPeak(), c.left / c.master, 0.01);
    EXPECT_NEAR(ch->rightPeak(), c.right / c.master, 0.01);
  }
}

TEST_F(MixerTest, AVolumeChangeReachesTheNextBlockWithoutAJump) {
  ToneSource tone(1000, 0.5, 2048);
  auto ch = tone.sound->play();
  pull(2048);
  ch->setVolume(0.2);
  auto out = pull(4096);
  // Settled at the new level after the short glide at the start of the block.
  EXPECT_NEAR(peak(out.data() + 2 * 128, 4096 - 128, 0), 0.1, 0.002);
  for (int i = 1; i < 128; ++i) EXPECT_LT(std::abs(out[2 * i] - out[2 * i - 2]), 0.1);
}

TEST_F(MixerTest, OutputIsLimitedToFullScale) {
  BlockSource a({8192}, 0.8f), b({8192}, 0.8f);
  auto ca = a.sound->play(), cb = b.sound->play();
  auto out = pull(1000);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[999 * 2 + 1], 1.0f);
}

TEST_F(MixerTest, AShortBlockIsTheLastOne) {
  struct Case {
    std::vector<int> sizes;
    int frames;    // frames that sound
    int requests;  // requests raised in all
  } cases[] = {
      {{3000, 1500}, 4500, 2},        // 1500 < 2048: played, then the end
      {{3072, 3072, 2047}, 8191, 3},  // one frame short of a full block
      {{2048, 2048, 0}, 4096, 3},     // 2048 is not short; an empty answer ends it
      {{0}, 0, 1},                    // nothing at all
      {{9000, 100}, 8292, 2},         // beyond 8192 frames a block is cut
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "frames " << c.frames);
    AudioEngine::instance().stopAll();
    BlockSource src(c.sizes);
    auto ch = src.sound->play();
    int completes = 0;
    auto sub = ch->on(SoundChannel::SOUND_COMPLETE, [&](Event&) { ++completes; });
    auto out = pull(20000);
    int sounding = 0;
    for (int i = 0; i < 20000; ++i)
      if (out[2 * i] != 0) sounding = i + 1;
    EXPECT_EQ(sounding, c.frames);
    EXPECT_EQ(src.requests, static_cast<std::size_t>(c.requests));
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(ch->isPlaying());
    EXPECT_EQ(AudioEngine::instance().channelCount(), 0);
    EXPECT_EQ(ch->leftPeak(), 0);
  }
}

TEST_F(MixerTest, ChannelsStartedInOneHandlerStartOnTheSameSample) {
  BlockSource left({8192, 8192}), right({8192, 8192});
  ToneSource clock(100, 0.1, 2048);
  auto running = clock.sound->play();
  pull(777);
  // Both start in one handler, here a mixer request in the middle of a pull.
  Ref<SoundChannel> cl, cr;
  auto sub = clock.sound->on(SampleDataEvent::SAMPLE_DATA, [&](Event&) {
    if (!cl) {
      cl = left.sound->play(0, 0, SoundTransform{1, -1});
      cr = right.sound->play(0, 0, SoundTransform{1, 1});
    }
  });
  running->setVolume(0);
  auto out = pull(8000);
  int firstL = -1, firstR = -1;
  for (int i = 0; i < 8000; ++i) {
    if (firstL < 0 && out[2 * i] > 0.2f) firstL = i;
    if (firstR < 0 && out[2 * i + 1] > 0.2f) firstR = i;
  }
  ASSERT_GE(firstL, 0);
  EXPECT_EQ(firstL, firstR);
}

TEST_F(MixerTest, HandlersMayStopOrStartChannelsWhileAsked) {
  BlockSource other({8192});
  Ref<Sound> sound = make<Sound>();
  Ref<SoundChannel> ch, started;
  int completes = 0;
  auto sub = sound->on<SampleDataEvent>(SampleDataEvent::SAMPLE_DATA, [&](SampleDataEvent& e) {
    for (int i = 0; i < 100; ++i) e.writeFrame(0.5f, 0.5f);
    ch->stop();
    started = other.sound->play();
  });
  ch = sound->play();
  auto done = ch->on(SoundChannel::SOUND_COMPLETE, [&](Event&) { ++completes; });
  auto out = pull(4096);
  EXPECT_FALSE(ch->isPlaying());
  EXPECT_EQ(completes, 0);  // stopped, not completed
  ASSERT_TRUE(started);
  EXPECT_TRUE(started->isPlaying());
  EXPECT_NEAR(peak(out.data(), 4096), 0.25, 1e-6);
  // Dropping the subscription ends the stream at the next request.
  Ref<SoundChannel> again = sound->play();
  sub.reset();
  pull(10);
  EXPECT_FALSE(again->isPlaying());
}

TEST_F(MixerTest, AnIdleChannelIsQuiet) {
  auto idle = make<SoundChannel>();
  idle->setVolume(0.3);
  idle->stop();
  EXPECT_EQ(idle->leftPeak(), 0);
  EXPECT_EQ(idle->position(), 0);
  EXPECT_FALSE(idle->isPlaying());
  EXPECT_EQ(AudioEngine::instance().channelCount(), 0);
}

}  // namespace
