// The samples a Sound keeps are exactly what the MP3 decodes to, however the decoder hands
// them over (at once, while a download pauses, across many stored blocks), and a load that
// ends early leaves nothing writing into freed memory.

#include <mpg123.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "AudioTestUtil.h"
#include "platform/audio/Mp3Encoder.h"
#include "platform/audio/Resampler.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundFeed.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Ref.h"

using namespace platform;
using audiotest::runUntilIdle;

namespace {

// A tone that moves every frame, so a lost, doubled or shifted stretch cannot hide.
std::vector<float> sweep(std::size_t frames, int rate, int channels) {
  std::vector<float> v(frames * static_cast<std::size_t>(channels));
  double phase = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    phase += 2 * M_PI * (200 + 150 * t) / rate;
    for (int c = 0; c < channels; ++c)
      v[i * channels + c] = static_cast<float>((c ? 0.3 : 0.4) * std::sin(phase + c));
  }
  return v;
}

std::vector<std::uint8_t> encode(const std::vector<float>& pcm, int channels, int rate) {
  std::vector<std::uint8_t> mp3;
  std::string error;
  EXPECT_TRUE(Mp3Encoder::encode(WavWriter::encode(pcm, channels, rate), 0, mp3, error, nullptr))
      << error;
  return mp3;
}

// The whole file through mpg123 in one go, then made 44 100 Hz stereo in one go.
std::vector<float> plainDecode(const std::vector<std::uint8_t>& mp3) {
  mpg123_init();
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  mpg123_format_none(mh);
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i)
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  mpg123_open_feed(mh);
  mpg123_feed(mh, mp3.data(), mp3.size());
  std::vector<float> pcm;
  long rate = 0;
  int channels = 0, enc = 0;
  std::vector<float> buf(4096);
  for (;;) {
    std::size_t got = 0;
    int ret = mpg123_read(mh, reinterpret_cast<unsigned char*>(buf.data()),
                          buf.size() * sizeof(float), &got);
    if (ret == MPG123_NEW_FORMAT) mpg123_getformat(mh, &rate, &channels, &enc);
    pcm.insert(pcm.end(), buf.begin(), buf.begin() + static_cast<long>(got / sizeof(float)));
    if (ret != MPG123_OK && ret != MPG123_NEW_FORMAT) break;
  }
  mpg123_delete(mh);
  if (channels == 1) {
    std::vector<float> stereo(pcm.size() * 2);
    for (std::size_t i = 0; i < pcm.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = pcm[i];
    pcm.swap(stereo);
  }
  if (rate != 44100) {
    Resampler r(static_cast<int>(rate), 44100);
    std::vector<float> out;
    r.process(pcm.data(), pcm.size() / 2, out);
    r.finish(out);
    pcm.swap(out);
  }
  return pcm;
}

std::vector<float> extractAll(const Sound& s) {
  std::vector<float> v(static_cast<std::size_t>(s.frames()) * 2);
  EXPECT_EQ(s.extract(v.data(), static_cast<int>(s.frames()), 0), s.frames());
  return v;
}

// First frame where two decodes differ, for a readable failure.
std::int64_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return static_cast<std::int64_t>(i / 2);
  return a.size() == b.size() ? -1 : static_cast<std::int64_t>(n / 2);
}

class DecodedSamplesTest : public audiotest::AudioTest {
 protected:
  void TearDown() override {
    Sound::setUrlFetcher(nullptr);
    audiotest::AudioTest::TearDown();
  }
};

TEST_F(DecodedSamplesTest, ExtractGivesExactlyWhatTheFileDecodesTo) {
  struct Case {
    int rate, channels;
    double seconds;
  } cases[] = {{44100, 2, 14}, {48000, 1, 7}, {22050, 2, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channel(s)");
    auto frames = static_cast<std::size_t>(c.seconds * c.rate);
    auto mp3 = encode(sweep(frames, c.rate, c.channels), c.channels, c.rate);
    std::vector<float> expected = plainDecode(mp3);
    ASSERT_GT(expected.size(), frames);

    Ref<Sound> s = make<Sound>();
    s->loadBytes(mp3);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_TRUE(s->isComplete());
    EXPECT_EQ(firstDifference(extractAll(*s), expected), -1);

    // Reads that start and end anywhere, across every boundary of the store.
    std::vector<float> part(3001 * 2);
    for (std::int64_t at = 0; at < s->frames(); at += 12347) {
      int n = s->extract(part.data(), 3001, at);
      ASSERT_EQ(n, std::min<std::int64_t>(3001, s->frames() - at));
      ASSERT_EQ(std::memcmp(part.data(), &expected[static_cast<std::size_t>(at) * 2],
                            static_cast<std::size_t>(n) * 2 * sizeof(float)),
                0)
          << "at frame " << at;
    }
  }
}

TEST_F(DecodedSamplesTest, ADownloadThatPausesKeepsEverySampleInPlace) {
  auto mp3 = encode(sweep(44100 * 8, 44100, 2), 2, 44100);
  std::vector<float> expected = plainDecode(mp3);
  SoundFeed feed;
  Sound::setUrlFetcher([&](const std::string&, const SoundFeed& f) {
    feed = f;
    return std::make_shared<int>(0);
  });
  Ref<Sound> s = make<Sound>();
  s->load("https://example.test/song.mp3");
  // Stalls: each time the decoder runs dry it hands over all it has, short of the
  // last read in progress and the frame that the missing bytes would complete.
  std::vector<std::vector<float>> seen;
  const std::size_t step = mp3.size() / 4;
  const std::int64_t total = static_cast<std::int64_t>(expected.size() / 2);
  for (std::size_t at = step; at < mp3.size(); at += step) {
    feed.append(mp3.data() + at - step, step);
    const auto arrived = static_cast<std::int64_t>(static_cast<double>(at) / mp3.size() * total);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (s->frames() < arrived - 8192 && std::chrono::steady_clock::now() < until) {
      AppLoop::instance().runPosted();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(s->frames(), arrived - 8192) << "stalled at byte " << at;
    EXPECT_TRUE(s->isLoading());
    seen.push_back(extractAll(*s));
  }
  feed.append(mp3.data() + seen.size() * step, mp3.size() - seen.size() * step);
  feed.end();
  ASSERT_TRUE(runUntilIdle());
  ASSERT_TRUE(s->isComplete());
  auto all = extractAll(*s);
  EXPECT_EQ(firstDifference(all, expected), -1);
  // What was heard during a stall is what stays.
  for (const auto& early : seen)
    EXPECT_EQ(firstDifference(early, std::vector<float>(all.begin(), all.begin() + early.size())),
              -1);
}

TEST_F(DecodedSamplesTest, ALoadEndedEarlyKeepsWhatArrivedAndFreesSafely) {
  auto mp3 = encode(sweep(44100 * 20, 44100, 2), 2, 44100);
  // Closed once the first frames are in; dropped while the decoder is still at work.
  Ref<Sound> closed = make<Sound>();
  closed->loadBytes(mp3);
  Ref<Sound> dropped = make<Sound>();
  dropped->loadBytes(mp3);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (closed->frames() == 0 && std::chrono::steady_clock::now() < until) {
    AppLoop::instance().runPosted();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GT(closed->frames(), 0);
  closed->close();
  dropped = nullptr;
  const std::int64_t kept = closed->frames();
  auto before = extractAll(*closed);
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(closed->frames(), kept);
  EXPECT_EQ(firstDifference(extractAll(*closed), before), -1);
  EXPECT_GT(audiotest::rms(before.data(), static_cast<std::size_t>(kept)), 0.1);
}

}  // namespace
