#pragma once
// A leaf with a vector drawing. Not a pointer target itself: a hit on it targets its
// container.

#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"

namespace platform {

class Shape : public DisplayObject {
 public:
  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }
  std::optional<Rect> contentBounds() const override;
  bool hitTestContent(double lx, double ly) const override;
  void drawContent(RenderContext& ctx) override;

 private:
  Graphics graphics_{this};
};

}  // namespace platform
