/*
 * Draws the play triangle in the fill and border colours of the current up or down state; draw()
 * clears first, so it can be repeated after a state change.
 */
#include "applications/transcriber/GraphicPlay.h"

#include "Utils.h"
#include "platform/display/Graphics.h"

using platform::Graphics;

namespace transcriber {

GraphicPlay::GraphicPlay() : TransportGlyph(kWidth, kHeight) {
  upColor = "18ff00";
  downColor = "10ac00";
  upBorderColor = "0d7b02";
  downBorderColor = "0d7b02";
  borderSize = 1;
  draw();
}

void GraphicPlay::draw() {
  Graphics& g = graphics();
  g.clear();
  g.lineStyle(borderSize, Utils::colorValue(isDown ? downBorderColor : upBorderColor));
  g.beginFill(Utils::colorValue(isDown ? downColor : upColor));
  g.moveTo(0, 0);
  g.lineTo(0, h_);
  // At 30 by 32 the tip is (30, 16).
  g.lineTo(w_, h_ / 2);
  g.lineTo(0, 0);
  g.endFill();
}

}  // namespace transcriber
