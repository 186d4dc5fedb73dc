#pragma once
// One cell of the step grid: the place of one note in one step. Off it is black with a red
// outline; on (the note its step plays) it is black with a red fill inset by one unit.

#include "objects/KVClip.h"

namespace synth {

class NoteCell : public KVClip {
 public:
  // Rows are tall enough for a readable note name beside each.
  static constexpr double kWidth = 16, kHeight = 9;

  NoteCell(int step, int note);

  int step() const { return step_; }
  // 0..11 in the grid's octave, 12 for the C above.
  int note() const { return note_; }
  bool isOn() const { return on_; }
  void drawOn();
  void drawOff();

 private:
  int step_, note_;
  bool on_ = false;
  bool drawn_ = false;
  void draw(bool on);
};

}  // namespace synth
