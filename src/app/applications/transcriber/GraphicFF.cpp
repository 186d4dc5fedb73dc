#include "applications/transcriber/GraphicFF.h"

namespace transcriber {

GraphicFF::GraphicFF() : TransportGlyph(kWidth, kHeight) {
  setChevronLook();
  draw();
}

void GraphicFF::draw() {
  // Two chevrons are twice the glyph's width; the button centres the width, so the pair
  // is drawn half a width to the left to sit in the middle.
  drawChevrons(beginLines(), -w_ / 2, false);
}

}  // namespace transcriber
