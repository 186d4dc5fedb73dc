#pragma once
// The step grid of the Computer Room: 32 steps of one note each out of 13 (an octave from C
// plus the C above), a row of loop-point boxes that sets how many steps the sequence uses,
// and a pointer under the step being played.
//
// The sequencer is never told about playback: the synthesizer asks getStepNote() for step 0
// at Play and for each following step as the sequence advances, and the answer moves the
// pointer. A press on a cell places that note in its step; a click on a loop-point box makes
// the sequence end with that step.

#include <array>
#include <vector>

#include "objects/KVClip.h"
#include "platform/core/Subscription.h"
#include "platform/display/Shape.h"
#include "synth/NoteCell.h"
#include "platform/core/Ref.h"

namespace synth {

class MatrixSequencer : public KVClip {
 public:
  static constexpr int kSteps = 32;
  static constexpr int kNotes = 13;
  // Grid origin and cell size, in the sequencer's own units. The step numbers sit above
  // the grid and the note names to its left.
  static constexpr double xO = 10, yO = 30;
  static constexpr double noteWidth = NoteCell::kWidth, noteHeight = NoteCell::kHeight;
  // The loop-point row, just under the grid.
  static constexpr double kLoopRowY = yO + kNotes * noteHeight + 3;
  static constexpr double kPointerWidth = 20, kPointerHeight = 10, kPointerGap = 4;
  // The octave the rows show, and what is added to every offset: both fixed.
  static constexpr int octave = 3;
  static constexpr int baseOffset = 0;
  static constexpr int kStartSteps = 4;
  static constexpr double kActiveLoopAlpha = 0.5;

  // A note as a step stores it: (3, 0..11) or (4, 0) for the top row.
  struct StepNote {
    int octave = 3;
    int note = 0;
    bool operator==(const StepNote&) const = default;
  };

  // Raised when the user changed the sequence (a press on a cell, a click on a loop box).
  static constexpr const char* CHANGE = "kv_change";

  MatrixSequencer();
  ~MatrixSequencer() override;

  // The offset to play for a step: the index is reduced to the active steps, the pointer
  // moves there, and the answer is baseOffset + octave × 12 + note (36..48).
  int getStepNote(int step);
  // Draws every cell off, then each step's note on.
  void refreshNotes();

  int currentMaxSteps() const { return currentMaxSteps_; }
  // What a click on loop-point box `step` does: steps 0..step become the sequence.
  void doLoopPointClick(int step);
  // What a press on a cell does: the step now plays that note (12 is the top row).
  void doNotePress(int step, int note);

  StepNote stepNote(int step) const;
  // The note of a step as its cell index: 0..11, or 12 for the top row.
  int stepCell(int step) const;
  // Every step back to the C at the bottom; the loop point stays.
  void clearNotes();
  // The step the pointer is under.
  int pointerStep() const { return pointerStep_; }

  // Left edge of step s's column and top of row r (0 at the top, note 12 − r).
  static double columnX(int step);
  static double rowY(int row);

  // The cell of a step's note (0..12), its loop-point box and the pointer, or null.
  NoteCell* cell(int step, int note) const;
  KVClip* loopBox(int step) const;
  platform::Shape* stepPointer() const { return mcStepPointer_.get(); }

  // Unsubscribes and removes every cell and box, then leaves its parent.
  void destroy() override;

 private:
  std::array<StepNote, kSteps> noteArray_;
  int currentMaxSteps_ = kStartSteps;
  int pointerStep_ = 0;
  // [step][note]
  std::vector<std::array<platform::Ref<NoteCell>, kNotes>> noteArrayGraphics_;
  std::vector<platform::Ref<KVClip>> loopMCArray_;
  platform::Ref<platform::Shape> mcStepPointer_;
  std::vector<platform::Subscription> subs_;

  void placePointer(int step);
};

}  // namespace synth
