#pragma once
// SVG numbers, lengths and transform lists as the symbol loader reads them, and the
// split of a matrix into the position, scale and rotation a display object carries.

#include <optional>
#include <string_view>

#include "platform/display/Geometry.h"

namespace platform {

class SvgTransform {
 public:
  // A transform list ("translate(10 20) rotate(45)"); nullopt when it does not parse
  // (librsvg then ignores the attribute too, so the caller treats it as no transform).
  static std::optional<Matrix> parse(std::string_view text);

  // A length in user units: plain numbers and px, pt, pc, mm, cm, in at 96 per inch.
  // Percentages and font-relative units give nullopt.
  static std::optional<double> parseLength(std::string_view text);

  // Numbers separated by commas and/or white space, exactly count of them.
  static bool parseNumbers(std::string_view text, double* out, int count);

  struct Placement {
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0;
  };
  // Position, scale and rotation that reproduce m as closely as a display object can
  // (skew is dropped). Values within rounding noise of a whole number become whole.
  static Placement decompose(const Matrix& m);
  static Matrix compose(const Placement& p) {
    return Matrix::fromTransform(p.x, p.y, p.scaleX, p.scaleY, p.rotation);
  }
  static double snap(double v);
};

}  // namespace platform
