// The Computer Room's pitch stays what the formula says however long it plays and whatever
// was set before, and a note the sample rate cannot carry is silent instead of sounding
// folded back as another pitch.

#include <gtest/gtest.h>

#include "SynthTestUtil.h"

using namespace synth_test;

TEST(SynthesizerPitch, AMinuteAtAnySettingLeavesTheFormulasPitchExact) {
  struct Case {
    const char *steps, *semitone, *octave;
    double rate, depth;
  };
  // The stepper extremes, N = 1 (whose notes and modulation run far above what 44.1 kHz
  // can carry) and full modulation.
  const Case cases[] = {
      {"1", "0", "0", 0.5, 0},
      {"1", "24", "3", 1, 1},
      {"72", "-24", "-3", 1, 1},
      {"12", "24", "1", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "N " << c.steps << " s " << c.semitone << " o " << c.octave);
    Room r;
    r.play();
    r.type(*r.synth->stepperSteps(), c.steps);
    r.type(*r.synth->stepperSemitone(), c.semitone);
    r.type(*r.synth->stepperOctave(), c.octave);
    r.synth->rate()->setLevel(c.rate);
    r.synth->depth()->setLevel(c.depth);
    for (int second = 0; second < 60; ++second) r.pull(44100);
    // Back to the start settings: the untouched grid's C, exactly.
    r.type(*r.synth->stepperSteps(), "12");
    r.type(*r.synth->stepperSemitone(), "0");
    r.type(*r.synth->stepperOctave(), "0");
    r.synth->depth()->setLevel(0);
    r.pull(4096);
    std::vector<double> x = r.pull(44100);
    EXPECT_NEAR(estimateHz(x, 0, x.size()), formulaHz(36), 0.01);
    EXPECT_NEAR(peak(x), 0.5, 1e-3);
  }
}

TEST(SynthesizerPitch, NotesAboveHalfTheSampleRateAreSilentAndTheRestExact) {
  Room r;
  // N = 12, 24 steps and one octave up: C at 16 744 Hz, the G above it at 25 088 Hz.
  r.type(*r.synth->stepperSemitone(), "24");
  r.type(*r.synth->stepperOctave(), "1");
  for (int note = 0; note < synth::MatrixSequencer::kNotes; ++note) r.pressCell(note, note);
  r.d.click(*r.synth->sequencer()->loopBox(synth::MatrixSequencer::kNotes - 1));
  r.play();
  constexpr int kStep = 11025;
  std::vector<double> x = r.pull(kStep * synth::MatrixSequencer::kNotes);
  int silent = 0;
  for (int note = 0; note < synth::MatrixSequencer::kNotes; ++note) {
    const double hz = formulaHz(36 + note, 12, 24, 1);
    SCOPED_TRACE(testing::Message() << "note " << note << " at " << hz << " Hz");
    const std::size_t from = std::size_t(note) * kStep + 64,
                      to = std::size_t(note + 1) * kStep - 64;
    if (hz >= kRate / 2) {
      EXPECT_EQ(peak(x, from, to), 0) << "a pitch the rate cannot carry is not played";
      ++silent;
    } else {
      EXPECT_NEAR(estimateHz(x, from, to), hz, 0.05);
      EXPECT_NEAR(toneLevel(x, hz, from, to), 0.5, 2e-3) << "nothing else sounds with it";
    }
  }
  EXPECT_GT(silent, 0);
  EXPECT_EQ(r.synth->txtFormula()->text(), "(440 x 2^(-9/12)) x 2^((24 + (1 x 12)) / 12)");
}
