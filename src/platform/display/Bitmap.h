#pragma once
// A leaf showing a BitmapData at its pixel size (one pixel per local unit).

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/core/Ref.h"

namespace platform {

class Bitmap : public DisplayObject {
 public:
  explicit Bitmap(Ref<BitmapData> data = nullptr, bool smoothing = true);
  ~Bitmap() override;

  BitmapData* bitmapData() const { return data_.get(); }
  void setBitmapData(Ref<BitmapData> d);
  bool smoothing() const { return smoothing_; }
  void setSmoothing(bool s);

  std::optional<Rect> contentBounds() const override;
  // Anywhere on the image's box.
  bool hitTestContent(double lx, double ly) const override;
  void drawContent(RenderContext& ctx) override;
  // The image with alpha applied, straight into the target.
  void drawWithAlpha(RenderContext& ctx, double alpha);

 private:
  Ref<BitmapData> data_;
  bool smoothing_;
  // The image as a source, made on first draw and kept while data and smoothing stay.
  cairo_pattern_t* pattern_ = nullptr;
  void dropPattern();
};

}  // namespace platform
