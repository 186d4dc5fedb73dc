// The generated demo content, decoded as the app's player decodes it (mpg123, gapless).
#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "TestServer.h"

namespace {

// Decodes the MP3 files of the content folder to 16-bit samples and compares the results with
// manifest.json. The tests call mpg123_init, read the manifest, and pass each file it lists to
// decode, which returns a Decoded. Its ok flag has to be checked first, because the other fields
// may be zero or cover just part of the file when decoding failed.
struct Decoded {
  bool ok = false;
  long rate = 0;
  int64_t frames = 0;
  double peak = 0.0;
};

Decoded decode(const std::filesystem::path& file) {
  Decoded d;
  mpg123_handle* h = mpg123_new(nullptr, nullptr);
  if (!h) return d;
  // The exact frame counts below rely on the gapless flag: it trims the delay and padding that MP3
  // encoding adds.
  mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
  int channels = 0, encoding = 0;
  if (mpg123_open(h, file.c_str()) == MPG123_OK &&
      mpg123_getformat(h, &d.rate, &channels, &encoding) == MPG123_OK) {
    // Clearing the accepted formats and then allowing a single one fixes the output to signed
    // 16-bit at the file's own rate and channels. Otherwise the bytes in buf might not be int16_t
    // samples.
    mpg123_format_none(h);
    mpg123_format(h, d.rate, channels, MPG123_ENC_SIGNED_16);
    std::vector<int16_t> buf(8192);
    size_t got = 0;
    int rc;
    int64_t samples = 0;
    for (;;) {
      rc = mpg123_read(h, reinterpret_cast<unsigned char*>(buf.data()),
                       buf.size() * sizeof(int16_t), &got);
      // The last call may hand over data together with MPG123_DONE.
      const size_t n = got / sizeof(int16_t);
      // Dividing by 32768 scales to the range -1 to 1, so a sample of -16384 counts as a peak of
      // 0.5.
      for (size_t i = 0; i < n; ++i) d.peak = std::max(d.peak, std::fabs(buf[i] / 32768.0));
      samples += static_cast<int64_t>(n);
      // MPG123_NEW_FORMAT is a notice and not an error, so reading goes on; the end of the file
      // and real errors leave the loop.
      if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) break;
    }
    d.ok = rc == MPG123_DONE && channels > 0;
    // The samples of all channels are counted together: 88200 stereo samples are 44100 frames. The
    // lower bound of 1 avoids a division by zero.
    d.frames = samples / std::max(channels, 1);
    mpg123_close(h);
  }
  mpg123_delete(h);
  return d;
}

nlohmann::json manifest() {
  std::ifstream in(TestServer::contentDir() / "manifest.json");
  // With exceptions turned off, a missing or malformed file gives a discarded value, which the
  // tests catch with is_object.
  return nlohmann::json::parse(in, nullptr, false);
}

TEST(DemoContent, LoopsDecodeToExactlyTheirBarsSoTheyRepeatSeamlessly) {
  mpg123_init();
  const nlohmann::json m = manifest();
  ASSERT_TRUE(m.is_object());
  ASSERT_GE(m["loopSongs"].size(), 3u);
  for (const auto& song : m["loopSongs"]) {
    const double bpm = song["bpm"];
    const int beats = song["beatsPerBar"].get<int>() * song["bars"].get<int>();
    // Four bars of 4 beats at 120 bpm are 16 beats, or 8 seconds, which makes 352800 frames. Other
    // tempos may not come out even, hence the rounding to the nearest frame.
    const auto expected = static_cast<int64_t>(std::llround(beats * 60.0 / bpm * 44100.0));
    EXPECT_EQ(song["frames"].get<int64_t>(), expected);
    ASSERT_GE(song["tracks"].size(), 4u);
    ASSERT_LE(song["tracks"].size(), 6u);
    for (const auto& track : song["tracks"]) {
      const std::string file = track["file"];
      const Decoded d = decode(TestServer::contentDir() / "loops" / file);
      ASSERT_TRUE(d.ok) << file;
      EXPECT_EQ(d.rate, 44100) << file;
      EXPECT_EQ(d.frames, expected) << file;  // delay and padding trimmed, nothing more or less
      EXPECT_GT(d.peak, 0.1) << file;
      EXPECT_LT(d.peak, 1.0) << file;
    }
  }
}

TEST(DemoContent, DemoSongsAreHalfAMinuteToAMinuteAndAHalf) {
  mpg123_init();
  const nlohmann::json m = manifest();
  ASSERT_TRUE(m.is_object());
  ASSERT_GE(m["demoSongs"].size(), 4u);
  std::set<std::string> keys;
  std::set<double> tempos;
  for (const auto& song : m["demoSongs"]) {
    const std::string file = song["file"];
    const Decoded d = decode(TestServer::contentDir() / "music" / file);
    ASSERT_TRUE(d.ok) << file;
    const double seconds = static_cast<double>(d.frames) / d.rate;
    EXPECT_GE(seconds, 30.0) << file;
    EXPECT_LE(seconds, 90.0) << file;
    EXPECT_GT(d.peak, 0.3) << file;
    keys.insert(song["key"].get<std::string>());
    tempos.insert(song["bpm"].get<double>());
  }
  // A set drops duplicates, so the sizes match only if no two songs share a key: four songs with
  // one key repeated would give 3.
  EXPECT_EQ(keys.size(), m["demoSongs"].size());
  EXPECT_EQ(tempos.size(), m["demoSongs"].size());
}

}  // namespace
