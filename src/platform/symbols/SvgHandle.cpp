#include "platform/symbols/SvgHandle.h"

#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {
RsvgRectangle toRsvg(const Rect& r) {
  return {r.x, r.y, r.width, r.height};
}

// librsvg's worker pool starts one thread per core on first use, and the idle ones spin
// while they wait, for art that one thread draws in the same time. The pool reads its
// size once, so this must run before the first handle exists; a size the user chose stays.
void limitRenderThreads() {
  if (!std::getenv("RAYON_NUM_THREADS")) setenv("RAYON_NUM_THREADS", "1", 0);
}
}  // namespace

Ref<SvgHandle> SvgHandle::fromData(const std::string& svg, const std::string& basePath,
                                   const Rect& viewport) {
  limitRenderThreads();
  GInputStream* stream = g_memory_input_stream_new_from_data(svg.data(), svg.size(), nullptr);
  GFile* base = g_file_new_for_path(basePath.c_str());
  GError* err = nullptr;
  RsvgHandle* h =
      rsvg_handle_new_from_stream_sync(stream, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &err);
  g_object_unref(base);
  g_object_unref(stream);
  if (!h) {
    Log::warn("symbols: " + basePath + ": " + (err ? err->message : "unreadable SVG"));
    if (err) g_error_free(err);
    return nullptr;
  }
  return Ref<SvgHandle>::adopt(new SvgHandle(h, basePath, viewport));
}

SvgHandle::SvgHandle(RsvgHandle* h, std::string path, const Rect& viewport)
    : handle_(h), path_(std::move(path)), viewport_(viewport) {}

SvgHandle::~SvgHandle() {
  g_object_unref(handle_);
}

std::optional<Rect> SvgHandle::inkBounds(const std::string& id) const {
  RsvgRectangle vp = toRsvg(viewport_), ink{}, logical{};
  GError* err = nullptr;
  std::string ref = "#" + id;
  if (!rsvg_handle_get_geometry_for_layer(handle_, ref.c_str(), &vp, &ink, &logical, &err)) {
    if (err) g_error_free(err);
    return std::nullopt;
  }
  if (ink.width <= 0 && ink.height <= 0) return std::nullopt;
  // librsvg counts an element with a flat outline (a level <line>, an upright path) as if it
  // also reached its own origin, so a part holding one got a box stretching to (0, 0). What
  // the element really draws, recorded inside that box, trims it back; everywhere else the
  // two agree and librsvg's box stands. Ink close around the outline (strokes of up to two
  // units) cannot hold that stray point far off, and is taken as it is.
  Rect box{ink.x, ink.y, ink.width, ink.height};
  constexpr double kNear = 1;
  if (logical.width > 0 || logical.height > 0)
    if (ink.x >= logical.x - kNear && ink.y >= logical.y - kNear &&
        ink.x + ink.width <= logical.x + logical.width + kNear &&
        ink.y + ink.height <= logical.y + logical.height + kNear)
      return box;
  const double x0 = std::floor(ink.x) - 1, y0 = std::floor(ink.y) - 1;
  cairo_rectangle_t extent{x0, y0, std::ceil(ink.x + ink.width) + 1 - x0,
                           std::ceil(ink.y + ink.height) + 1 - y0};
  cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extent);
  cairo_t* cr = cairo_create(rec);
  const bool drawn = rsvg_handle_render_layer(handle_, cr, ref.c_str(), &vp, &err);
  cairo_destroy(cr);
  if (err) g_error_free(err);
  double rx = 0, ry = 0, rw = 0, rh = 0;
  cairo_recording_surface_ink_extents(rec, &rx, &ry, &rw, &rh);
  cairo_surface_destroy(rec);
  if (!drawn || (rw <= 0 && rh <= 0)) return box;
  const double left = std::max(box.x, rx), top = std::max(box.y, ry);
  const double right = std::min(box.right(), rx + rw), bottom = std::min(box.bottom(), ry + rh);
  if (right < left || bottom < top) return box;
  return Rect{left, top, right - left, bottom - top};
}

void SvgHandle::renderLayer(cairo_t* cr, const std::string& id) const {
  RsvgRectangle vp = toRsvg(viewport_);
  GError* err = nullptr;
  std::string ref = "#" + id;
  if (!rsvg_handle_render_layer(handle_, cr, ref.c_str(), &vp, &err)) {
    // One line per file is enough to find the art; the frame goes on without it.
    if (!reportedError_) {
      reportedError_ = true;
      Log::warn("symbols: " + path_ + ": cannot draw #" + id + ": " +
                (err ? err->message : "unknown error"));
    }
    if (err) g_error_free(err);
  }
}

}  // namespace platform
