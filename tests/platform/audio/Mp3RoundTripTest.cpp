// MP3 encoding and decoding: what the encoder makes decodes back to the signal, loops
// repeat without a gap, and damaged data never brings the program down.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AudioTestUtil.h"
#include "platform/audio/Mp3Encoder.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/Ref.h"
#include "platform/core/ErrorEvent.h"
#include "platform/core/ProgressEvent.h"

using namespace platform;
using audiotest::frequency;
using audiotest::peak;
using audiotest::rms;
using audiotest::runUntilIdle;

namespace {

// The helpers chain up: encode turns samples into MP3 bytes, decode loads those bytes into a
// sound, and all reads the sound back as samples. encode and decode each run the app loop until it
// is idle, so a test sees only finished results.
class Mp3Test : public audiotest::AudioTest {
 protected:
  // The fetcher is static and outlives a test, while the lambdas installed below capture that
  // test's locals by reference. It is cleared here so that no later load calls into a dead frame.
  void TearDown() override {
    Sound::setUrlFetcher(nullptr);
    audiotest::AudioTest::TearDown();
  }

  // Encodes through the platform's encoder and waits for it.
  std::vector<std::uint8_t> encode(const std::vector<float>& pcm, int channels, int rate,
                                   std::vector<int>* progress = nullptr) {
    auto enc = make<Mp3Encoder>(WavWriter::encode(pcm, channels, rate));
    bool complete = false;
    std::string error;
    // The subscriptions stay in locals because dropping one ends its delivery; they must last
    // until the loop is idle.
    auto s1 = enc->on(Event::COMPLETE, [&](Event&) { complete = true; });
    auto s2 = enc->on<ErrorEvent>(ErrorEvent::ERROR, [&](ErrorEvent& e) { error = e.text; });
    auto s3 = enc->on<ProgressEvent>(ProgressEvent::PROGRESS, [&](ProgressEvent& e) {
      if (progress) progress->push_back(static_cast<int>(e.bytesLoaded));
    });
    enc->start();
    // EXPECT, not ASSERT: a fatal assertion needs a function returning void, and this one returns
    // the bytes.
    EXPECT_TRUE(runUntilIdle());
    EXPECT_TRUE(complete) << error;
    return enc->mp3Data();
  }

  // What the events of one load left behind; watch fills it in.
  struct Loaded {
    Ref<Sound> sound;
    bool complete = false;
    std::string error;
    int progress = 0;
    // Stays -1 if the first progress event comes without a known total.
    double firstFraction = -1;  // bytes loaded of the total at the first progress event
    std::vector<Subscription> subs;
  };
  // The handlers keep a reference to l, so it has to stay in place while events can still arrive.
  // Call this before the load starts, or early events are missed.
  void watch(Loaded& l) {
    l.subs.push_back(l.sound->on(Event::COMPLETE, [&l](Event&) { l.complete = true; }));
    l.subs.push_back(
        l.sound->on<ErrorEvent>(ErrorEvent::ERROR, [&l](ErrorEvent& e) { l.error = e.text; }));
    l.subs.push_back(l.sound->on<ProgressEvent>(ProgressEvent::PROGRESS, [&l](ProgressEvent& e) {
      // The post-increment counts every event but is zero, and so lets the branch run, only on the
      // first. The check on the total keeps the division from dividing by zero.
      if (!l.progress++ && e.bytesTotal > 0) l.firstFraction = e.bytesLoaded / e.bytesTotal;
    }));
  }
  Loaded decode(std::vector<std::uint8_t> mp3) {
    Loaded l;
    l.sound = make<Sound>();
    watch(l);
    l.sound->loadBytes(std::move(mp3));
    EXPECT_TRUE(runUntilIdle());
    return l;
  }
  std::vector<float> all(Sound& s) {
    // Two floats a frame whatever the source had, since a decoded sound is stereo even when the
    // MP3 was mono. extract counts in frames, not floats.
    std::vector<float> v(static_cast<std::size_t>(s.frames()) * 2);
    EXPECT_EQ(s.extract(v.data(), static_cast<int>(s.frames()), 0), s.frames());
    return v;
  }
};

TEST_F(Mp3Test, EncodedSignalDecodesBackToItsFrequencyAndLength) {
  struct Case {
    int rate, channels;
  } cases[] = {{44100, 2}, {48000, 1}, {22050, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channel(s)");
    // One and a half seconds at each rate: 66150, 72000 and 33075 frames.
    const std::size_t n = static_cast<std::size_t>(c.rate) * 3 / 2;
    std::vector<int> progress;
    auto mp3 =
        encode(audiotest::sine(n, 1000, 0.5, c.rate, c.channels), c.channels, c.rate, &progress);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);

    Loaded l = decode(mp3);
    ASSERT_TRUE(l.complete) << l.error;
    EXPECT_GT(l.progress, 1);
    EXPECT_GT(l.firstFraction, 0);
    EXPECT_LT(l.firstFraction, 0.6);
    EXPECT_EQ(l.sound->bytesLoaded(), static_cast<std::int64_t>(mp3.size()));
    EXPECT_EQ(l.sound->bytesTotal(), static_cast<std::int64_t>(mp3.size()));
    // Sounds hold 44100 frames a second whatever the file's rate, so each case expects 66150:
    // 72000 * 44100 / 48000, for one. The product passes 3 billion, more than a 32-bit int holds,
    // hence the cast before multiplying.
    std::int64_t expected = static_cast<std::int64_t>(n) * 44100 / c.rate;
    // One MP3 frame of 1152 samples is the slack allowed where the rate was converted.
    EXPECT_NEAR(l.sound->frames(), expected, 1152);
    if (c.rate == 44100) {
      EXPECT_EQ(l.sound->frames(), expected);  // the LAME tag trims exactly
    }
    // Length is in milliseconds: 66150 / 44.1 is 1500.
    EXPECT_NEAR(l.sound->length(), expected / 44.1, 1152 / 44.1);
    auto pcm = all(*l.sound);
    // A quarter of the frames, not the middle: the checks take 2 * mid frames starting at frame
    // mid, which is the middle half, clear of the edges. For 66150 frames that is 33074 frames
    // from frame 16537.
    std::size_t mid = pcm.size() / 2 / 4;
    for (int ch = 0; ch < 2; ++ch) {
      EXPECT_NEAR(frequency(pcm.data() + mid * 2, mid * 2, ch), 1000.0, 1.0);
      EXPECT_NEAR(rms(pcm.data() + mid * 2, mid * 2, ch), 0.5 / std::sqrt(2.0), 0.02);
    }
    // extract: short at the end, nothing beyond it.
    std::vector<float> buf(2000 * 2);
    EXPECT_EQ(l.sound->extract(buf.data(), 2000, l.sound->frames() - 500), 500);
    EXPECT_EQ(l.sound->extract(buf.data(), 2000, l.sound->frames()), 0);
    EXPECT_EQ(l.sound->extract(buf.data(), 2000, -1), 0);
  }
}

TEST_F(Mp3Test, ALoopedMp3RepeatsWithoutAGap) {
  // One second of 1 kHz: a whole number of cycles, so a seamless loop is a steady tone.
  const int n = 44100;
  Loaded l = decode(encode(audiotest::sine(n, 1000, 0.5), 2, 44100));
  ASSERT_TRUE(l.complete);
  ASSERT_EQ(l.sound->frames(), n);
  const int offset = 441;  // the first pass starts 10 ms in, the repeats at the start
  // Three passes in all, the first cut short by 10 ms: 3 * 44100 - 441 = 131859 frames. The seams
  // fall at 43659 and 87759.
  auto ch = l.sound->play(10, 3);
  int completes = 0;
  auto sub = ch->on(SoundChannel::SOUND_COMPLETE, [&](Event&) { ++completes; });
  const int total = 3 * n - offset;
  auto out = pull(total + 1000);
  for (int seam : {n - offset, 2 * n - offset}) {
    SCOPED_TRACE(seam);
    // No run of near-silence and no dip in loudness around the repeat.
    int run = 0, longest = 0;
    for (int i = seam - 2000; i < seam + 2000; ++i) {
      // Near a zero crossing this tone moves about 0.07 a sample, so it stays within 0.02 of zero
      // for one sample at most. A longer run would be a gap.
      run = std::abs(out[2 * i]) < 0.02f ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 2);
    // Catches a fade or a partial dropout, which never gets quiet enough for the run count. Each
    // window holds nearly six cycles, so its loudness hardly depends on the phase.
    for (int w = seam - 1024; w < seam + 1024; w += 256)
      EXPECT_NEAR(rms(out.data() + 2 * w, 256), 0.5 / std::sqrt(2.0), 0.05) << "window " << w;
  }
  // Tone right up to the last frame and exact silence after it pin the end; 100 frames span two
  // full cycles, so a crest is surely among them.
  EXPECT_GT(peak(out.data() + 2 * (total - 100), 100), 0.3);
  EXPECT_EQ(peak(out.data() + 2 * total, 1000), 0);
  EXPECT_EQ(completes, 1);
}

TEST_F(Mp3Test, DamagedDataDecodesWhatItCanOrFails) {
  const int n = 44100 * 2;
  auto good = encode(audiotest::sine(n, 1000, 0.5), 2, 44100);
  // Makes sure the cuts and the overwritten stretch below lie inside the data.
  ASSERT_GT(good.size(), 20000u);
  auto truncated = std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2);
  auto damaged = good;
  // A fixed pattern rather than random bytes, so each run damages the file the same way.
  for (std::size_t i = good.size() / 3; i < good.size() / 3 + 3000; ++i) damaged[i] = i * 37 & 0xFF;
  std::vector<std::uint8_t> text(20000);
  // The phrase has 18 characters; the modulo keeps its terminating zero out of the text.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = "not an mp3 at all "[i % 18];

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool complete;
    std::int64_t minFrames, maxFrames;
  } cases[] = {
      {"truncated", truncated, true, n * 4 / 10, n * 6 / 10},
      {"damaged middle", damaged, true, n * 9 / 10, n + 1152},
      {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 600), false, 0, 0},
      {"text", text, false, 0, 0},
      {"empty", {}, false, 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l = decode(c.bytes);
    EXPECT_EQ(l.complete, c.complete);
    // Exactly one outcome is allowed: complete without an error text, or an error without
    // complete.
    EXPECT_EQ(l.error.empty(), c.complete) << l.error;
    EXPECT_GE(l.sound->frames(), c.minFrames);
    EXPECT_LE(l.sound->frames(), c.maxFrames);
    // Whatever came of it plays and ends.
    auto ch = l.sound->play();
    // The extra frames carry the channel past the end, also for a sound with no frames at all.
    pull(static_cast<int>(l.sound->frames()) + 4096);
    EXPECT_FALSE(ch->isPlaying());
  }
}

TEST_F(Mp3Test, FilesAndAddressesLoadThroughTheirRoutes) {
  auto mp3 = encode(audiotest::sine(44100, 1000, 0.5), 2, 44100);
  auto dir = std::filesystem::temp_directory_path() / "kv audio test";
  std::filesystem::create_directories(dir);
  auto file = dir / "tone #1.mp3";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(mp3.data()), mp3.size());

  // The network service's side of the hook: bytes arrive in pieces on later turns.
  std::vector<std::string> asked;
  // Both returns are spelled as shared_ptr<void> because a lambda's deduced return type must be
  // the same on every path.
  Sound::setUrlFetcher([&](const std::string& url, const SoundFeed& feed) {
    asked.push_back(url);
    auto token = std::make_shared<int>(0);
    if (url.find("fail") != std::string::npos) {
      // The feed is copied into the posted call: the reference passed to the hook may be gone by
      // that turn.
      AppLoop::instance().post([feed] { feed.fail("HTTP 404"); });
      return std::shared_ptr<void>(token);
    }
    AppLoop::instance().post([feed, &mp3] {
      feed.setBytesTotal(static_cast<std::int64_t>(mp3.size()));
      for (std::size_t at = 0; at < mp3.size(); at += 1000)
        feed.append(mp3.data() + at, std::min<std::size_t>(1000, mp3.size() - at));
      feed.end();
    });
    return std::shared_ptr<void>(token);
  });

  // The name's space and # travel in percent form.
  auto fileUrl = [](const std::filesystem::path& p) {
    std::string url = "file://";
    // A bare # would start the URL's fragment and cut the file name short.
    for (char ch : p.string()) url += ch == ' ' ? "%20" : ch == '#' ? "%23" : std::string(1, ch);
    return url;
  };
  struct Case {
    std::string address;
    bool complete;
  } cases[] = {
      {fileUrl(file), true},
      {fileUrl(dir / "missing.mp3"), false},
      {"https://example.test/tone.mp3", true},
      {"https://example.test/fail.mp3", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.address);
    Loaded l;
    l.sound = make<Sound>();
    watch(l);
    l.sound->load(c.address);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(l.complete, c.complete) << l.error;
    if (c.complete) {
      EXPECT_EQ(l.sound->frames(), 44100);
    } else {
      EXPECT_FALSE(l.error.empty());
    }
  }
  // Only the two https addresses reached the hook; the file ones were read without it.
  EXPECT_EQ(asked.size(), 2u);
  std::filesystem::remove_all(dir);
}

TEST_F(Mp3Test, ASoundPlaysWhatHasArrivedWhileTheRestDownloads) {
  const int n = 44100 * 2;
  auto mp3 = encode(audiotest::sine(n, 1000, 0.5), 2, 44100);
  SoundFeed feed;
  // This hook only hands the feed out; the test itself then decides when bytes arrive.
  Sound::setUrlFetcher([&](const std::string&, const SoundFeed& f) {
    feed = f;
    return std::make_shared<int>(0);
  });
  Loaded l;
  l.sound = make<Sound>();
  watch(l);
  l.sound->load("https://example.test/song.mp3");
  feed.setBytesTotal(static_cast<std::int64_t>(mp3.size()));
  feed.append(mp3.data(), mp3.size() / 2);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The load cannot finish while half the bytes are held back, so this waits for a frame count,
  // with a deadline in case it never comes.
  while (l.sound->frames() < n / 4 && std::chrono::steady_clock::now() < until) {
    AppLoop::instance().runPosted();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The later checks measure against this count: tone before it, silence after it.
  const std::int64_t have = l.sound->frames();
  ASSERT_GE(have, n / 4);
  ASSERT_LT(have, n);
  EXPECT_TRUE(l.sound->isLoading());
  EXPECT_LT(l.sound->bytesLoaded(), l.sound->bytesTotal());

  // What has arrived plays; then the channel waits, silent, for the rest.
  auto ch = l.sound->play();
  auto out = pull(static_cast<int>(have) + 4000);
  // Offset 2000 is in floats, so the window runs from frame 1000 to 3000 frames before the end of
  // what arrived. The assertion on have above keeps its length positive.
  EXPECT_NEAR(rms(out.data() + 2000, static_cast<std::size_t>(have) - 4000), 0.5 / std::sqrt(2.0),
              0.02);
  EXPECT_EQ(peak(out.data() + 2 * have, 4000), 0);
  EXPECT_TRUE(ch->isPlaying());

  // Subtracting, rather than halving again, keeps the last byte of an odd size.
  feed.append(mp3.data() + mp3.size() / 2, mp3.size() - mp3.size() / 2);
  feed.end();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_TRUE(l.complete) << l.error;
  EXPECT_EQ(l.sound->frames(), n);
  EXPECT_FALSE(feed.wanted());
  int completes = 0;
  auto sub = ch->on(SoundChannel::SOUND_COMPLETE, [&](Event&) { ++completes; });
  // Fewer than n frames are left, so this pull also reaches the end and raises the completion.
  out = pull(n);
  EXPECT_GT(rms(out.data(), 1000), 0.3);
  EXPECT_EQ(completes, 1);
}

TEST_F(Mp3Test, EncoderReportsBadInputAndCanBeCancelled) {
  // Not a WAV: the failure event with its message.
  auto bad = make<Mp3Encoder>(std::vector<std::uint8_t>{'n', 'o', 'p', 'e'});
  std::string error;
  auto s1 = bad->on<ErrorEvent>(ErrorEvent::ERROR, [&](ErrorEvent& e) { error = e.text; });
  bad->start();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(error, "not a WAV file");

  // Cancelled: no event of any kind follows.
  auto enc = make<Mp3Encoder>(WavWriter::encode(audiotest::sine(44100 * 20, 440, 0.5)));
  // Twenty seconds of sound gives the encoder real work to be cancelled out of.
  int events = 0;
  auto s2 = enc->on(Event::COMPLETE, [&](Event&) { ++events; });
  auto s3 = enc->on(ProgressEvent::PROGRESS, [&](Event&) { ++events; });
  auto s4 = enc->on(ErrorEvent::ERROR, [&](Event&) { ++events; });
  enc->start();
  enc->cancel();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(enc->isRunning());

  // An empty take still makes an MP3, which loads as a sound without frames.
  auto empty = encode({}, 2, 44100);
  EXPECT_FALSE(empty.empty());
  Loaded l = decode(empty);
  // No frames is a success here, unlike the damaged inputs above, where it comes with an error.
  EXPECT_TRUE(l.complete) << l.error;
  EXPECT_EQ(l.sound->frames(), 0);
}

}  // namespace
