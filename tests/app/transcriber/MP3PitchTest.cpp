// The variable-rate player: what each generator writes for a block, where the position
// goes, and what a listener hears through the mixer (the pitch an octave down, each frame
// twice, the stream ending with the song, silence after Stop).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "StoredKeys.h"
#include "applications/transcriber/MP3Pitch.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Mp3Encoder.h"
#include "platform/audio/Sound.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Files.h"
#include "platform/testing/Driver.h"
#include "utils/UtilsAir.h"

using assets::MP3Pitch;
using platform::Ref;
using platform::Sound;

namespace {

constexpr int B = MP3Pitch::BLOCK_SIZE;
constexpr double kRate = 44100;

struct Frame {
  float l, r;
};

// A store and a cache of the test's own; a stage to pull audio through; a decoded song
// (left a 440 Hz sine, right 660 Hz) and the frames it decoded to.
class Song {
 public:
  explicit Song(int frames = 44100) {
    platform::Log::setQuiet(true);
    char tmpl[] = "/tmp/kv-pitch-XXXXXX";
    root_ = mkdtemp(tmpl);
    platform::Files::setDataDir(root_ + "/data");
    platform::Files::setCacheDir(root_ + "/cache");
    setOctaveModes(false);

    std::vector<float> pcm(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
      pcm[2 * i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * i / kRate));
      pcm[2 * i + 1] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 660 * i / kRate));
    }
    std::vector<std::uint8_t> mp3;
    std::string error;
    EXPECT_TRUE(platform::Mp3Encoder::encode(platform::WavWriter::encode(pcm, 2, 44100), 0, mp3,
                                             error, nullptr))
        << error;
    sound = platform::make<Sound>();
    sound->loadBytes(std::move(mp3));
    EXPECT_TRUE(d.runUntil([&] { return !sound->isLoading(); }, 30000));
    n = sound->frames();
    src.resize(static_cast<std::size_t>(n));
    sound->extract(&src[0].l, static_cast<int>(n), 0);
  }
  ~Song() {
    platform::KeyValueStore::closeShared();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  static void setOctaveModes(bool on) {
    utils::UtilsAir::setStoredValue(StoredKeys::disablePitchShift, on ? "1" : "0");
  }
  // The source frame j of the run a block reads: the song and its repeats.
  Frame at(std::int64_t j) const { return src[static_cast<std::size_t>(j % n)]; }
  // The song at a fractional frame, by linear interpolation (the next frame wrapping).
  Frame between(std::int64_t j, double w) const {
    Frame a = at(j), b = at(j + 1);
    return {static_cast<float>(a.l + w * (b.l - a.l)), static_cast<float>(a.r + w * (b.r - a.r))};
  }

  platform::testing::Driver d{320, 240};
  Ref<Sound> sound;
  std::vector<Frame> src;
  std::int64_t n = 0;

 private:
  std::string root_;
};

std::vector<Frame> variableBlock(MP3Pitch& p) {
  std::vector<Frame> out(B);
  EXPECT_EQ(p.variableRateBlock(&out[0].l), B);
  return out;
}

std::vector<Frame> octaveBlock(MP3Pitch& p) {
  std::vector<Frame> out(B);
  out.resize(static_cast<std::size_t>(p.octaveBlock(&out[0].l)));
  return out;
}

std::vector<Frame> frames(const std::vector<float>& interleaved) {
  std::vector<Frame> f(interleaved.size() / 2);
  for (std::size_t i = 0; i < f.size(); ++i) f[i] = {interleaved[2 * i], interleaved[2 * i + 1]};
  return f;
}

// Frequency of a sine: the least-squares fit of x[k−1] + x[k+1] = 2 cos(w) x[k].
double estimateHz(const std::vector<Frame>& f, std::size_t begin, std::size_t end) {
  double num = 0, den = 0;
  for (std::size_t k = begin + 1; k + 1 < end; ++k) {
    num += f[k].l * (f[k - 1].l + f[k + 1].l);
    den += 2.0 * f[k].l * f[k].l;
  }
  return std::acos(num / den) * kRate / (2 * std::numbers::pi);
}

bool silent(const std::vector<float>& v) {
  for (float x : v)
    if (x != 0) return false;
  return true;
}

}  // namespace

// Each output frame k lies at source frame position + k × rate, read from the song and,
// past its end, from its start again; the position moves on by 3072 × rate.
TEST(MP3Pitch, ResamplingReadsTheSongAtTheRate) {
  Song s;
  ASSERT_GT(s.n, 40000);
  const double end = static_cast<double>(s.n);
  struct Case {
    const char* name;
    double rate, position;
  } cases[] = {
      {"rate 1 from a whole frame: the frames themselves", 1, 100},
      {"rate 0.5: frames and their midpoints", 0.5, 10},
      {"a quarter of the way between frames", 1, 2.25},
      {"double speed", 2, 7},
      {"rate 0: one constant level", 0, 5.5},
      {"past the end: the song's first frames follow", 1, end - 1000},
      {"more than one copy holds, refilled as it goes", 4.3, 1000.37},
      {"a block longer than the song wraps", 20, 0},
      {"skimming: two frames read per output frame", 9999, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MP3Pitch p(s.sound);
    p.setRate(c.rate);
    p.setPosition(c.position);
    std::vector<Frame> out = variableBlock(p);
    const auto first = static_cast<std::int64_t>(std::floor(c.position));
    const double f = c.position - static_cast<double>(first);
    int bad = 0;
    for (int k = 0; k < B && bad < 3; ++k) {
      const double x = f + k * c.rate;
      const auto i = static_cast<std::int64_t>(std::floor(x));
      const Frame want = s.between(first + i, x - static_cast<double>(i));
      if (std::abs(out[k].l - want.l) > 1e-5f || std::abs(out[k].r - want.r) > 1e-5f) {
        ADD_FAILURE() << "frame " << k << ": " << out[k].l << ", " << out[k].r << " instead of "
                      << want.l << ", " << want.r;
        ++bad;
      }
    }
    EXPECT_DOUBLE_EQ(p.mPosition(), c.position + B * c.rate);
    EXPECT_DOUBLE_EQ(p.position(), c.position);
  }
}

// The exact cases: rate 1 copies bit for bit, rate 0.5 writes the true midpoints, and a
// position left beyond the end starts every block at the song's beginning.
TEST(MP3Pitch, ResamplingExactValuesAndAPositionBeyondTheEnd) {
  Song s;
  MP3Pitch p(s.sound);
  p.setPosition(300);
  std::vector<Frame> out = variableBlock(p);
  for (int k = 0; k < B; ++k) ASSERT_EQ(out[k].l, s.src[300 + k].l) << k;

  p.setRate(0.5);
  p.setPosition(10);
  out = variableBlock(p);
  EXPECT_EQ(out[0].l, s.src[10].l);
  EXPECT_EQ(out[2].r, s.src[11].r);
  EXPECT_FLOAT_EQ(out[3].l, (s.src[11].l + s.src[12].l) / 2);
  EXPECT_DOUBLE_EQ(p.mPosition(), 10 + 1536);

  p.setRate(1);
  p.setPosition(static_cast<double>(s.n) + 5000);
  for (int block = 0; block < 2; ++block) {
    out = variableBlock(p);
    EXPECT_EQ(out[0].l, s.src[0].l);
    EXPECT_EQ(out[B - 1].l, s.src[B - 1].l);
  }
  EXPECT_DOUBLE_EQ(p.mPosition(), static_cast<double>(s.n) + 5000 + 2 * B);
}

// A song shorter than a block is repeated as often as the block needs; an empty one gives
// silence.
TEST(MP3Pitch, ResamplingShortAndEmptySongs) {
  Song s(1000);
  ASSERT_GT(s.n, 0);
  ASSERT_LT(s.n, B);
  MP3Pitch p(s.sound);
  std::vector<Frame> out = variableBlock(p);
  for (int k = 0; k < B; ++k) ASSERT_EQ(out[k].l, s.at(k).l) << k;

  MP3Pitch empty(platform::make<Sound>());
  empty.setRate(0.7);
  out = variableBlock(empty);
  for (const Frame& f : out) ASSERT_TRUE(f.l == 0 && f.r == 0);
  EXPECT_DOUBLE_EQ(empty.mPosition(), 0.7 * B);

  MP3Pitch none(nullptr);
  out = variableBlock(none);
  EXPECT_EQ(out[B - 1].l, 0);
}

TEST(MP3Pitch, RateClamps) {
  Song s;
  struct Case {
    double written, stored;
  } cases[] = {
      {1.7, 1.7},
      {0, 0},
      {-0.5, 0},
      {-std::numeric_limits<double>::infinity(), 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {250, 250},
      {1e12, MP3Pitch::MAX_RATE},
      {std::numeric_limits<double>::infinity(), MP3Pitch::MAX_RATE},
  };
  for (const Case& c : cases) {
    MP3Pitch p(s.sound);
    p.setRate(c.written);
    EXPECT_EQ(p.rate(), c.stored) << c.written;
  }
  // The largest rate still reads the song, and the block stays a block of the song.
  MP3Pitch p(s.sound);
  p.setRate(std::numeric_limits<double>::infinity());
  p.setPosition(17);
  std::vector<Frame> out = variableBlock(p);
  EXPECT_EQ(out[0].l, s.src[17].l);
  EXPECT_EQ(out[1].l, s.at(17 + static_cast<std::int64_t>(MP3Pitch::MAX_RATE)).l);
  EXPECT_DOUBLE_EQ(p.mPosition(), 17 + B * MP3Pitch::MAX_RATE);
}

// Positions no song has (not a number, infinite, negative) must not read outside the song:
// the block comes from its start, as for any position beyond the end.
TEST(MP3Pitch, PositionsOutsideAnySongPlayFromTheStart) {
  Song s;
  for (double pos : {std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
    SCOPED_TRACE(pos);
    MP3Pitch p(s.sound);
    p.setPosition(pos);
    std::vector<Frame> out = variableBlock(p);
    EXPECT_EQ(out[5].l, s.src[5].l);
    out = octaveBlock(p);
    EXPECT_EQ(out.size(), static_cast<std::size_t>(B));
    EXPECT_EQ(out[5].l, s.src[5].l);
  }
}

// Half speed repeats each frame, double speed keeps every second, the plain mode copies;
// at the end of the song the block wraps (loopEnd) or comes out short.
TEST(MP3Pitch, OctaveModes) {
  Song s;
  const double end = static_cast<double>(s.n);
  enum Mode { Plain, Half, Double, Both };
  struct Case {
    const char* name;
    Mode mode;
    bool loopEnd;
    double position;
    std::size_t frames;
    double next;
  } cases[] = {
      {"plain copy", Plain, true, 100, B, 100 + B},
      {"plain, 1000 before the end, wrapping", Plain, true, end - 1000, B, 2072},
      {"plain, 1000 before the end, not wrapping", Plain, false, end - 1000, 1000, end},
      {"half speed", Half, true, 100.5, B, 100.5 + B / 2},
      {"half speed, 500 before the end, wrapping", Half, true, end - 500, B, 1036},
      {"half speed, 500 before the end, not wrapping", Half, false, end - 500, 1000, end},
      {"double speed", Double, true, 40, B, 40 + 2 * B},
      {"double speed, 1001 before the end, not wrapping", Double, false, end - 1001, 501, end},
      {"both set: half speed", Both, true, 100, B, 100 + B / 2},
      {"at the end, not wrapping: nothing", Plain, false, end, 0, end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MP3Pitch p(s.sound);
    p.setRate(0.3);  // ignored
    p.setHalfSpeed(c.mode == Half || c.mode == Both);
    p.setDoubleSpeed(c.mode == Double || c.mode == Both);
    p.setLoopEnd(c.loopEnd);
    p.setPosition(c.position);
    std::vector<Frame> out = octaveBlock(p);
    ASSERT_EQ(out.size(), c.frames);
    EXPECT_DOUBLE_EQ(p.mPosition(), c.next);
    const auto first = static_cast<std::int64_t>(std::floor(c.position));
    for (std::size_t k = 0; k < out.size(); ++k) {
      std::int64_t j = first + static_cast<std::int64_t>(k);
      if (c.mode == Half || c.mode == Both) j = first + static_cast<std::int64_t>(k / 2);
      if (c.mode == Double) j = first + 2 * static_cast<std::int64_t>(k);
      ASSERT_EQ(out[k].l, s.at(j).l) << k;
      ASSERT_EQ(out[k].r, s.at(j).r) << k;
    }
  }
}

// position() answers where the latest block began (or where the last seek left from);
// mPosition() where the next one begins.
TEST(MP3Pitch, PositionAndPreviousPosition) {
  Song s;
  MP3Pitch p(s.sound);
  EXPECT_TRUE(std::isnan(p.position()));
  EXPECT_EQ(p.mPosition(), 0);
  EXPECT_EQ(p.rate(), 1);
  EXPECT_FALSE(p.halfSpeed() || p.doubleSpeed());
  EXPECT_TRUE(p.loopEnd());

  variableBlock(p);
  EXPECT_EQ(p.position(), 0);
  EXPECT_EQ(p.mPosition(), B);
  p.setPosition(500);
  EXPECT_EQ(p.position(), B);
  EXPECT_EQ(p.mPosition(), 500);
  octaveBlock(p);
  EXPECT_EQ(p.position(), 500);
  EXPECT_EQ(p.mPosition(), 500 + B);
}

// Through the mixer: a 440 Hz song at rate 0.5 sounds at 220 Hz; with the switch on and
// half speed, each frame comes twice. The switch is read at every block.
TEST(MP3Pitch, WhatTheListenerHears) {
  Song s;
  Ref<MP3Pitch> p = platform::make<MP3Pitch>(s.sound);
  p->setRate(0.5);
  p->setHalfSpeed(true);
  p->setPosition(4410);
  int blocks = 0;
  double seen = 0;  // the owner's view of the position, after each block
  platform::Subscription sub = p->onBlock([&] {
    ++blocks;
    seen = p->mPosition();
  });
  p->play();
  std::vector<Frame> heard = frames(s.d.pullAudio(8192));
  EXPECT_NEAR(estimateHz(heard, 0, heard.size()), 220, 0.5);
  EXPECT_NEAR(estimateHz(s.src, 4410, 4410 + 4096), 440, 0.5);
  EXPECT_EQ(blocks, 3);
  EXPECT_DOUBLE_EQ(p->mPosition(), 4410 + 3 * 1536);
  EXPECT_EQ(seen, p->mPosition());

  // The third block is under way; the next one is at half speed by repetition.
  Song::setOctaveModes(true);
  const double from = p->mPosition();
  heard = frames(s.d.pullAudio(3 * B - 8192 + B));
  const std::size_t start = 3 * B - 8192;
  ASSERT_EQ(heard.size(), start + B);
  for (std::size_t k = 0; k < static_cast<std::size_t>(B); ++k) {
    const Frame want = s.src[static_cast<std::size_t>(from) + k / 2];
    ASSERT_EQ(heard[start + k].l, want.l) << k;
    ASSERT_EQ(heard[start + k].r, want.r) << k;
  }
  EXPECT_EQ(blocks, 4);

  // And back: the next block resamples again.
  Song::setOctaveModes(false);
  heard = frames(s.d.pullAudio(B));
  EXPECT_EQ(heard[1].l, s.between(static_cast<std::int64_t>(from) + B / 2, 0.5).l);
}

// Stop is silent at once and keeps the position; play goes on from it on one stream only,
// even when called twice.
TEST(MP3Pitch, StopAndPlay) {
  Song s;
  Ref<MP3Pitch> p = platform::make<MP3Pitch>(s.sound);
  p->play();
  s.d.pullAudio(4096);
  const double at = p->mPosition();
  p->stop();
  EXPECT_FALSE(p->isPlaying());
  EXPECT_TRUE(silent(s.d.pullAudio(4096)));
  EXPECT_EQ(p->mPosition(), at);

  p->play();
  p->play();
  EXPECT_EQ(platform::AudioEngine::instance().channelCount(), 1);
  std::vector<Frame> heard = frames(s.d.pullAudio(2 * B));
  for (int k = 0; k < 2 * B; ++k) ASSERT_EQ(heard[k].l, s.src[static_cast<std::size_t>(at) + k].l);
  p->destroy();
  EXPECT_TRUE(silent(s.d.pullAudio(B)));
  EXPECT_EQ(platform::AudioEngine::instance().channelCount(), 0);
}

// Without loopEnd the octave modes end the stream with the song: a block under 2048
// frames is the last. The resampling mode never ends; an empty song in the octave modes
// ends at once.
TEST(MP3Pitch, TheStreamEndsWithTheSong) {
  Song s;
  Song::setOctaveModes(true);
  struct Case {
    const char* name;
    bool half, loopEnd;
    double beforeEnd;
    int heard;  // frames of the song before the stream ends; -1: it goes on
  } cases[] = {
      {"1000 frames left: one short block, then the end", false, false, 1000, 1000},
      {"3000 left: not yet the last block, the empty one after it is", false, false, 3000, 3000},
      {"1500 left at half speed: 3000 frames, then the end", true, false, 1500, 3000},
      {"with loopEnd the song goes round", false, true, 1000, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<MP3Pitch> p = platform::make<MP3Pitch>(s.sound);
    p->setHalfSpeed(c.half);
    p->setLoopEnd(c.loopEnd);
    p->setPosition(static_cast<double>(s.n) - c.beforeEnd);
    p->play();
    std::vector<float> out = s.d.pullAudio(4 * B);
    if (c.heard < 0) {
      EXPECT_TRUE(p->isPlaying());
      EXPECT_EQ(out[2 * 1000], s.src[0].l);
    } else {
      EXPECT_FALSE(p->isPlaying());
      EXPECT_EQ(out[2 * (c.heard - 1)], s.src[static_cast<std::size_t>(s.n - 1)].l);
      EXPECT_TRUE(silent(std::vector<float>(out.begin() + 2 * c.heard, out.end())));
    }
    p->destroy();
  }
  Ref<MP3Pitch> empty = platform::make<MP3Pitch>(platform::make<Sound>());
  empty->play();
  EXPECT_TRUE(silent(s.d.pullAudio(B)));
  EXPECT_FALSE(empty->isPlaying());

  Song::setOctaveModes(false);
  empty->play();
  EXPECT_TRUE(silent(s.d.pullAudio(3 * B)));
  EXPECT_TRUE(empty->isPlaying());
  empty->destroy();
}
