#pragma once
// Pixels: an ARGB32 Cairo image surface (premultiplied), with PNG output and snapshots of
// display subtrees.

#include <cairo.h>

#include <cstdint>
#include <string>

#include "platform/core/RefCounted.h"
#include "platform/display/Geometry.h"
#include "platform/core/Ref.h"

namespace platform {

class DisplayObject;

class BitmapData : public RefCounted {
 public:
  // A transparent (fill 0x00000000) or filled image; fill is 0xAARRGGBB. An image that is
  // not transparent keeps every pixel opaque. A size cairo cannot hold gives a 0 × 0 image
  // (and a line in the log).
  BitmapData(int width, int height, bool transparent = true, std::uint32_t fill = 0);
  // Takes over a reference to surface. An image surface of another format is converted;
  // anything that is not an image surface gives a 0 × 0 image.
  explicit BitmapData(cairo_surface_t* surface);
  ~BitmapData() override;

  int width() const { return width_; }
  int height() const { return height_; }
  bool transparent() const { return transparent_; }
  cairo_surface_t* surface() const { return surface_; }

  // Unpremultiplied 0xAARRGGBB; 0 outside the image.
  std::uint32_t getPixel32(int x, int y) const;
  void setPixel32(int x, int y, std::uint32_t argb);
  // Replaces the pixels of r (rounded to whole pixels, cut to the image).
  void fillRect(const Rect& r, std::uint32_t argb);
  // Draws source (its subtree, in its own coordinates, then through m) into this image,
  // over what is there. Like a symbol as it is in the library: the source's own position,
  // scale, rotation, alpha, visibility, colour transform, filters and mask do not apply
  // (its children's do).
  void draw(DisplayObject& source, const Matrix& m = Matrix());
  bool writePng(const std::string& path) const;

  // A snapshot of source's subtree in its own space (drawn as draw() does), cut to its
  // bounds: pixel (0, 0) is the bounds' top-left corner, the size is the bounds × scale
  // rounded up. Nothing drawn gives a 0 × 0 image.
  static Ref<BitmapData> snapshot(DisplayObject& source, double scale = 1);

 private:
  cairo_surface_t* surface_;
  int width_, height_;
  bool transparent_;
  void adopt(cairo_surface_t* surface);
};

}  // namespace platform
