#pragma once
// Pixel work on an ARGB32 image surface (premultiplied), used by the renderer for the
// images it draws objects with effects into.
//
// Glow: the image's alpha is box-blurred with up to three passes whose radii add up to
// half the filter's blur (in device pixels, rounded up), so the glow reaches blur / 2
// pixels beyond the content; the blurred alpha is multiplied by strength (clamped to
// opaque), by the filter's alpha, and coloured. An outer glow goes under the content; an
// inner glow is the blurred outside seeping into the content, drawn over it and kept to
// the content's alpha. knockout leaves only the glow (an outer one with the content cut
// out of it).

#include <cairo.h>

#include "platform/display/ColorTransform.h"

namespace platform {

class PixelEffects {
 public:
  // out = in × multiplier + offset per channel, in unpremultiplied values. Pixels nothing
  // was drawn on stay empty.
  static void applyColorTransform(cairo_surface_t* image, const ColorTransform& ct);
  static void applyGlow(cairo_surface_t* image, const GlowFilter& f, double deviceScale);
  // How many device pixels a glow of this blur spreads beyond its content.
  static int glowReach(double blur, double deviceScale);
};

}  // namespace platform
