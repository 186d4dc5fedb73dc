/*
 * Draws the stop symbol as a filled rectangle over the glyph's full size, coloured by the up or
 * down state and cleared before each redraw.
 */
#include "applications/transcriber/GraphicStop.h"

#include "Utils.h"
#include "platform/display/Graphics.h"

using platform::Graphics;

namespace transcriber {

GraphicStop::GraphicStop() : TransportGlyph(kWidth, kHeight) {
  upColor = "ff7300";
  downColor = "ce5d00";
  upBorderColor = "763500";
  downBorderColor = "763500";
  borderSize = 1;
  // Comes last because it reads the colours and border size set above.
  draw();
}

void GraphicStop::draw() {
  Graphics& g = graphics();
  g.clear();
  g.lineStyle(borderSize, Utils::colorValue(isDown ? downBorderColor : upBorderColor));
  g.beginFill(Utils::colorValue(isDown ? downColor : upColor));
  g.drawRect(0, 0, w_, h_);
  g.endFill();
}

}  // namespace transcriber
