#pragma once
// Draws a display tree with Cairo: transforms, alpha, colour transforms, glow filters and
// masks. Objects that serve as a mask are not drawn where they stand.
//
// An object with nothing special is drawn straight into the target. One with alpha below
// 1, a colour transform, filters or a mask is drawn into an image of the device pixels it
// covers (its bounds, widened by its glows, cut to the clip and to its mask), which is then
// transformed, glowed, masked and painted with its alpha. A mask that is one opaque
// rectangle on whole device pixels (a window's content clip) is a clip instead, and on its
// own needs no image.

#include <cairo.h>

#include <cstdint>
#include <optional>

#include "platform/display/DamageRegion.h"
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

  // Changed-region drawing of a stage whose surface keeps the last frame. collectDamage
  // adds to region the pixels owed since the last frame (everything when the render state
  // asks for it); renderDamaged paints them with the background, draws what lies in them,
  // clipped (subtrees that miss them are skipped), and leaves every other pixel as it was.
  // The result equals drawing the whole stage.
  static void collectDamage(DisplayObject& stage, DamageRegion& region);
  static void renderDamaged(DisplayObject& stage, cairo_t* cr, const DamageRegion& region,
                            std::uint32_t backgroundRgb = 0xffffff);
  // The device pixels o covers now on the stage (its glows and its ancestors' included), or
  // nullopt when it is not on one.
  static std::optional<Rect> currentArea(const DisplayObject& o);
};

}  // namespace platform
