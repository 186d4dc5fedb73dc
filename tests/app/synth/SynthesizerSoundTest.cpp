// What the Computer Room sounds like, pulled through the headless mixer: pitch and level,
// step timing, sample-exact note changes, phase continuity across Stop and Play, the
// scale formula for other N, and silence after the room is closed.

#include <gtest/gtest.h>

#include "SynthTestUtil.h"
#include "platform/audio/AudioEngine.h"

using namespace synth_test;

TEST(SynthesizerSound, DefaultsPlayA2093HzSineAtHalfLevel) {
  Room r;
  EXPECT_TRUE(r.pull(4096) == std::vector<double>(4096, 0.0)) << "silent before Play";
  r.play();
  EXPECT_TRUE(r.synth->btnStop()->visible());
  EXPECT_FALSE(r.synth->btnPlay()->visible());
  std::vector<double> x = r.pull(44100);
  EXPECT_NEAR(estimateHz(x, kFaded, x.size()), 2093.0, 0.05);
  EXPECT_NEAR(formulaHz(36), 261.6256 * 8, 1e-3);
  EXPECT_NEAR(estimateHz(x, kFaded, x.size()), formulaHz(36), 1e-4);
  EXPECT_NEAR(peak(x), 0.5, 1e-3);
  EXPECT_LE(peak(x), 0.5 + 1e-6);
}

// Four steps of different notes at tempo 120: each lasts 11 025 samples (the first one
// too), the pattern comes round every 44 100, and every change lands on its exact sample,
// wherever it falls inside a 2048-frame block.
TEST(SynthesizerSound, StepsOf11025SamplesRepeatEverySecondAndChangeOnTheirSample) {
  Room r;
  const int notes[] = {0, 4, 7, 12};
  for (int s = 1; s < 4; ++s) r.pressCell(s, notes[s]);
  r.play();
  EXPECT_EQ(r.synth->stepLength(), 11025);
  std::vector<double> x = r.pull(2 * 44100 + 100);
  for (int k = 0; k < 8; ++k) {
    const std::size_t b = static_cast<std::size_t>(k) * 11025;
    const double hz = formulaHz(36 + notes[k % 4]);
    EXPECT_NEAR(estimateHz(x, k == 0 ? kFaded : b, b + 11025), hz, 1e-3) << "step " << k;
    if (k == 0) continue;
    // The last sample of the step before still has its pitch; the first of this one has
    // the new pitch already.
    const double before = phaseStep(formulaHz(36 + notes[(k + 3) % 4]));
    const double now = phaseStep(hz);
    EXPECT_NEAR(x[b - 1], nextSine(x[b - 3], x[b - 2], before, before), 1e-5) << "step " << k;
    EXPECT_NEAR(x[b], nextSine(x[b - 2], x[b - 1], before, now), 1e-5) << "step " << k;
    EXPECT_GT(std::abs(x[b] - nextSine(x[b - 2], x[b - 1], before, before)), 1e-3)
        << "the change shows at step " << k;
  }
}

TEST(SynthesizerSound, ANotePlacedWhilePlayingSoundsWhenItsStepStarts) {
  Room r;
  r.play();
  std::vector<double> x = r.pull(5000);
  r.pressCell(1, 12);  // step 1 becomes the C above, during step 0
  std::vector<double> y = r.pull(20000);
  x.insert(x.end(), y.begin(), y.end());
  const double low = phaseStep(formulaHz(36)), high = phaseStep(formulaHz(48));
  EXPECT_NEAR(estimateHz(x, kFaded, 11025), formulaHz(36), 1e-3);
  EXPECT_NEAR(estimateHz(x, 11025, 22050), formulaHz(48), 1e-3);
  EXPECT_NEAR(x[11025], nextSine(x[11023], x[11024], low, high), 1e-5);
}

TEST(SynthesizerSound, TypedTempoSetsTheStepAndEndsALongStepAtOnce) {
  {
    Room r;
    r.type(*r.synth->stepperTempo(), "100");
    r.pressCell(1, 7);
    r.play();
    EXPECT_EQ(r.synth->stepLength(), 13230);
    std::vector<double> x = r.pull(20000);
    EXPECT_NEAR(estimateHz(x, 11100, 13230), formulaHz(36), 1e-3) << "step 0 still plays";
    EXPECT_NEAR(estimateHz(x, 13230, 20000), formulaHz(43), 1e-3);
  }
  // Tempo 20 makes a step 66 150 samples long; once the tempo is raised past the position
  // reached, the step ends with the next sample computed.
  Room r;
  r.type(*r.synth->stepperTempo(), "20");
  r.pressCell(1, 12);
  r.play();
  std::vector<double> x = r.pull(15 * 2048);
  EXPECT_NEAR(estimateHz(x, kFaded, x.size()), formulaHz(36), 1e-3);
  r.type(*r.synth->stepperTempo(), "300");
  EXPECT_EQ(r.synth->stepLength(), 4410);
  std::vector<double> y = r.pull(4410);
  const double c3 = phaseStep(formulaHz(36)), c4 = phaseStep(formulaHz(48));
  EXPECT_NEAR(y[0], nextSine(x[x.size() - 2], x.back(), c3, c4), 1e-5);
  EXPECT_NEAR(estimateHz(y, kFaded, y.size()), formulaHz(48), 1e-3);
}

TEST(SynthesizerSound, StopAndPlayRestartTheSequenceWithoutAPhaseJump) {
  Room r;
  r.pressCell(2, 7);
  r.play();
  // 14 whole blocks: the mixer asked for exactly what was heard, ending inside step 2.
  std::vector<double> x = r.pull(14 * 2048);
  EXPECT_NEAR(estimateHz(x, 22100, x.size()), formulaHz(43), 1e-3);
  r.stop();
  EXPECT_TRUE(r.synth->btnPlay()->visible());
  EXPECT_FALSE(r.synth->btnStop()->visible());
  // The sound fades out over 5 ms, then nothing.
  std::vector<double> z = r.pull(4096);
  for (std::size_t k = 0; k < kFaded; ++k)
    EXPECT_LE(std::abs(z[k]), 0.5 * (1 - double(k + 1) / kFaded) + 1e-6) << "frame " << k;
  EXPECT_TRUE(std::vector<double>(z.begin() + kFaded, z.end()) ==
              std::vector<double>(z.size() - kFaded, 0.0))
      << "silent after the fade";
  EXPECT_EQ(platform::AudioEngine::instance().channelCount(), 0) << "the channel ended with it";

  r.play();
  std::vector<double> y = r.pull(8000);
  EXPECT_NEAR(estimateHz(y, kFaded, y.size()), formulaHz(36), 1e-3) << "back at step 0";
  // Neither press clicks: no step between samples at Play or Stop is larger than the
  // largest inside the note.
  auto largestStep = [](const std::vector<double>& v, std::size_t from, std::size_t to) {
    double m = 0;
    for (std::size_t k = from + 1; k < to; ++k) m = std::max(m, std::abs(v[k] - v[k - 1]));
    return m;
  };
  const double inNote = largestStep(x, 22100, x.size());
  EXPECT_LE(std::abs(z[0] - x.back()), inNote);
  EXPECT_LE(largestStep(z, 0, kFaded + 1), inNote);
  EXPECT_LE(std::abs(y[0]), inNote);
  EXPECT_LE(largestStep(y, 0, kFaded + 1), inNote);
  // The phase carried on through the fade out: the first new sample, without its fade,
  // follows the last ones that had a level.
  const double g = phaseStep(formulaHz(43)), c = phaseStep(formulaHz(36));
  auto unfadedOut = [&](std::size_t k) { return z[k] / (1 - double(k + 1) / kFaded); };
  const double a = unfadedOut(kFaded - 3), b = unfadedOut(kFaded - 2);
  const double last = nextSine(a, b, g, g);
  EXPECT_NEAR(y[0] * kFaded, nextSine(b, last, g, c), 1e-3);
}

TEST(SynthesizerSound, OtherScalesFollowTheFormula) {
  struct Case {
    const char* steps;
    const char* semitone;
    const char* octave;
    int N;
    double s, o;
    const char* text;
  };
  const Case cases[] = {
      {"19", "0", "0", 19, 0, 0, "(440 x 2^(-9/12)) x 2^((0 + (0 x 19)) / 19)"},
      {"19", "3", "-1", 19, 3, -1, "(440 x 2^(-9/12)) x 2^((3 + (-1 x 19)) / 19)"},
      // 2^(36 / 5) octaves up would be far above what 44.1 kHz can carry: two down.
      {"5", "0", "-2", 5, 0, -2, "(440 x 2^(-9/12)) x 2^((0 + (-2 x 5)) / 5)"},
      {"12", "-7", "1", 12, -7, 1, "(440 x 2^(-9/12)) x 2^((-7 + (1 x 12)) / 12)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Room r;
    r.type(*r.synth->stepperSteps(), c.steps);
    r.type(*r.synth->stepperSemitone(), c.semitone);
    r.type(*r.synth->stepperOctave(), c.octave);
    r.pressCell(1, 2);  // offset 38: two steps of the N-step scale
    r.play();
    std::vector<double> x = r.pull(22050);
    EXPECT_EQ(r.synth->txtFormula()->text(), c.text);
    EXPECT_NEAR(estimateHz(x, kFaded, 11025), formulaHz(36, c.N, c.s, c.o), 2e-3);
    EXPECT_NEAR(estimateHz(x, 11025, 22050), formulaHz(38, c.N, c.s, c.o), 2e-3);
  }
}

TEST(SynthesizerSound, ModulationAddsASecondSineOnlyWithDepth) {
  struct Case {
    double rate, depth;
    double mainLevel, modLevel;  // of the note, and of the tone two scale steps above it
  };
  // The second oscillator's level is depth × 2 × volume, halved with the main one: 0.1 at
  // full depth. At rate 0 it runs at the note's own frequency; both phases start together.
  // With another N it is two steps of that scale above (the ratio is 2^(2/N)).
  struct Scale {
    const char* steps;
    int N;
  };
  for (const Scale sc : {Scale{"12", 12}, Scale{"19", 19}, Scale{"24", 24}}) {
    const double f = formulaHz(36, sc.N), up = formulaHz(38, sc.N);
    const Case cases[] = {{1, 0, 0.5, 0}, {0, 1, 0.6, 0}, {1, 1, 0.5, 0.1}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "N " << sc.N << " rate " << c.rate << " depth " << c.depth);
      Room r;
      r.type(*r.synth->stepperSteps(), sc.steps);
      r.synth->rate()->setLevel(c.rate);
      r.synth->depth()->setLevel(c.depth);
      r.play();
      std::vector<double> x = r.pull(11025);
      EXPECT_NEAR(toneLevel(x, f), c.mainLevel, 2e-3);
      EXPECT_NEAR(toneLevel(x, up), c.modLevel, 2e-3);
    }
  }
}

// 60 / 2 / tempo seconds a step, in whole samples cut, not rounded: at 121 beats a minute
// 10 933.88 samples make a step of 10 933.
TEST(SynthesizerSound, AStepIsTheTemposLengthCutToWholeSamples) {
  Room r;
  r.type(*r.synth->stepperTempo(), "121");
  r.pressCell(1, 12);
  r.play();
  EXPECT_EQ(r.synth->stepLength(), 10933);
  std::vector<double> x = r.pull(12000);
  const double low = phaseStep(formulaHz(36)), high = phaseStep(formulaHz(48));
  EXPECT_NEAR(x[10933], nextSine(x[10931], x[10932], low, high), 1e-5)
      << "the new note starts here";
  EXPECT_NEAR(x[10932], nextSine(x[10930], x[10931], low, low), 1e-5) << "and not a sample earlier";
}

TEST(SynthesizerSound, ClosingTheRoomEndsTheSoundAtOnce) {
  Room r;
  r.play();
  r.pull(3000);
  r.synth->destroy();
  EXPECT_EQ(r.synth->parent(), nullptr);
  EXPECT_TRUE(r.pull(8192) == std::vector<double>(8192, 0.0));
  EXPECT_EQ(platform::AudioEngine::instance().channelCount(), 0);
  r.synth = nullptr;
}

TEST(SynthesizerSound, PlayDuringTheFadeOutDoesNotCutIt) {
  Room r;
  r.play();
  std::vector<double> x = r.pull(4 * 2048);
  r.stop();
  std::vector<double> z = r.pull(100);  // part way down
  r.play();
  std::vector<double> y = r.pull(8000);
  z.insert(z.end(), y.begin(), y.end());
  double inNote = 0, around = 0;
  for (std::size_t k = 1; k < x.size(); ++k) inNote = std::max(inNote, std::abs(x[k] - x[k - 1]));
  for (std::size_t k = 1; k < 400; ++k) around = std::max(around, std::abs(z[k] - z[k - 1]));
  EXPECT_LE(around, inNote) << "no click where the fade turns";
  // The fade out goes on where it had got to (about half way) while the new sound rises:
  // it is not cut.
  EXPECT_GT(peak(y, 0, 21), 0.2);
  EXPECT_EQ(platform::AudioEngine::instance().channelCount(), 1) << "the old one ended";
  EXPECT_NEAR(peak(y, 300, y.size()), 0.5, 1e-3) << "back at full level";
  EXPECT_NEAR(estimateHz(y, 300, y.size()), formulaHz(36), 1e-3);
}
