/*
 * Keeps the box of a glyph and the stroke steps glyphs share: beginLines() empties the graphics
 * and sets the line, then drawChevrons() adds its lines to the graphics returned.
 */
#include "applications/transcriber/TransportGlyph.h"

#include "Utils.h"
#include "platform/display/Graphics.h"

namespace transcriber {

TransportGlyph::TransportGlyph(double w, double h) : w_(w), h_(h) {}

void TransportGlyph::setWidth(double w) {
  w_ = w;
  draw();
}

void TransportGlyph::setHeight(double h) {
  h_ = h;
  draw();
}

void TransportGlyph::setChevronLook() {
  upColor = "00e1ff";
  downColor = "0397aa";
  upBorderColor = "0d7b02";
  downBorderColor = "0d7b02";
  borderSize = 2;
}

platform::Graphics& TransportGlyph::beginLines() {
  platform::Graphics& g = graphics();
  g.clear();
  g.lineStyle(borderSize, Utils::colorValue(isDown ? downColor : upColor));
  return g;
}

void TransportGlyph::drawChevrons(platform::Graphics& g, double left, bool pointLeft) {
  // With w_ 10, left 0 and pointLeft, the tips are at 0 and 10 and the backs at 10 and 20.
  for (double o : {left, left + w_}) {
    const double tip = pointLeft ? o : o + w_, back = pointLeft ? o + w_ : o;
    g.moveTo(back, 0);
    g.lineTo(tip, h_ / 2);
    g.lineTo(back, h_);
  }
}

}  // namespace transcriber
