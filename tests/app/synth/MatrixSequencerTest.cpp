// The step grid as a person uses it: presses on cells, clicks on the loop-point row, and
// what it answers the synthesizer and shows.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/testing/Driver.h"
#include "synth/MatrixSequencer.h"
#include "platform/core/Ref.h"

using platform::make;
using synth::MatrixSequencer;

namespace {
struct Grid {
  Grid() {
    platform::Log::setQuiet(true);
    seq = make<MatrixSequencer>();
    d.stage().addChild(seq);  // at (0, 0), scale 1: its units are stage pixels
    d.advance(0);
  }
  ~Grid() { seq->destroy(); }
  void press(int step, int note) {
    d.click(MatrixSequencer::columnX(step) + 8,
            MatrixSequencer::rowY(12 - note) + MatrixSequencer::noteHeight / 2);
  }
  void clickLoopBox(int step) {
    d.click(MatrixSequencer::columnX(step) + 8,
            MatrixSequencer::kLoopRowY + MatrixSequencer::noteHeight / 2);
  }
  int litCells(int step) const {
    int n = 0;
    for (int k = 0; k < MatrixSequencer::kNotes; ++k) n += seq->cell(step, k)->isOn();
    return n;
  }
  platform::testing::Driver d;
  platform::Ref<MatrixSequencer> seq;
};
}  // namespace

TEST(MatrixSequencer, GeometryFollowsTheGroupsOfFour) {
  const struct {
    int step;
    double x;
  } cols[] = {{0, 26}, {3, 74}, {4, 91}, {7, 139}, {8, 156}, {31, 529}};
  for (const auto& c : cols) EXPECT_EQ(MatrixSequencer::columnX(c.step), c.x) << c.step;
  // Rows of 9 from y 30, the loop-point row 3 under the grid.
  EXPECT_EQ(MatrixSequencer::rowY(0), 30);
  EXPECT_EQ(MatrixSequencer::rowY(12), 138);
  Grid g;
  EXPECT_EQ(g.seq->cell(5, 12)->x(), MatrixSequencer::columnX(5));
  EXPECT_EQ(g.seq->cell(5, 12)->y(), 30) << "the top row is the C above";
  EXPECT_EQ(g.seq->cell(5, 0)->y(), 138);
  EXPECT_EQ(g.seq->loopBox(5)->y(), 150);
  EXPECT_EQ(g.seq->stepPointer()->y(), 163) << "4 below the loop-point row";
}

TEST(MatrixSequencer, ANewGridAnswers36AndLoopsOverFourSteps) {
  Grid g;
  EXPECT_EQ(g.seq->currentMaxSteps(), 4);
  for (int s = 0; s < 32; ++s) EXPECT_EQ(g.seq->getStepNote(s), 36) << s;
  g.press(1, 5);
  EXPECT_EQ(g.seq->getStepNote(5), 41) << "step 5 is step 1 of the second round";
  EXPECT_EQ(g.seq->pointerStep(), 1);
  EXPECT_EQ(g.seq->stepPointer()->x(), 26 + 16 + 8) << "under the centre of column 1";
  EXPECT_EQ(g.seq->getStepNote(1000003), 36);
  EXPECT_EQ(g.seq->pointerStep(), 3);
}

TEST(MatrixSequencer, APressPlacesTheOneNoteOfItsStep) {
  Grid g;
  g.press(2, 12);
  EXPECT_EQ(g.seq->getStepNote(2), 48);
  EXPECT_EQ((g.seq->stepNote(2)), (MatrixSequencer::StepNote{4, 0}));
  EXPECT_TRUE(g.seq->cell(2, 12)->isOn());
  EXPECT_EQ(g.litCells(2), 1);
  g.press(2, 0);
  EXPECT_EQ(g.seq->getStepNote(2), 36);
  EXPECT_EQ(g.litCells(2), 1);
  g.press(2, 0);  // pressing the lit cell keeps it lit
  EXPECT_TRUE(g.seq->cell(2, 0)->isOn());
  for (int note = 0; note < 13; ++note) {
    g.press(3, note);
    EXPECT_EQ(g.seq->getStepNote(3), 36 + note);
    EXPECT_EQ(g.litCells(3), 1);
  }
  // The press itself places the note; the release does not matter.
  g.d.press(MatrixSequencer::columnX(0) + 8, MatrixSequencer::rowY(5) + 3.5);
  EXPECT_EQ(g.seq->getStepNote(0), 43);
  g.d.release(900, 700);
}

TEST(MatrixSequencer, TheLoopRowSetsHowManyStepsPlayAndKeepsTheRest) {
  Grid g;
  g.press(20, 9);
  EXPECT_EQ(g.seq->getStepNote(20), 36) << "step 20 is step 0 while four steps play";
  g.clickLoopBox(31);
  EXPECT_EQ(g.seq->currentMaxSteps(), 32);
  EXPECT_EQ(g.seq->getStepNote(20), 45) << "stored all along";
  EXPECT_EQ(g.seq->loopBox(31)->alpha(), 0.5);
  g.clickLoopBox(0);
  EXPECT_EQ(g.seq->currentMaxSteps(), 1);
  for (int s : {0, 1, 20, 31}) EXPECT_EQ(g.seq->getStepNote(s), 36) << s;
  EXPECT_EQ(g.seq->pointerStep(), 0);
  EXPECT_EQ(g.seq->loopBox(0)->alpha(), 0.5);
  EXPECT_EQ(g.seq->loopBox(1)->alpha(), 0) << "invisible, but still takes clicks";
  g.clickLoopBox(21);
  EXPECT_EQ(g.seq->currentMaxSteps(), 22);
  EXPECT_EQ(g.seq->getStepNote(20), 45);
}

TEST(MatrixSequencer, CellsBoxesAndPointerShowWhatTheyMean) {
  Grid g;
  g.press(1, 7);
  g.d.advance(20);
  auto centre = [](int step, int note) {
    return std::pair<int, int>(static_cast<int>(MatrixSequencer::columnX(step)) + 8,
                               static_cast<int>(MatrixSequencer::rowY(12 - note)) + 4);
  };
  auto [onX, onY] = centre(1, 7);
  EXPECT_EQ(g.d.rgb(onX, onY), 0xff0000u) << "lit cell: red inside";
  EXPECT_EQ(g.d.rgb(onX - 7, onY), 0xff0000u);
  auto [offX, offY] = centre(1, 6);
  EXPECT_EQ(g.d.rgb(offX, offY), 0x000000u) << "unlit cell: black inside";
  // Its outline runs along the cell's edge (shared with the next one), so it covers half
  // of the pixels on either side.
  const std::uint32_t edge = g.d.rgb(offX, offY + 5);
  EXPECT_GT(edge >> 16, 100u) << "with a red outline";
  EXPECT_EQ(edge & 0xffff, 0u);
  // Loop boxes over the white stage: half green for the four active steps, nothing after.
  const int boxY = static_cast<int>(MatrixSequencer::kLoopRowY) + 4;
  std::uint32_t active = g.d.rgb(static_cast<int>(MatrixSequencer::columnX(3)) + 8, boxY);
  EXPECT_NEAR(static_cast<int>(active >> 16), 128, 2);
  EXPECT_EQ((active >> 8) & 0xff, 0xffu);
  EXPECT_EQ(g.d.rgb(static_cast<int>(MatrixSequencer::columnX(4)) + 8, boxY), 0xffffffu);
  // The pointer: red, under column 0, and moved by the answer for step 6 (step 2).
  const int pointerY = static_cast<int>(g.seq->stepPointer()->y()) + 7;
  EXPECT_EQ(g.d.rgb(34, pointerY), 0xff0000u);
  g.seq->getStepNote(6);
  g.d.advance(20);
  EXPECT_EQ(g.d.rgb(34, pointerY), 0xffffffu);
  EXPECT_EQ(g.d.rgb(static_cast<int>(MatrixSequencer::columnX(2)) + 8, pointerY), 0xff0000u);
}

TEST(MatrixSequencer, DestroyTakesEveryCellAndBoxAway) {
  Grid g;
  g.seq->destroy();
  EXPECT_EQ(g.seq->parent(), nullptr);
  EXPECT_EQ(g.seq->cell(0, 0), nullptr);
  EXPECT_EQ(g.seq->loopBox(0), nullptr);
  g.d.click(34, 137);  // where a cell was: nothing to press
  g.seq->refreshNotes();
  EXPECT_EQ(g.seq->getStepNote(0), 36);
}
