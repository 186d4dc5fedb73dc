/*
 * Lays out a grid of note cells, a row of loop boxes and a pointer, and keeps one stored note per
 * step. Mouse handlers change the stored notes or the active step count through the public methods
 * and then raise CHANGE; calling those methods directly raises nothing. Playback reads through
 * getStepNote(), which also moves the pointer. After destroy() the cell and box vectors are empty,
 * and the methods that use them check for that.
 */
#include "synth/MatrixSequencer.h"

#include <cmath>

#include "platform/display/InputEvents.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace synth {

namespace {
constexpr std::uint32_t kLoopGreen = 0x00ff00;
constexpr std::uint32_t kPointerRed = 0xff0000;
constexpr int kTopNote = 12;
}  // namespace

// The step + 1 leaves one column free on the left. Step 3 starts at 10 + 16 * 4 + 0 = 74 and ends
// at 90; step 4 starts at 10 + 16 * 5 + 1 = 91, which makes the one-unit gap.
double MatrixSequencer::columnX(int step) {
  // Steps come in touching groups of four; each group starts one unit after the last.
  return xO + noteWidth * (step + 1) + std::floor(step / 4.0);
}

double MatrixSequencer::rowY(int row) {
  return yO + noteHeight * row;
}

MatrixSequencer::MatrixSequencer() {
  setName("sequencer");
  noteArrayGraphics_.resize(kSteps);
  for (int s = 0; s < kSteps; ++s) {
    for (int n = 0; n < kNotes; ++n) {
      auto c = make<NoteCell>(s, n);
      // Rows count downwards while notes count upwards: note 12 lands at y 30, note 0 at 30 + 9 *
      // 12 = 138.
      c->setPosition(columnX(s), rowY(kTopNote - n));
      subs_.push_back(c->on(MouseEvent::MOUSE_DOWN, [this, s, n](Event&) {
        doNotePress(s, n);
        dispatch(CHANGE);
      }));
      addChild(c);
      // The move comes last because the handler and addChild() still need c.
      noteArrayGraphics_[s][n] = std::move(c);
    }
  }
  for (int s = 0; s < kSteps; ++s) {
    auto box = make<KVClip>();
    box->snapToPixel = false;
    box->graphics().beginFill(kLoopGreen);
    box->graphics().drawRect(0, 0, noteWidth, noteHeight);
    box->graphics().endFill();
    box->setPosition(columnX(s), kLoopRowY);
    box->setAlpha(0);
    subs_.push_back(box->on(MouseEvent::CLICK, [this, s](Event&) {
      doLoopPointClick(s);
      dispatch(CHANGE);
    }));
    addChild(box);
    loopMCArray_.push_back(std::move(box));
  }
  // Apex up at (0, 0), so the pointer's x is the centre of its column.
  mcStepPointer_ = make<Shape>();
  Graphics& g = mcStepPointer_->graphics();
  g.beginFill(kPointerRed);
  g.moveTo(0, 0);
  g.lineTo(kPointerWidth / 2, kPointerHeight);
  g.lineTo(-kPointerWidth / 2, kPointerHeight);
  g.lineTo(0, 0);
  g.endFill();
  mcStepPointer_->setY(kLoopRowY + noteHeight + kPointerGap);
  addChild(mcStepPointer_);

  noteArray_.fill(StepNote{octave, 0});
  refreshNotes();
  placePointer(0);
  // Takes the index of the last active step, so 3 gives 4 active steps. The boxes must already
  // exist to be lit.
  doLoopPointClick(kStartSteps - 1);
}

MatrixSequencer::~MatrixSequencer() = default;

int MatrixSequencer::getStepNote(int step) {
  // The count may have changed since the last step: the index is always reduced with the
  // count as it is now.
  if (step < 0) step = 0;
  // currentMaxSteps_ stays within 1..32, so this never divides by zero and the result always
  // indexes noteArray_. With 4 active steps, step 6 plays step 2.
  step %= currentMaxSteps_;
  placePointer(step);
  const StepNote& n = noteArray_[static_cast<std::size_t>(step)];
  return baseOffset + n.octave * 12 + n.note;
}

void MatrixSequencer::refreshNotes() {
  if (noteArrayGraphics_.empty()) return;  // destroyed
  for (auto& column : noteArrayGraphics_)
    for (auto& c : column) c->drawOff();
  for (int s = 0; s < kSteps; ++s) {
    const StepNote& n = noteArray_[static_cast<std::size_t>(s)];
    if (n.octave == octave)
      noteArrayGraphics_[s][n.note]->drawOn();
    else if (n == StepNote{octave + 1, 0})
      noteArrayGraphics_[s][kTopNote]->drawOn();
  }
}

void MatrixSequencer::doNotePress(int step, int note) {
  if (step < 0 || step >= kSteps || note < 0 || note >= kNotes) return;
  if (noteArrayGraphics_.empty()) return;  // destroyed
  // The top row is stored as the next octave's note 0, not as note 12: it plays as 4 * 12 + 0 =
  // 48, one above note 11 at 3 * 12 + 11 = 47.
  noteArray_[static_cast<std::size_t>(step)] =
      note == kTopNote ? StepNote{octave + 1, 0} : StepNote{octave, note};
  // A step holds one note, so clearing its own column is enough.
  for (auto& c : noteArrayGraphics_[step]) c->drawOff();
  noteArrayGraphics_[step][note]->drawOn();
}

void MatrixSequencer::doLoopPointClick(int step) {
  if (step < 0 || step >= kSteps) return;
  currentMaxSteps_ = step + 1;
  for (int s = 0; s < static_cast<int>(loopMCArray_.size()); ++s)
    loopMCArray_[s]->setAlpha(s <= step ? kActiveLoopAlpha : 0);
}

MatrixSequencer::StepNote MatrixSequencer::stepNote(int step) const {
  if (step < 0 || step >= kSteps) return {};
  return noteArray_[static_cast<std::size_t>(step)];
}

int MatrixSequencer::stepCell(int step) const {
  const StepNote n = stepNote(step);
  // Another octave can only mean the top row, since doNotePress() stores nothing else outside the
  // shown octave.
  return n.octave == octave ? n.note : kTopNote;
}

void MatrixSequencer::clearNotes() {
  // No CHANGE is raised here, so a caller that wants the cleared grid stored must do that itself.
  noteArray_.fill(StepNote{octave, 0});
  refreshNotes();
}

NoteCell* MatrixSequencer::cell(int step, int note) const {
  if (step < 0 || step >= static_cast<int>(noteArrayGraphics_.size()) || note < 0 || note >= kNotes)
    return nullptr;
  return noteArrayGraphics_[step][note].get();
}

KVClip* MatrixSequencer::loopBox(int step) const {
  if (step < 0 || step >= static_cast<int>(loopMCArray_.size())) return nullptr;
  return loopMCArray_[step].get();
}

void MatrixSequencer::placePointer(int step) {
  pointerStep_ = step;
  mcStepPointer_->setX(columnX(step) + noteWidth / 2);
}

void MatrixSequencer::destroy() {
  // Holds a reference so that leaving the parent cannot free the object while this method is still
  // running.
  Ref<MatrixSequencer> self(this);
  // The handlers capture this and go before the cells and boxes they listen to.
  subs_.clear();
  for (auto& column : noteArrayGraphics_)
    for (auto& c : column) c->destroy();
  for (auto& box : loopMCArray_) box->destroy();
  noteArrayGraphics_.clear();
  loopMCArray_.clear();
  KVClip::destroy();
}

}  // namespace synth
