#pragma once
// Two open chevrons pointing right (the second one glyph width to the right).

#include "applications/transcriber/TransportGlyph.h"

namespace transcriber {

class GraphicFF : public TransportGlyph {
 public:
  static constexpr double kWidth = 17;
  static constexpr double kHeight = 20;

  GraphicFF();
  void draw() override;
};

}  // namespace transcriber
