#pragma once
// A filled triangle pointing right, in the opposite shade of the Play button's face.

#include "applications/transcriber/TransportGlyph.h"

namespace transcriber {

class GraphicPlay : public TransportGlyph {
 public:
  static constexpr double kWidth = 30;
  static constexpr double kHeight = 32;

  GraphicPlay();
  void draw() override;
};

}  // namespace transcriber
