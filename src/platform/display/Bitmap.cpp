/*
 * Paints a BitmapData through a Cairo pattern that is built on the first draw and then reused. The
 * pattern is bound to one surface and one filter, so a change of image or smoothing drops it and
 * the next drawWithAlpha() builds another. Bounds, hit tests and drawing treat a null or
 * zero-sized image as nothing there.
 */
#include "platform/display/Bitmap.h"
#include "platform/core/Ref.h"

namespace platform {

Bitmap::Bitmap(Ref<BitmapData> data, bool smoothing)
    : data_(std::move(data)), smoothing_(smoothing) {}

Bitmap::~Bitmap() {
  dropPattern();
}

void Bitmap::dropPattern() {
  // Cairo ignores a null pattern, so this also works before the first draw.
  cairo_pattern_destroy(pattern_);
  pattern_ = nullptr;
}

void Bitmap::setBitmapData(Ref<BitmapData> d) {
  if (d == data_) return;
  data_ = std::move(d);
  dropPattern();
  invalidate();
}

void Bitmap::setSmoothing(bool s) {
  if (s == smoothing_) return;
  smoothing_ = s;
  dropPattern();
  invalidate();
}

std::optional<Rect> Bitmap::contentBounds() const {
  if (!data_ || data_->width() == 0 || data_->height() == 0) return std::nullopt;
  return Rect{0, 0, double(data_->width()), double(data_->height())};
}

bool Bitmap::hitTestContent(double lx, double ly) const {
  auto b = contentBounds();
  return b && b->contains(lx, ly);
}

void Bitmap::drawContent(RenderContext& ctx) {
  drawWithAlpha(ctx, 1);
}

void Bitmap::drawWithAlpha(RenderContext& ctx, double alpha) {
  if (!data_ || data_->width() == 0 || data_->height() == 0) return;
  if (!pattern_) {
    pattern_ = cairo_pattern_create_for_surface(data_->surface());
    cairo_pattern_set_filter(pattern_, smoothing_ ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // Edge pixels continue under the filter, so a scaled image keeps a crisp border.
    cairo_pattern_set_extend(pattern_, CAIRO_EXTEND_PAD);
  }
  cairo_save(ctx.cr);
  cairo_set_source(ctx.cr, pattern_);
  cairo_new_path(ctx.cr);
  cairo_rectangle(ctx.cr, 0, 0, data_->width(), data_->height());
  if (alpha < 1) {
    // Painting with alpha covers the whole clip, so the image's box becomes the clip first;
    // without it the padded edge pixels would spread over the rest of the target.
    cairo_clip(ctx.cr);
    cairo_paint_with_alpha(ctx.cr, alpha);
  } else {
    cairo_fill(ctx.cr);
  }
  cairo_restore(ctx.cr);
}

}  // namespace platform
