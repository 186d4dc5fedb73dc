#pragma once
// A filled square in the opposite shade of the Stop button's face.

#include "applications/transcriber/TransportGlyph.h"

namespace transcriber {

class GraphicStop : public TransportGlyph {
 public:
  static constexpr double kWidth = 26;
  static constexpr double kHeight = 26;

  GraphicStop();
  void draw() override;
};

}  // namespace transcriber
