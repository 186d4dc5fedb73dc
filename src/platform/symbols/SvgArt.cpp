#include "platform/symbols/SvgArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include "platform/core/Ref.h"

namespace platform {

SvgArt::SvgArt(Ref<SvgHandle> handle, std::vector<std::string> ids, const Matrix& localToDoc,
               std::optional<Rect> bounds)
    : handle_(std::move(handle)),
      ids_(std::move(ids)),
      docToLocal_(localToDoc.inverted()),
      bounds_(bounds) {}

SvgArt::~SvgArt() {
  for (auto& c : cache_) cairo_surface_destroy(c.surface);
}

double SvgArt::quantize(double scale) {
  // Scales that differ only by rounding noise share one copy.
  return std::max(0.001, std::round(scale * 1000.0) / 1000.0);
}

void SvgArt::drawVector(cairo_t* cr) const {
  if (!handle_) return;
  cairo_save(cr);
  cairo_matrix_t m{docToLocal_.a, docToLocal_.b,  docToLocal_.c,
                   docToLocal_.d, docToLocal_.tx, docToLocal_.ty};
  cairo_transform(cr, &m);
  for (auto& id : ids_) handle_->renderLayer(cr, id);
  cairo_restore(cr);
}

SvgArt::Cached* SvgArt::find(double scale) {
  for (size_t i = 0; i < cache_.size(); ++i) {
    if (cache_[i].scale != scale) continue;
    if (i > 0) std::rotate(cache_.begin(), cache_.begin() + i, cache_.begin() + i + 1);
    return &cache_[0];
  }
  return nullptr;
}

bool SvgArt::isCached(double deviceScale) const {
  double s = quantize(deviceScale);
  return std::any_of(cache_.begin(), cache_.end(), [s](const Cached& c) { return c.scale == s; });
}

SvgArt::Cached* SvgArt::build(double scale) {
  if (!bounds_) return nullptr;
  const Rect& b = *bounds_;
  // One spare pixel on each side keeps antialiased edges whole.
  int x0 = static_cast<int>(std::floor(b.x * scale)) - 1;
  int y0 = static_cast<int>(std::floor(b.y * scale)) - 1;
  int x1 = static_cast<int>(std::ceil(b.right() * scale)) + 1;
  int y1 = static_cast<int>(std::ceil(b.bottom() * scale)) + 1;
  double w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0 || w * h > kMaxCachePixels || w > 32767 || h > 32767) return nullptr;
  cairo_surface_t* s =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_t* cr = cairo_create(s);
  cairo_translate(cr, -x0, -y0);
  cairo_scale(cr, scale, scale);
  drawVector(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  if (static_cast<int>(cache_.size()) >= kMaxCached) {
    cairo_surface_destroy(cache_.back().surface);
    cache_.pop_back();
  }
  cache_.insert(cache_.begin(), Cached{scale, s, x0, y0});
  return &cache_[0];
}

void SvgArt::paint(cairo_t* cr, const Cached& c) const {
  cairo_save(cr);
  cairo_scale(cr, 1.0 / c.scale, 1.0 / c.scale);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  int w = cairo_image_surface_get_width(c.surface);
  int h = cairo_image_surface_get_height(c.surface);
  // Unrotated, and unscaled on the device as far as a copy of this size can show (the
  // scale that is left after rounding the cache scale moves no edge by half a pixel):
  // copy it pixel for pixel at a whole device offset, so it stays sharp and is not
  // resampled. Centring the offset halves what the leftover scale moves the edges by.
  double slack = 0.5 / std::max(w, h);
  if (std::fabs(m.xx - 1) < slack && std::fabs(m.yy - 1) < slack && std::fabs(m.xy) < 1e-9 &&
      std::fabs(m.yx) < 1e-9) {
    double dx = m.x0 + m.xx * (c.ox + w / 2.0) - w / 2.0;
    double dy = m.y0 + m.yy * (c.oy + h / 2.0) - h / 2.0;
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, c.surface, std::round(dx), std::round(dy));
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  } else {
    cairo_set_source_surface(cr, c.surface, c.ox, c.oy);
    // Stretched art (a window's strips and fills, cached at one scale) is resampled on
    // every frame; bilinear keeps that cheap, and the pieces are flat along their stretch.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  }
  cairo_paint(cr);
  cairo_restore(cr);
}

void SvgArt::draw(cairo_t* cr, double deviceScale) {
  if (!bounds_ || !(deviceScale > 0) || !std::isfinite(deviceScale)) return;
  double s = quantize(deviceScale);
  bool changed = lastScale_ > 0 && s != lastScale_;
  bool changing = changed && lastChanged_;
  lastScale_ = s;
  lastChanged_ = changed;
  if (Cached* c = find(s)) {
    paint(cr, *c);
    return;
  }
  auto it = std::find(requested_.begin(), requested_.end(), s);
  bool askedBefore = it != requested_.end();
  if (askedBefore) requested_.erase(it);
  // A scale that follows another new one is being zoomed or tweened: vectors until it
  // holds. Any other scale gets its copy at once, so new art is drawn from vectors once.
  if (!changing || askedBefore) {
    if (Cached* c = build(s)) {
      paint(cr, *c);
      return;
    }
  } else {
    requested_.insert(requested_.begin(), s);
    if (requested_.size() > 8) requested_.pop_back();
  }
  drawVector(cr);
}

bool SvgArt::hitTest(double lx, double ly) {
  if (!bounds_ || !bounds_->contains(lx, ly)) return false;
  Cached* c = cache_.empty() ? nullptr : &cache_[0];
  if (!c) {
    // Nothing drawn yet: make the copy the next frame would use anyway.
    double s = requested_.empty() ? 1.0 : std::max(1.0, requested_.front());
    c = build(s);
    if (!c) return true;  // too large to test by pixels: the box decides
  }
  int px = static_cast<int>(std::floor(lx * c->scale)) - c->ox;
  int py = static_cast<int>(std::floor(ly * c->scale)) - c->oy;
  int w = cairo_image_surface_get_width(c->surface);
  int h = cairo_image_surface_get_height(c->surface);
  if (px < 0 || py < 0 || px >= w || py >= h) return false;
  const unsigned char* data = cairo_image_surface_get_data(c->surface);
  int stride = cairo_image_surface_get_stride(c->surface);
  auto pixel = *reinterpret_cast<const std::uint32_t*>(data + py * stride + px * 4);
  return (pixel >> 24) != 0;
}

}  // namespace platform
