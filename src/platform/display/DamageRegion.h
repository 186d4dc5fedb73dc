#pragma once
// The device pixels that must be drawn again: a few whole-pixel rectangles within the
// surface. Rectangles that touch are merged; past a handful the region becomes their
// bounding box, so drawing stays a few clipped passes however many objects changed.

#include <vector>

#include "platform/display/Rect.h"

namespace platform {

class DamageRegion {
 public:
  static constexpr std::size_t kMaxRects = 12;

  struct Box {
    int x0, y0, x1, y1;  // x1, y1 exclusive
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
  };

  // The surface the region lies in; everything outside is dropped. Set it first.
  void setBounds(int width, int height);
  // Adds the pixels r touches (rounded outwards).
  void add(const Rect& r);
  // The whole surface.
  void addAll();
  void clear();

  bool empty() const { return boxes_.empty(); }
  bool full() const;
  // Whether any of its boxes shares a pixel with r.
  bool touches(const Rect& r) const;
  const std::vector<Box>& boxes() const { return boxes_; }
  // Pixels covered (boxes do not overlap after merging).
  long long area() const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<Box> boxes_;
  void addBox(Box b);
};

}  // namespace platform
