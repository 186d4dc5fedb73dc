#pragma once
// Per-channel multipliers and offsets (offsets in 0..255), applied to a subtree's pixels:
// out = in × multiplier + offset. Used for tint, brightness and solid colour.

#include <cstdint>

namespace platform {

struct ColorTransform {
  double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
  double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

  bool isIdentity() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 &&
           alphaMultiplier == 1 && redOffset == 0 && greenOffset == 0 && blueOffset == 0 &&
           alphaOffset == 0;
  }
  // A solid colour (0xRRGGBB): every pixel takes it, keeping its alpha.
  static ColorTransform solid(std::uint32_t rgb) {
    ColorTransform t;
    t.redMultiplier = t.greenMultiplier = t.blueMultiplier = 0;
    t.redOffset = (rgb >> 16) & 0xff;
    t.greenOffset = (rgb >> 8) & 0xff;
    t.blueOffset = rgb & 0xff;
    return t;
  }
  // Moves colours toward rgb by amount 0..1.
  static ColorTransform tint(std::uint32_t rgb, double amount) {
    ColorTransform t;
    t.redMultiplier = t.greenMultiplier = t.blueMultiplier = 1 - amount;
    t.redOffset = ((rgb >> 16) & 0xff) * amount;
    t.greenOffset = ((rgb >> 8) & 0xff) * amount;
    t.blueOffset = (rgb & 0xff) * amount;
    return t;
  }
  // -1 (black) .. 0 (unchanged) .. 1 (white).
  static ColorTransform brightness(double v) {
    ColorTransform t;
    double m = 1 - absValue(v);
    t.redMultiplier = t.greenMultiplier = t.blueMultiplier = m;
    double o = v > 0 ? v * 255 : 0;
    t.redOffset = t.greenOffset = t.blueOffset = o;
    return t;
  }
  // this applied after inner.
  ColorTransform concat(const ColorTransform& inner) const {
    ColorTransform t;
    t.redMultiplier = redMultiplier * inner.redMultiplier;
    t.greenMultiplier = greenMultiplier * inner.greenMultiplier;
    t.blueMultiplier = blueMultiplier * inner.blueMultiplier;
    t.alphaMultiplier = alphaMultiplier * inner.alphaMultiplier;
    t.redOffset = redOffset + redMultiplier * inner.redOffset;
    t.greenOffset = greenOffset + greenMultiplier * inner.greenOffset;
    t.blueOffset = blueOffset + blueMultiplier * inner.blueOffset;
    t.alphaOffset = alphaOffset + alphaMultiplier * inner.alphaOffset;
    return t;
  }

 private:
  static double absValue(double v) { return v < 0 ? -v : v; }
};

}  // namespace platform

#include "platform/display/GlowFilter.h"
