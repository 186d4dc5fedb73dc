#include "applications/transcriber/GraphicFRW.h"

#include <cmath>

#include "Utils.h"
#include "platform/display/Graphics.h"

using platform::Graphics;

namespace transcriber {

GraphicFRW::GraphicFRW() : TransportGlyph(kWidth, kHeight) {
  upColor = "00e1ff";
  downColor = "0397aa";
  upBorderColor = "0d7b02";
  downBorderColor = "0d7b02";
  borderSize = 2;
  draw();
}

void GraphicFRW::draw() {
  Graphics& g = graphics();
  g.clear();
  g.lineStyle(borderSize, Utils::colorValue(isDown ? downColor : upColor));
  // The bar and two chevrons are wider than the glyph's width, which the button centres:
  // the drawing is moved left by the excess half so it sits in the middle.
  const double shift = std::trunc(0.3 * w_);
  const double left = -(shift + 2 * w_ - w_) / 2;
  g.moveTo(left, 0);
  g.lineTo(left, h_);
  for (double o : {left + shift, left + shift + w_}) {
    g.moveTo(o + w_, 0);
    g.lineTo(o, h_ / 2);
    g.lineTo(o + w_, h_);
  }
}

}  // namespace transcriber
