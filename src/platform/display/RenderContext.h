#pragma once

#include <cairo.h>

namespace platform {

// What a leaf needs to know while it draws.
struct RenderContext {
  cairo_t* cr = nullptr;
  // Device pixels per local unit (the largest axis scale of the current matrix); art that
  // is cached as pixels uses it to pick its resolution.
  double deviceScale = 1;
};

}  // namespace platform
