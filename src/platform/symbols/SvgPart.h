#pragma once
// The leaf that shows a part's own art. Like a shape it is not a pointer target itself: a
// press on its painted pixels targets the part around it, a press on its transparent
// pixels misses.

#include "platform/display/DisplayObject.h"
#include "platform/symbols/SvgArt.h"
#include "platform/core/Ref.h"

namespace platform {

class SvgPart : public DisplayObject {
 public:
  explicit SvgPart(Ref<SvgArt> art) : art_(std::move(art)) {}

  SvgArt* art() const { return art_.get(); }

  std::optional<Rect> contentBounds() const override;
  bool hitTestContent(double lx, double ly) const override;
  void drawContent(RenderContext& ctx) override;

 private:
  Ref<SvgArt> art_;
};

}  // namespace platform
