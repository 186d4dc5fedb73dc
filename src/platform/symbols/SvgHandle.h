#pragma once
// One parsed symbol file in librsvg, shared by every piece of art cut from it. Coordinates
// are the file's user space: the viewport handed to librsvg is the viewBox itself, so one
// user unit is one local unit and nothing is fitted or scaled.

#include <cairo.h>

#include <optional>
#include <string>

#include "platform/core/RefCounted.h"
#include "platform/display/Geometry.h"
#include "platform/core/Ref.h"

typedef struct _RsvgHandle RsvgHandle;

namespace platform {

class SvgHandle : public RefCounted {
 public:
  // Parses svg text; relative references resolve against basePath's folder. Null and a
  // log line when librsvg rejects it.
  static Ref<SvgHandle> fromData(const std::string& svg, const std::string& basePath,
                                 const Rect& viewport);
  ~SvgHandle() override;

  const Rect& viewport() const { return viewport_; }
  const std::string& path() const { return path_; }
  // Ink box (strokes included) of the element with that id in user space; nullopt when
  // it draws nothing.
  std::optional<Rect> inkBounds(const std::string& id) const;
  // Draws the element with that id (and its children) as it stands in the whole file,
  // in user space of cr.
  void renderLayer(cairo_t* cr, const std::string& id) const;

 private:
  SvgHandle(RsvgHandle* h, std::string path, const Rect& viewport);
  RsvgHandle* handle_;
  std::string path_;
  Rect viewport_;
  mutable bool reportedError_ = false;
};

}  // namespace platform
