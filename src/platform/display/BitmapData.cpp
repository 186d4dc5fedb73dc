/*
 * Keeps an image in a Cairo surface and converts between the plain 0xAARRGGBB values callers use
 * and the premultiplied form in memory. Both constructors pass their surface to adopt(), which
 * leaves an ARGB32 image surface in surface_, if need be an empty one, so the pixel code can rely
 * on that format. Direct writes sit between a flush and a dirty mark, as Cairo requires. Methods
 * that change pixels end with requestRender().
 */
#include "platform/display/BitmapData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Renderer.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

// Scales the colours by alpha and rounds to nearest: in 0x80FF0000 alpha is 128, red becomes (255
// × 128 + 127) / 255 = 128, and the result is 0x80800000.
std::uint32_t premultiply(std::uint32_t argb) {
  std::uint32_t a = argb >> 24;
  if (a == 255) return argb;
  auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul((argb >> 16) & 0xff) << 16) | (mul((argb >> 8) & 0xff) << 8) |
         mul(argb & 0xff);
}

// Undoes premultiply() up to rounding, which is coarse at low alpha: with alpha 2, a red of 100 is
// stored as 1 and comes back as 128. At alpha 0 the colour is lost. The cap at 255 handles a
// stored colour larger than its alpha, which would otherwise spill into the next channel.
std::uint32_t unpremultiply(std::uint32_t p) {
  std::uint32_t a = p >> 24;
  if (a == 0) return 0;
  if (a == 255) return p;
  auto div = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (div((p >> 16) & 0xff) << 16) | (div((p >> 8) & 0xff) << 8) | div(p & 0xff);
}

cairo_surface_t* emptySurface() {
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
}

}  // namespace

BitmapData::BitmapData(int width, int height, bool transparent, std::uint32_t fill)
    : surface_(nullptr), width_(0), height_(0), transparent_(transparent) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    Log::warn("BitmapData: cannot make a " + std::to_string(width) + " x " +
              std::to_string(height) + " image (" +
              cairo_status_to_string(cairo_surface_status(s)) + ")");
    cairo_surface_destroy(s);
    s = emptySurface();
  }
  adopt(s);
  transparent_ = transparent;
  // A new Cairo image starts zeroed, so a transparent image with fill 0 is already done. An opaque
  // one is filled even with 0, because its alpha has to become 255.
  if (!transparent_ || fill != 0) fillRect({0, 0, double(width_), double(height_)}, fill);
}

BitmapData::BitmapData(cairo_surface_t* surface)
    : surface_(nullptr), width_(0), height_(0), transparent_(true) {
  adopt(surface);
}

// Owns s from here on: it either ends up in surface_ or is destroyed on the way.
void BitmapData::adopt(cairo_surface_t* s) {
  if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) {
    if (s) {
      Log::warn("BitmapData: not an image surface");
      cairo_surface_destroy(s);
    }
    s = emptySurface();
  }
  cairo_format_t format = cairo_image_surface_get_format(s);
  if (format != CAIRO_FORMAT_ARGB32) {
    // Everything here reads and writes ARGB32; other formats are painted over once.
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(argb) == CAIRO_STATUS_SUCCESS) {
      cairo_t* cr = cairo_create(argb);
      cairo_set_source_surface(cr, s, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
    } else {
      cairo_surface_destroy(argb);
      argb = emptySurface();
    }
    cairo_surface_destroy(s);
    s = argb;
    // RGB24 carries no alpha, so an image converted from it is marked opaque and later pixel
    // writes force alpha to 255.
    transparent_ = format != CAIRO_FORMAT_RGB24;
  }
  surface_ = s;
  width_ = cairo_image_surface_get_width(s);
  height_ = cairo_image_surface_get_height(s);
}

BitmapData::~BitmapData() {
  cairo_surface_destroy(surface_);
}

std::uint32_t BitmapData::getPixel32(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  cairo_surface_flush(surface_);
  // Rows are stride bytes apart, so the row is found in bytes first and then indexed in pixels.
  const unsigned char* row =
      cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  return unpremultiply(reinterpret_cast<const std::uint32_t*>(row)[x]);
}

void BitmapData::setPixel32(int x, int y, std::uint32_t argb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (!transparent_) argb |= 0xff000000u;
  cairo_surface_flush(surface_);
  unsigned char* row =
      cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  reinterpret_cast<std::uint32_t*>(row)[x] = premultiply(argb);
  cairo_surface_mark_dirty_rectangle(surface_, x, y, 1, 1);
  DisplayObject::requestRender();
}

void BitmapData::fillRect(const Rect& r, std::uint32_t argb) {
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
      !std::isfinite(r.height))
    return;
  // Clamps while still in double, since casting an out-of-range double to int is undefined. Both
  // edges are rounded, not the width: x = 10.4 with width 5.2 gives edges 10 and 16, so six
  // columns are filled.
  auto edge = [](double v, int size) { return int(std::clamp(std::round(v), 0.0, double(size))); };
  int x0 = edge(r.x, width_), x1 = edge(r.x + r.width, width_);
  int y0 = edge(r.y, height_), y1 = edge(r.y + r.height, height_);
  if (x1 <= x0 || y1 <= y0) return;
  if (!transparent_) argb |= 0xff000000u;
  std::uint32_t p = premultiply(argb);
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  // memset repeats a single byte, so all four bytes of the premultiplied value must match:
  // 0x80808080 qualifies too, 0xFF000000 does not.
  bool bytewise = (p & 0xff) * 0x01010101u == p;  // clear and white: a memset
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride) + x0;
    if (bytewise)
      std::memset(row, int(p & 0xff), std::size_t(x1 - x0) * 4);
    else
      std::fill_n(row, x1 - x0, p);
  }
  cairo_surface_mark_dirty_rectangle(surface_, x0, y0, x1 - x0, y1 - y0);
  DisplayObject::requestRender();
}

void BitmapData::draw(DisplayObject& source, const Matrix& m) {
  if (width_ == 0 || height_ == 0) return;
  cairo_t* cr = cairo_create(surface_);
  Renderer::renderLocal(source, cr, m);
  cairo_destroy(cr);
  cairo_surface_flush(surface_);
  DisplayObject::requestRender();
}

// An empty image returns false without a log line; a failure in Cairo is logged with its reason.
bool BitmapData::writePng(const std::string& path) const {
  if (width_ == 0 || height_ == 0) return false;
  cairo_surface_flush(surface_);
  cairo_status_t st = cairo_surface_write_to_png(surface_, path.c_str());
  if (st != CAIRO_STATUS_SUCCESS) {
    Log::warn("BitmapData: cannot write " + path + " (" + cairo_status_to_string(st) + ")");
    return false;
  }
  return true;
}

Ref<BitmapData> BitmapData::snapshot(DisplayObject& source, double scale) {
  if (!std::isfinite(scale) || scale <= 0) scale = 1;
  auto b = source.subtreeBounds();
  if (!b || b->isEmpty()) return make<BitmapData>(0, 0);
  // A hair of slack so that 20 × 1.5 = 30.000000004 does not grow a column.
  double w = std::ceil(b->width * scale - 1e-6), h = std::ceil(b->height * scale - 1e-6);
  // Phrased as a negated range check so that a NaN size is turned away as well, before the casts
  // to int below.
  if (!(w >= 1 && h >= 1 && w <= 32767 && h <= 32767)) {
    if (w > 32767 || h > 32767) Log::warn("BitmapData: snapshot too large");
    return make<BitmapData>(0, 0);
  }
  auto out = make<BitmapData>(int(w), int(h));
  // Moves the bounds' corner to pixel (0, 0): for bounds starting at (-10, 5) and scale 2 the
  // offset is (20, -10), which takes the scaled corner (-20, 10) to the origin.
  out->draw(source, Matrix{scale, 0, 0, scale, -b->x * scale, -b->y * scale});
  return out;
}

}  // namespace platform
