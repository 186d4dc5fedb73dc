#include "applications/transcriber/TransportGlyph.h"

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

}  // namespace transcriber
