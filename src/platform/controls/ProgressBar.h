#pragma once
// A bar that shows how far a task has come: a fraction from 0 (empty) to 1 (full), drawn as a
// track with a fill growing from the left inside a one-pixel frame. It raises no events.

#include <cstdint>

#include "platform/display/Container.h"

namespace platform {

class ProgressBar : public Container {
 public:
  static constexpr double kDefaultWidth = 150;
  static constexpr double kDefaultHeight = 10;

  ProgressBar();

  double fraction() const { return fraction_; }
  // Clamped to 0..1; NaN counts as 0.
  void setFraction(double f);

  void setSize(double w, double h);
  double barWidth() const { return width_; }
  double barHeight() const { return height_; }
  // Writing width or height resizes the bar rather than scaling it.
  void setWidth(double w) override;
  void setHeight(double h) override;

  std::uint32_t trackColor() const { return trackColor_; }
  void setTrackColor(std::uint32_t rgb);
  std::uint32_t fillColor() const { return fillColor_; }
  void setFillColor(std::uint32_t rgb);
  std::uint32_t borderColor() const { return borderColor_; }
  void setBorderColor(std::uint32_t rgb);

 private:
  double fraction_ = 0;
  double width_ = kDefaultWidth;
  double height_ = kDefaultHeight;
  std::uint32_t trackColor_ = 0xe4e4e4;
  std::uint32_t fillColor_ = 0x3d8ee0;
  std::uint32_t borderColor_ = 0x9a9a9a;
  void redraw();
};

}  // namespace platform
