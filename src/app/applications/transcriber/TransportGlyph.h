#pragma once
// The common ground of the transport's glyphs: a fixed drawn box and the colours of both
// states. Glyphs draw in the shade opposite to the button face, so they stay visible
// whether the button is up or down. Writing the width or height stores it and redraws.

#include <string>

#include "objects/KVButtonImage.h"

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
  double w_, h_;
};

}  // namespace transcriber
