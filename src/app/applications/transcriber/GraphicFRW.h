#pragma once
// A bar at the left, then the two left chevrons moved right by
// 0.3 × width cut to a whole number.

#include "applications/transcriber/TransportGlyph.h"

namespace transcriber {

class GraphicFRW : public TransportGlyph {
 public:
  static constexpr double kWidth = 17;
  static constexpr double kHeight = 20;

  GraphicFRW();
  void draw() override;
};

}  // namespace transcriber
