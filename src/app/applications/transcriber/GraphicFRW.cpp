#include "applications/transcriber/GraphicFRW.h"

#include <cmath>

#include "platform/display/Graphics.h"

namespace transcriber {

GraphicFRW::GraphicFRW() : TransportGlyph(kWidth, kHeight) {
  setChevronLook();
  draw();
}

void GraphicFRW::draw() {
  platform::Graphics& g = beginLines();
  // The bar and two chevrons are wider than the glyph's width, which the button centres:
  // the drawing is moved left by the excess half so it sits in the middle.
  const double shift = std::trunc(0.3 * w_);
  const double left = -(shift + 2 * w_ - w_) / 2;
  g.moveTo(left, 0);
  g.lineTo(left, h_);
  drawChevrons(g, left + shift, true);
}

}  // namespace transcriber
