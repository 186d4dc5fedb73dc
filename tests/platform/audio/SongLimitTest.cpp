// What a sound refuses to hold and what the MP3 library may not say: a song longer than the
// set limit fails with a clear message and keeps nothing, whether its header tells the
// length or not; Layer II frames whose stereo bound the library would cut decode the same,
// with one line in the developer log and nothing on standard error.

#include <lame/lame.h>
#include <mpg123.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "AudioTestUtil.h"
#include "platform/audio/AudioSettings.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundFeed.h"
#include "platform/core/ErrorEvent.h"
#include "platform/core/Log.h"
#include "platform/core/ProgressEvent.h"
#include "platform/core/Ref.h"

using namespace platform;
using audiotest::runUntilIdle;

namespace {

// A long song in few bytes: mono 8 kHz at 8 kbps, whose frames are too small for a tag, or
// 22.05 kHz at 64 kbps with the tag that names the length.
std::vector<std::uint8_t> lowRateMp3(double seconds, bool tag) {
  const int rate = tag ? 22050 : 8000;
  lame_global_flags* gf = lame_init();
  lame_set_num_channels(gf, 1);
  lame_set_in_samplerate(gf, rate);
  lame_set_out_samplerate(gf, rate);
  lame_set_mode(gf, MONO);
  lame_set_brate(gf, tag ? 64 : 8);
  lame_set_bWriteVbrTag(gf, tag ? 1 : 0);
  EXPECT_GE(lame_init_params(gf), 0);
  std::vector<short> pcm(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<short>(8000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / rate));
  std::vector<unsigned char> buf(pcm.size() * 5 / 4 + 7200);
  std::vector<std::uint8_t> out;
  int n = lame_encode_buffer(gf, pcm.data(), pcm.data(), static_cast<int>(pcm.size()),
                             buf.data(), static_cast<int>(buf.size()));
  out.insert(out.end(), buf.begin(), buf.begin() + std::max(n, 0));
  n = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
  out.insert(out.end(), buf.begin(), buf.begin() + std::max(n, 0));
  unsigned char tagFrame[2880];
  std::size_t t = tag ? lame_get_lametag_frame(gf, tagFrame, sizeof tagFrame) : 0;
  if (t > 0 && t <= out.size()) std::memcpy(out.data(), tagFrame, t);
  lame_close(gf);
  return out;
}

// MPEG-1 Layer II, joint stereo, 32 kbps: 8 subbands at 44.1 and 48 kHz, 12 at 32 kHz, and a
// mode extension whose bound lies beyond them. Random bodies, so the decode has content.
std::vector<std::uint8_t> layer2(int rateIndex, int modeExt, bool crc, int frames) {
  static const int kRates[] = {44100, 48000, 32000};
  const std::size_t len = static_cast<std::size_t>(144000 * 32 / kRates[rateIndex]);
  std::mt19937 rng(5);
  std::vector<std::uint8_t> f;
  for (int k = 0; k < frames; ++k) {
    std::size_t at = f.size();
    f.resize(at + len);
    for (std::size_t i = 4; i < len; ++i) f[at + i] = static_cast<std::uint8_t>(rng());
    f[at] = 0xFF;
    f[at + 1] = crc ? 0xFC : 0xFD;
    f[at + 2] = static_cast<std::uint8_t>((1 << 4) | (rateIndex << 2));
    f[at + 3] = static_cast<std::uint8_t>((1 << 6) | (modeExt << 4));
  }
  return f;
}

// Standard error, as the process writes it, while a scope lasts.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    saved_ = dup(2);
    dup2(fileno(file_), 2);
  }
  std::string finish() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    std::string text;
    std::rewind(file_);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, file_)) > 0;) text.append(buf, n);
    std::fclose(file_);
    return text;
  }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

// The library's own float decode of the whole input.
std::vector<float> plainDecode(const std::vector<std::uint8_t>& mp3) {
  mpg123_init();
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(mh);
  mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
  mpg123_open_feed(mh);
  mpg123_feed(mh, mp3.data(), mp3.size());
  std::vector<float> pcm, buf(4096);
  for (;;) {
    std::size_t got = 0;
    int ret = mpg123_read(mh, reinterpret_cast<unsigned char*>(buf.data()),
                          buf.size() * sizeof(float), &got);
    pcm.insert(pcm.end(), buf.begin(), buf.begin() + static_cast<long>(got / sizeof(float)));
    if (ret != MPG123_OK && ret != MPG123_NEW_FORMAT) break;
  }
  mpg123_delete(mh);
  return pcm;
}

std::vector<float> extractAll(const Sound& s) {
  std::vector<float> out(static_cast<std::size_t>(s.frames()) * 2);
  s.extract(out.data(), static_cast<int>(s.frames()), 0);
  return out;
}

class SongLimitTest : public audiotest::AudioTest {
 protected:
  void TearDown() override {
    Sound::setUrlFetcher(nullptr);
    audiotest::AudioTest::TearDown();
  }

  // Loads whole or as a download in small pieces, and waits for the end.
  Ref<Sound> load(const std::vector<std::uint8_t>& mp3, bool stream) {
    Ref<Sound> s = make<Sound>();
    subs_.push_back(s->on(ErrorEvent::ERROR, [this](Event& e) {
      errors_.push_back(static_cast<ErrorEvent&>(e).text);
    }));
    subs_.push_back(s->on(ProgressEvent::PROGRESS, [this](Event&) { ++progress_; }));
    if (!stream) {
      s->loadBytes(mp3);
    } else {
      SoundFeed feed;
      Sound::setUrlFetcher([&](const std::string&, const SoundFeed& f) {
        feed = f;
        return std::make_shared<int>(0);
      });
      s->load("https://example.test/song.mp3");
      std::mt19937 rng(9);
      for (std::size_t at = 0; at < mp3.size();) {
        std::size_t n = std::min<std::size_t>(1 + rng() % 300, mp3.size() - at);
        feed.append(mp3.data() + at, n);
        at += n;
      }
      feed.end();
    }
    EXPECT_TRUE(runUntilIdle());
    return s;
  }

  std::vector<Subscription> subs_;
  std::vector<std::string> errors_;
  int progress_ = 0;
};

TEST_F(SongLimitTest, ASongLongerThanTheLimitIsRefusedAndKeepsNothing) {
  AudioSettings::setMaxSongSeconds(20);
  struct Case {
    bool tag, stream;
  } cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
  const auto tagged = lowRateMp3(45, true), untagged = lowRateMp3(45, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.tag ? "tagged" : "untagged")
                                    << (c.stream ? ", streamed" : ", whole"));
    errors_.clear();
    progress_ = 0;
    Ref<Sound> s = load(c.tag ? tagged : untagged, c.stream);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "This song is too long to load: the limit is 20 seconds.");
    EXPECT_EQ(s->loadState(), Sound::LoadState::Failed);
    EXPECT_EQ(s->frames(), 0);
    // The tag names the length before anything decodes.
    if (c.tag) {
      EXPECT_EQ(progress_, 0);
    }
  }

  // Under the limit the same song loads whole; no limit at all lets it through too.
  for (double limit : {60.0, 0.0}) {
    AudioSettings::setMaxSongSeconds(limit);
    errors_.clear();
    Ref<Sound> s = load(untagged, false);
    EXPECT_TRUE(errors_.empty());
    ASSERT_TRUE(s->isComplete());
    EXPECT_NEAR(s->length(), 45000, 200);
  }
}

TEST_F(SongLimitTest, TheLimitIsInMinutesByDefault) {
  EXPECT_EQ(AudioSettings::maxSongSeconds(), 3600);
  AudioSettings::setMaxSongSeconds(120);
  Ref<Sound> s = load(lowRateMp3(150, true), false);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "This song is too long to load: the limit is 2 minutes.");
}

TEST_F(SongLimitTest, AStereoBoundBeyondTheSubbandsDecodesTheSameWithoutAWordOnStderr) {
  struct Case {
    int rateIndex, modeExt;
    bool crc;
  } cases[] = {{0, 2, false}, {0, 3, true}, {1, 3, false}, {2, 3, false}};
  for (const Case& c : cases) {
    for (bool stream : {false, true}) {
      SCOPED_TRACE(testing::Message() << "rate " << c.rateIndex << ", mode extension "
                                      << c.modeExt << (stream ? ", streamed" : ", whole"));
      auto mp2 = layer2(c.rateIndex, c.modeExt, c.crc, 40);
      std::vector<float> expected;
      if (c.rateIndex == 0) {
        StderrCapture quiet;  // the library itself still speaks
        expected = plainDecode(mp2);
        EXPECT_NE(quiet.finish().find("Truncating stereo boundary"), std::string::npos);
      }
      int logged = 0;
      Log::setSink([&](const std::string& line) {
        if (line.find("stereo boundary") != std::string::npos) ++logged;
      });
      StderrCapture capture;
      Ref<Sound> s = load(mp2, stream);
      std::string said = capture.finish();
      Log::setSink(nullptr);
      EXPECT_EQ(said.find("Truncating"), std::string::npos) << said;
      EXPECT_EQ(logged, 1);
      ASSERT_TRUE(s->isComplete());
      EXPECT_GT(s->frames(), 30 * 1152);
      if (!expected.empty()) {
        EXPECT_TRUE(extractAll(*s) == expected);
      }
    }
  }
}

}  // namespace
