#include "applications/transcriber/GraphicFF.h"

#include "Utils.h"
#include "platform/display/Graphics.h"

using platform::Graphics;

namespace transcriber {

GraphicFF::GraphicFF() : TransportGlyph(kWidth, kHeight) {
  upColor = "00e1ff";
  downColor = "0397aa";
  upBorderColor = "0d7b02";
  downBorderColor = "0d7b02";
  borderSize = 2;
  draw();
}

void GraphicFF::draw() {
  Graphics& g = graphics();
  g.clear();
  // The chevrons are open lines in the fill colours; the border colours are not drawn.
  g.lineStyle(borderSize, Utils::colorValue(isDown ? downColor : upColor));
  // Two chevrons are twice the glyph's width; the button centres the width, so the pair
  // is drawn half a width to the left to sit in the middle.
  for (double o : {-w_ / 2, w_ / 2}) {
    g.moveTo(o, 0);
    g.lineTo(o + w_, h_ / 2);
    g.lineTo(o, h_);
  }
}

}  // namespace transcriber
