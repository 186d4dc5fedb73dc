// The loop export as a person uses it: Export writes the loop, played the chosen number of
// times, as WAV and MP3 into the cache folder, sample for sample what the room plays, with
// the bar filling and the folder shown; leaving the room meanwhile leaves nothing behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "SynthTestUtil.h"
#include "platform/audio/Sound.h"
#include "platform/audio/WavReader.h"
#include "platform/controls/ProgressBar.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Workers.h"
#include "platform/system/Files.h"
#include "platform/text/TextField.h"
#include "synth/LoopExport.h"

using namespace synth_test;
namespace fs = std::filesystem;

namespace {

// The files (not folders) in a folder.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (!e.is_directory()) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Left and right of a 16-bit WAV as floats (v / 32767).
struct Pcm {
  int channels = 0, rate = 0;
  std::vector<double> left, right;
};
Pcm readWav(const std::string& path) {
  Pcm out;
  auto bytes = platform::Files::readFile(path);
  if (!bytes) return out;
  platform::WavReader::Pcm pcm;
  std::string error;
  if (!platform::WavReader::parse(bytes->data(), bytes->size(), pcm, error)) return out;
  out.channels = pcm.channels;
  out.rate = pcm.sampleRate;
  auto sample = [&](std::size_t i) {
    return static_cast<std::int16_t>(pcm.data[2 * i] | (pcm.data[2 * i + 1] << 8)) / 32767.0;
  };
  for (std::size_t f = 0; f < pcm.frames; ++f) {
    out.left.push_back(sample(f * pcm.channels));
    out.right.push_back(sample(f * pcm.channels + pcm.channels - 1));
  }
  return out;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    ab += a[i] * b[i];
    aa += a[i] * a[i];
    bb += b[i] * b[i];
  }
  return ab / std::sqrt(aa * bb);
}

}  // namespace

TEST(LoopExport, WritesTheLoopAsItPlaysToWavAndMp3) {
  Room r;
  synth::Synthesizer& s = *r.synth;
  // A three-step loop at tempo 300 (4 410 a step) with every knob and stepper moved.
  r.pressCell(0, 4);
  r.pressCell(1, 12);
  r.pressCell(2, 9);
  r.pressCell(3, 2);  // beyond the loop: not exported
  r.d.click(*s.sequencer()->loopBox(2));
  r.type(*s.stepperTempo(), "300");
  r.type(*s.stepperSteps(), "19");
  r.type(*s.stepperSemitone(), "2");
  r.type(*s.stepperOctave(), "-1");
  r.type(*s.stepperTimes(), "3");
  s.volume()->setLevel(0.18);
  s.pitch()->setLevel(0.62);
  s.rate()->setLevel(0.3);
  s.depth()->setLevel(0.5);
  const long long loop = 3 * 4410, frames = 3 * loop + synth::Synthesizer::kFadeFrames;

  r.d.click(*s.btnExport());
  EXPECT_TRUE(s.isExporting());
  EXPECT_EQ(s.txtExport()->text(), synth::Synthesizer::kExporting);
  r.d.click(*s.btnExport());  // while it runs: nothing
  std::vector<double> bar;
  ASSERT_TRUE(r.d.runUntil(
      [&] {
        if (bar.empty() || bar.back() != s.exportProgress()->fraction())
          bar.push_back(s.exportProgress()->fraction());
        return !s.isExporting();
      },
      60000));
  EXPECT_EQ(s.txtExport()->text(), synth::Synthesizer::kSavedTo + r.folders.cache());
  EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
  EXPECT_GE(bar.size(), 4u) << "the bar moved on its way";
  EXPECT_EQ(bar.back(), 1);
  EXPECT_EQ(r.d.device().opened(),
            std::vector<std::string>{platform::Files::fileUrl(r.folders.cache())});

  // One WAV and one MP3, named after the time.
  std::vector<std::string> names;
  for (const std::string& n : filesIn(r.folders.cache()))
    if (n.rfind("computer-room-", 0) == 0) names.push_back(n);
  ASSERT_EQ(names.size(), 2u);
  const std::regex pattern(R"(computer-room-\d{4}-\d\d-\d\d-\d{6}\.(mp3|wav))");
  for (const std::string& n : names) EXPECT_TRUE(std::regex_match(n, pattern)) << n;
  EXPECT_EQ(names[0].substr(0, names[0].size() - 4), names[1].substr(0, names[1].size() - 4));
  const std::string base = r.folders.cache() + "/" + names[0].substr(0, names[0].size() - 4);

  const Pcm wav = readWav(base + ".wav");
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.rate, 44100);
  ASSERT_EQ(static_cast<long long>(wav.left.size()), frames);
  EXPECT_EQ(wav.left, wav.right);

  // The room has not played yet: Play now is what a fresh room plays.
  r.play();
  const std::vector<double> heard = r.pull(static_cast<int>(frames));
  const double lsb = 1 / 32767.0 + 1e-7;  // cut towards zero to 16 bits
  int off = 0;
  for (long long i = 0; i < loop * 3; ++i)
    if (std::abs(wav.left[i] - heard[i]) > lsb && off++ < 5)
      ADD_FAILURE() << "frame " << i << ": " << wav.left[i] << " vs " << heard[i];
  EXPECT_GT(peak(heard, 0, loop * 3), 0.5) << "a loud loop, not silence";
  // Then the fade out of Stop, from the level the sound had.
  for (int k = 0; k < synth::Synthesizer::kFadeFrames; ++k) {
    const double faded = heard[loop * 3 + k] * (synth::Synthesizer::kFadeFrames - 1 - k) /
                         synth::Synthesizer::kFadeFrames;
    EXPECT_NEAR(wav.left[loop * 3 + k], faded, lsb) << "fade frame " << k;
  }
  EXPECT_EQ(wav.left.back(), 0);

  // The MP3 decodes to the same length and, within what MP3 loses, the same sound.
  auto mp3 = platform::Files::readFile(base + ".mp3");
  ASSERT_TRUE(mp3);
  auto sound = platform::make<platform::Sound>();
  sound->loadBytes(*mp3);
  ASSERT_TRUE(r.d.runUntil([&] { return !sound->isLoading(); }, 30000));
  ASSERT_TRUE(sound->isComplete());
  ASSERT_EQ(sound->frames(), frames);
  std::vector<float> decoded(static_cast<std::size_t>(frames) * 2);
  sound->extract(decoded.data(), static_cast<int>(frames), 0);
  std::vector<double> mp3Left(static_cast<std::size_t>(frames));
  for (long long i = 0; i < frames; ++i) mp3Left[i] = decoded[2 * i];
  EXPECT_GT(correlation(mp3Left, wav.left), 0.99);
}

TEST(LoopExport, LeavingTheRoomDuringAnExportLeavesNoFile) {
  Room r;
  // The longest export: 32 steps at the lowest tempo, 16 times (over ten minutes of sound),
  // so that it is surely still rendering when Home is pressed.
  r.d.click(*r.synth->sequencer()->loopBox(31));
  r.type(*r.synth->stepperTempo(), "20");
  r.type(*r.synth->stepperTimes(), "16");
  r.d.click(*r.synth->btnExport());
  ASSERT_TRUE(r.synth->isExporting());
  // Home once the bar has moved, before it is full.
  platform::Ref<platform::ProgressBar> bar(r.synth->exportProgress());
  platform::Ref<platform::TextField> status(r.synth->txtExport());
  ASSERT_TRUE(r.d.runUntil([&] { return bar->fraction() > 0; }, 60000));
  const double barAtHome = bar->fraction();
  ASSERT_LT(barAtHome, 1);
  ASSERT_TRUE(r.synth->isExporting());
  r.synth->destroy();  // what Home does
  r.synth = nullptr;

  // The worker gives up: no file appears, not even for a while, and nothing reaches the
  // closed room.
  platform::AppLoop& loop = platform::AppLoop::instance();
  std::vector<std::string> seen;
  ASSERT_TRUE(r.d.runUntil(
      [&] {
        if (seen.empty()) seen = filesIn(r.folders.cache());
        return loop.pendingWork() == 0 && !loop.hasPosted();
      },
      60000));
  EXPECT_EQ(platform::Workers::runningCount(), 0);
  EXPECT_EQ(seen, std::vector<std::string>{}) << "no file, whole or part";
  EXPECT_EQ(filesIn(r.folders.cache()), std::vector<std::string>{});
  EXPECT_TRUE(r.d.device().opened().empty());
  EXPECT_EQ(bar->fraction(), barAtHome);
  EXPECT_EQ(status->text(), synth::Synthesizer::kExporting);
}

TEST(LoopExport, AFolderThatCannotBeWrittenIsReported) {
  Room r;
  // The cache folder's place is taken by a file.
  const std::string blocked = r.folders.root + "/blocked";
  ASSERT_TRUE(platform::Files::writeText(blocked, "x"));
  platform::Files::setCacheDir(blocked + "/cache");
  r.type(*r.synth->stepperTempo(), "300");
  r.d.click(*r.synth->sequencer()->loopBox(0));
  r.type(*r.synth->stepperTimes(), "1");
  r.d.click(*r.synth->btnExport());
  ASSERT_TRUE(r.d.runUntil([&] { return !r.synth->isExporting(); }, 60000));
  const std::string status = r.synth->txtExport()->text();
  EXPECT_EQ(status.rfind(synth::Synthesizer::kExportFailed, 0), 0u) << status;
  EXPECT_GT(status.size(), std::string(synth::Synthesizer::kExportFailed).size()) << "says why";
  EXPECT_TRUE(r.d.device().opened().empty());
  // Once the folder can be made, the next press works.
  platform::Files::setCacheDir(r.folders.cache());
  r.d.click(*r.synth->btnExport());
  ASSERT_TRUE(r.d.runUntil([&] { return !r.synth->isExporting(); }, 60000));
  EXPECT_EQ(r.synth->txtExport()->text(), synth::Synthesizer::kSavedTo + r.folders.cache());
}

TEST(LoopExport, ANameInUseGetsANumber) {
  Folders f;
  const std::string dir = f.cache();
  ASSERT_TRUE(platform::Files::createFolder(dir));
  std::tm t{};
  t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 25, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 2;
  using E = synth::LoopExport;
  EXPECT_EQ(E::freeBaseName(dir, t), "computer-room-2026-12-25-090502");
  ASSERT_TRUE(platform::Files::writeText(dir + "/computer-room-2026-12-25-090502.wav", ""));
  EXPECT_EQ(E::freeBaseName(dir, t), "computer-room-2026-12-25-090502-2");
  ASSERT_TRUE(platform::Files::writeText(dir + "/computer-room-2026-12-25-090502-2.mp3", ""));
  EXPECT_EQ(E::freeBaseName(dir, t), "computer-room-2026-12-25-090502-3") << "either file counts";
}
