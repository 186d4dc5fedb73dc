#include "synth/NoteCell.h"

namespace synth {

namespace {
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xff0000;
}  // namespace

NoteCell::NoteCell(int step, int note) : step_(step), note_(note) {
  // The grid places cells on exact units; it is scaled as a whole.
  snapToPixel = false;
  draw(false);
}

void NoteCell::drawOn() {
  draw(true);
}
void NoteCell::drawOff() {
  draw(false);
}

void NoteCell::draw(bool on) {
  // The grid redraws every cell on each change; a cell that already shows the state costs
  // nothing.
  if (drawn_ && on == on_) return;
  drawn_ = true;
  on_ = on;
  platform::Graphics& g = graphics();
  g.clear();
  if (on) {
    g.beginFill(kBlack);
    g.drawRect(0, 0, kWidth, kHeight);
    g.beginFill(kRed);
    g.drawRect(1, 1, kWidth - 2, kHeight - 2);
    g.endFill();
  } else {
    g.lineStyle(1, kRed);
    g.beginFill(kBlack);
    g.drawRect(0, 0, kWidth, kHeight);
    g.endFill();
  }
}

}  // namespace synth
