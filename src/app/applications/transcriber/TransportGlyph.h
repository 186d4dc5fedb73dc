#pragma once
// The common ground of the transport's glyphs: a fixed drawn box and the colours of both
// states. Glyphs draw in the shade opposite to the button face, so they stay visible
// whether the button is up or down. Writing the width or height stores it and redraws.

#include <string>

#include "objects/KVButtonImage.h"

namespace platform {
class Graphics;
}

namespace transcriber {

class TransportGlyph : public KVButtonImage {
 public:
  std::string upColor;
  std::string downColor;
  std::string upBorderColor;
  std::string downBorderColor;
  double borderSize = 1;

  // The glyph's own box, not the drawn extent (strokes may stand out of it).
  double width() const override { return w_; }
  void setWidth(double w) override;
  double height() const override { return h_; }
  void setHeight(double h) override;

 protected:
  TransportGlyph(double w, double h);

  // The chevron glyphs' colours: open lines in the fill colours, the borders not drawn.
  void setChevronLook();
  // Clears the drawing and sets the line in the fill colour of the state shown.
  platform::Graphics& beginLines();
  // Two open chevrons side by side from x = left, each a glyph box wide.
  void drawChevrons(platform::Graphics& g, double left, bool pointLeft);

  double w_, h_;
};

}  // namespace transcriber
