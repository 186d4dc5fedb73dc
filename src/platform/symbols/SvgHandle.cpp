#include "platform/symbols/SvgHandle.h"

#include <gio/gio.h>
#include <librsvg/rsvg.h>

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
  return Rect{ink.x, ink.y, ink.width, ink.height};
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
