// The Computer Room remembers: what the user set on the grid, the knobs and the steppers
// is there again when the room is opened anew, also once the store has been closed and
// opened again as at a restart; a damaged stored value costs only its own control; Clear
// puts the notes back and is remembered too.

#include <gtest/gtest.h>

#include "StoredKeys.h"
#include "SynthTestUtil.h"
#include "Utils.h"
#include "platform/store/KeyValueStore.h"

using namespace synth_test;
using synth::MatrixSequencer;

namespace {

// Turns a knob by dragging it `units` up (negative: down).
void turn(Room& r, synth::Knob& k, double units) {
  platform::Point c = r.d.centreOf(k);
  r.d.press(c.x, c.y);
  r.d.move(c.x, c.y - units);
  r.d.advance(20);
  r.d.release();
}

// What a person sees of the grid: which cell of each step is lit, and the loop boxes shown.
struct GridView {
  std::vector<int> lit;
  int activeBoxes = 0;
  bool operator==(const GridView&) const = default;
};
GridView view(Room& r) {
  GridView v;
  MatrixSequencer& seq = *r.synth->sequencer();
  for (int s = 0; s < MatrixSequencer::kSteps; ++s) {
    int lit = -1;
    for (int n = 0; n < MatrixSequencer::kNotes; ++n)
      if (seq.cell(s, n)->isOn()) lit = lit == -1 ? n : -2;
    v.lit.push_back(lit);
    v.activeBoxes += seq.loopBox(s)->alpha() > 0;
  }
  return v;
}

struct ControlsView {
  double volume, pitch, rate, depth;
  std::string tempo, octave, semitone, steps, times;
  bool operator==(const ControlsView&) const = default;
};
ControlsView controls(Room& r) {
  synth::Synthesizer& s = *r.synth;
  auto shown = [](platform::NumericStepper* st) { return st->textField().text(); };
  return {s.volume()->level(),      s.pitch()->level(),          s.rate()->level(),
          s.depth()->level(),       shown(s.stepperTempo()),     shown(s.stepperOctave()),
          shown(s.stepperSemitone()), shown(s.stepperSteps()), shown(s.stepperTimes())};
}

}  // namespace

TEST(ComputerRoomMemory, WhatTheUserSetIsThereAgainAfterHomeAndAfterARestart) {
  Room r;
  const GridView fresh = view(r);
  const ControlsView start = controls(r);
  r.pressCell(0, 7);
  r.pressCell(3, 12);
  r.pressCell(9, 4);  // beyond the loop: kept all the same
  r.d.click(*r.synth->sequencer()->loopBox(5));
  turn(r, *r.synth->volume(), 7);
  turn(r, *r.synth->pitch(), -13);
  turn(r, *r.synth->rate(), 42);
  turn(r, *r.synth->depth(), 100);
  r.type(*r.synth->stepperTempo(), "97");
  r.type(*r.synth->stepperOctave(), "-2");
  r.type(*r.synth->stepperSemitone(), "5");
  r.type(*r.synth->stepperSteps(), "19");
  r.type(*r.synth->stepperTimes(), "9");
  const GridView set = view(r);
  const ControlsView changed = controls(r);
  ASSERT_NE(set, fresh);
  EXPECT_EQ(set.lit[0], 7);
  EXPECT_EQ(set.activeBoxes, 6);
  EXPECT_NE(changed.volume, start.volume);
  EXPECT_NE(changed.pitch, start.pitch);
  EXPECT_NE(changed.rate, start.rate);
  EXPECT_NE(changed.depth, start.depth);

  r.reopen();
  EXPECT_EQ(view(r), set) << "after Home";
  EXPECT_EQ(controls(r), changed);

  platform::KeyValueStore::closeShared();  // the program ends; the next opens the store anew
  r.reopen();
  EXPECT_EQ(view(r), set) << "after a restart";
  EXPECT_EQ(controls(r), changed);
  // And it plays what it shows: the tempo's step and the stored note.
  r.play();
  EXPECT_EQ(r.synth->stepLength(), synth::ToneGenerator::stepLengthFor(97));
  r.pull(2048);
  EXPECT_EQ(r.synth->txtFormula()->text(),
            synth::Synthesizer::formulaText(synth::ToneGenerator::pitchSteps(changed.pitch), 19,
                                            5, -2));
}

TEST(ComputerRoomMemory, ClearPutsTheNotesBackKeepsTheLoopAndIsRemembered) {
  Room r;
  const GridView fresh = view(r);
  r.pressCell(1, 9);
  r.pressCell(2, 12);
  r.d.click(*r.synth->sequencer()->loopBox(6));
  r.d.advance(20);
  r.d.click(*r.synth->btnClear());
  GridView cleared = view(r);
  EXPECT_EQ(cleared.lit, fresh.lit) << "every step back on its C";
  EXPECT_EQ(cleared.activeBoxes, 7) << "the loop point stays";
  r.d.advance(20);
  // The bottom row's cells of steps 1 and 2 show lit again on the screen.
  using M = MatrixSequencer;
  const double gx = r.synth->sequencer()->x(), gy = r.synth->sequencer()->y();
  for (int step : {1, 2})
    EXPECT_EQ(r.d.rgb(static_cast<int>(gx + M::columnX(step) + 8),
                      static_cast<int>(gy + M::rowY(12) + M::noteHeight / 2)),
              0xff0000u)
        << step;
  r.reopen();
  EXPECT_EQ(view(r), cleared);
}

// Each key damaged on its own: that control starts as new, every other one as stored.
TEST(ComputerRoomMemory, ADamagedValueFallsBackForItsOwnControlOnly) {
  struct Case {
    const char* key;
    const char* stored;
  };
  const Case cases[] = {
      {StoredKeys::computerRoomGrid, "0,7,12"},  // too few
      {StoredKeys::computerRoomGrid,
       "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,13"},  // no such row
      {StoredKeys::computerRoomLoop, "33"},
      {StoredKeys::computerRoomLoop, "2.5"},
      {StoredKeys::computerRoomVolume, "1.5"},
      {StoredKeys::computerRoomPitch, "nan"},
      {StoredKeys::computerRoomRate, "0.3x"},
      {StoredKeys::computerRoomDepth, ""},
      {StoredKeys::computerRoomTempo, "0"},
      {StoredKeys::computerRoomOctave, "4"},
      {StoredKeys::computerRoomSemitone, "1e999"},
      {StoredKeys::computerRoomSteps, "12.5"},  // between the stepper's values
      {StoredKeys::computerRoomExportTimes, "17"},
  };
  Room r;
  const GridView freshGrid = view(r);
  const ControlsView start = controls(r);
  // A full set of good values, all different from the start ones.
  const std::pair<const char*, const char*> good[] = {
      {StoredKeys::computerRoomGrid,
       "1,2,3,4,5,6,7,8,9,10,11,12,0,1,2,3,4,5,6,7,8,9,10,11,12,0,1,2,3,4,5,6"},
      {StoredKeys::computerRoomLoop, "12"},
      {StoredKeys::computerRoomVolume, "0.15"},
      {StoredKeys::computerRoomPitch, "0.25"},
      {StoredKeys::computerRoomRate, "0.5"},
      {StoredKeys::computerRoomDepth, "0.75"},
      {StoredKeys::computerRoomTempo, "150"},
      {StoredKeys::computerRoomOctave, "1"},
      {StoredKeys::computerRoomSemitone, "-3"},
      {StoredKeys::computerRoomSteps, "24"},
      {StoredKeys::computerRoomExportTimes, "2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = \"" + c.stored + "\"");
    for (auto [key, value] : good) Utils::setStoredValue(key, value);
    Utils::setStoredValue(c.key, c.stored);
    r.reopen();
    const GridView g = view(r);
    const ControlsView v = controls(r);
    const std::string k = c.key;
    EXPECT_EQ(g.lit == freshGrid.lit, k == StoredKeys::computerRoomGrid);
    EXPECT_EQ(g.activeBoxes, k == StoredKeys::computerRoomLoop ? 4 : 12);
    EXPECT_EQ(v.volume, k == StoredKeys::computerRoomVolume ? start.volume : 0.15);
    EXPECT_EQ(v.pitch, k == StoredKeys::computerRoomPitch ? start.pitch : 0.25);
    EXPECT_EQ(v.rate, k == StoredKeys::computerRoomRate ? start.rate : 0.5);
    EXPECT_EQ(v.depth, k == StoredKeys::computerRoomDepth ? start.depth : 0.75);
    EXPECT_EQ(v.tempo, k == StoredKeys::computerRoomTempo ? start.tempo : "150");
    EXPECT_EQ(v.octave, k == StoredKeys::computerRoomOctave ? start.octave : "1");
    EXPECT_EQ(v.semitone, k == StoredKeys::computerRoomSemitone ? start.semitone : "-3");
    EXPECT_EQ(v.steps, k == StoredKeys::computerRoomSteps ? start.steps : "24");
    EXPECT_EQ(v.times, k == StoredKeys::computerRoomExportTimes ? start.times : "2");
  }
}
