#pragma once
// Two open chevrons pointing left (the second one glyph width to the right).

#include "applications/transcriber/TransportGlyph.h"

namespace transcriber {

class GraphicRW : public TransportGlyph {
 public:
  static constexpr double kWidth = 17;
  static constexpr double kHeight = 20;

  GraphicRW();
  void draw() override;
};

}  // namespace transcriber
