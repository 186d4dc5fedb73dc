#pragma once
// Draws a display tree with Cairo: transforms, alpha, colour transforms, glow filters and
// masks. Objects that serve as a mask are not drawn where they stand.
//
// An object with nothing special is drawn straight into the target. One with alpha below
// 1, a colour transform, filters or a mask is drawn into an image of the device pixels it
// covers (its bounds, widened by its glows, cut to the clip), which is then transformed,
// glowed, masked and painted with its alpha.

#include <cairo.h>

#include "platform/display/DisplayObject.h"

namespace platform {

class Renderer {
 public:
  // Draws root's subtree into cr, with base as root's parent-to-device matrix.
  static void render(DisplayObject& root, cairo_t* cr, const Matrix& base = Matrix());
  // Draws root's content and children with toDevice as root's local-to-device matrix.
  // Root's own transform, visibility, alpha, colour transform, filters and mask are not
  // applied (its children's are): the object as it is, for snapshots.
  static void renderLocal(DisplayObject& root, cairo_t* cr, const Matrix& toDevice);
};

}  // namespace platform
