#pragma once
// The drawing of one run of a symbol part: some elements of a symbol file, drawn by
// librsvg in the part's local space. Shared by every instance of the symbol, together
// with its pixel cache.
//
// Caching: the art keeps a pixel copy per device scale (at most kMaxCached of them, the
// least recently used one goes first), made the first time a scale is drawn. A scale that
// comes right after another new one (art being zoomed or tweened in scale) is drawn as
// vectors instead until it is asked for again, so only a scale that stays gets pixels.
// Art too large for a cache is always drawn as vectors.

#include <cairo.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/RefCounted.h"
#include "platform/display/Geometry.h"
#include "platform/symbols/SvgHandle.h"
#include "platform/core/Ref.h"

namespace platform {

class SvgArt : public RefCounted {
 public:
  static constexpr int kMaxCached = 3;
  // Largest cached copy, in pixels.
  static constexpr double kMaxCachePixels = 4096.0 * 4096.0;

  // ids are drawn in order; localToDoc maps the part's local space to the file's user
  // space; bounds is the ink box in local space.
  SvgArt(Ref<SvgHandle> handle, std::vector<std::string> ids, const Matrix& localToDoc,
         std::optional<Rect> bounds);
  ~SvgArt() override;

  const std::optional<Rect>& bounds() const { return bounds_; }
  const std::vector<std::string>& ids() const { return ids_; }

  // Draws in cr's current (local) space; deviceScale is device pixels per local unit.
  void draw(cairo_t* cr, double deviceScale);
  // Straight from librsvg, no cache.
  void drawVector(cairo_t* cr) const;
  // True where the art has a painted pixel (alpha above zero) at the local point.
  bool hitTest(double lx, double ly);

  // For tests and benchmarks: how many scales have pixel copies now.
  int cachedCount() const { return static_cast<int>(cache_.size()); }
  bool isCached(double deviceScale) const;

 private:
  struct Cached {
    double scale;
    cairo_surface_t* surface;
    int ox, oy;  // device pixel of the surface's top-left corner, at that scale
  };
  static double quantize(double scale);
  Cached* find(double scale);
  Cached* build(double scale);
  void paint(cairo_t* cr, const Cached& c) const;

  Ref<SvgHandle> handle_;
  std::vector<std::string> ids_;
  Matrix docToLocal_;  // applied to cr before librsvg draws in user space
  std::optional<Rect> bounds_;
  std::vector<Cached> cache_;      // most recently used first
  std::vector<double> requested_;  // scales drawn as vectors once, most recent first
  double lastScale_ = 0;           // of the last draw
  bool lastChanged_ = false;       // whether the last draw changed the scale
};

}  // namespace platform
