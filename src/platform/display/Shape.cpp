/*
 * Hands bounds, hit tests and drawing to the shape's own Graphics, all in local coordinates.
 */
#include "platform/display/Shape.h"

namespace platform {

std::optional<Rect> Shape::contentBounds() const {
  return graphics_.bounds();
}

bool Shape::hitTestContent(double lx, double ly) const {
  return graphics_.hitTest(lx, ly);
}

void Shape::drawContent(RenderContext& ctx) {
  graphics_.draw(ctx.cr);
}

}  // namespace platform
