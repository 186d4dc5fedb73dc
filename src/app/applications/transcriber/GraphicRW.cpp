#include "applications/transcriber/GraphicRW.h"

namespace transcriber {

GraphicRW::GraphicRW() : TransportGlyph(kWidth, kHeight) {
  setChevronLook();
  draw();
}

void GraphicRW::draw() {
  // Two chevrons are twice the glyph's width; the button centres the width, so the pair
  // is drawn half a width to the left to sit in the middle.
  drawChevrons(beginLines(), -w_ / 2, true);
}

}  // namespace transcriber
