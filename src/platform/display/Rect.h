/*
 * Plain rectangle arithmetic whose edges are half-open, so two rectangles sharing an edge do not
 * both contain a point on it.
 */
#pragma once

#include <algorithm>

namespace platform {

// An axis-aligned rectangle.
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool isEmpty() const { return width <= 0 || height <= 0; }
  bool contains(double px, double py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  // Union; a rectangle with neither width nor height counts as nothing.
  bool isNothing() const { return width <= 0 && height <= 0; }
  // A line still counts: {0, 0, 10, 0} united with {5, 5, 5, 5} gives {0, 0, 10, 10}, though
  // isEmpty() holds for the first.
  Rect united(const Rect& o) const {
    if (o.isNothing()) return *this;
    if (isNothing()) return o;
    double l = std::min(x, o.x), t = std::min(y, o.y);
    double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
    return {l, t, r - l, b - t};
  }
};

}  // namespace platform
