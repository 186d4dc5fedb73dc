/*
 * Forwards bounds, hit tests and drawing to the art it holds; without art it has no bounds or
 * hits.
 */
#include "platform/symbols/SvgPart.h"

namespace platform {

std::optional<Rect> SvgPart::contentBounds() const {
  return art_ ? art_->bounds() : std::nullopt;
}

bool SvgPart::hitTestContent(double lx, double ly) const {
  return art_ && art_->hitTest(lx, ly);
}

void SvgPart::drawContent(RenderContext& ctx) {
  if (art_ && ctx.cr) art_->draw(ctx.cr, ctx.deviceScale);
}

}  // namespace platform
