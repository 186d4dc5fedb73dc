#pragma once

#include <cstdint>

namespace platform {

// An outer glow (or, with strength high and blur small, an outline) drawn under a
// subtree: its alpha blurred by blurX × blurY pixels, multiplied by strength, in colour.
struct GlowFilter {
  std::uint32_t color = 0xff0000;
  double alpha = 1;
  double blurX = 6, blurY = 6;
  double strength = 2;
  bool inner = false;
  bool knockout = false;
};

}  // namespace platform
