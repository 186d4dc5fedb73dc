/*
 * Paints a progress bar as flat rectangles in its own graphics. Setters store their values, with
 * sizes and fractions first brought into range, and redraw clears the drawing and rebuilds it from
 * the stored fields.
 */
#include "platform/controls/ProgressBar.h"

#include <algorithm>
#include <cmath>

namespace platform {

ProgressBar::ProgressBar() {
  redraw();
}

void ProgressBar::setFraction(double f) {
  f = std::isnan(f) ? 0 : std::clamp(f, 0.0, 1.0);
  if (f == fraction_) return;
  fraction_ = f;
  redraw();
}

void ProgressBar::setSize(double w, double h) {
  w = std::isfinite(w) ? std::max(w, 0.0) : 0;
  h = std::isfinite(h) ? std::max(h, 0.0) : 0;
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  redraw();
}

void ProgressBar::setWidth(double w) {
  // The written width includes the scale, so the scale is divided out: 200 at scale 2 stores 100.
  setSize(scaleX() != 0 ? w / scaleX() : w, height_);
}
void ProgressBar::setHeight(double h) {
  setSize(width_, scaleY() != 0 ? h / scaleY() : h);
}

void ProgressBar::setTrackColor(std::uint32_t rgb) {
  trackColor_ = rgb;
  redraw();
}
void ProgressBar::setFillColor(std::uint32_t rgb) {
  fillColor_ = rgb;
  redraw();
}
void ProgressBar::setBorderColor(std::uint32_t rgb) {
  borderColor_ = rgb;
  redraw();
}

void ProgressBar::redraw() {
  Graphics& g = graphics();
  g.clear();
  if (width_ <= 0 || height_ <= 0) return;
  // The frame is a filled ring rather than a stroke, so the bar's bounds are exactly its size.
  double b = (width_ > 2 && height_ > 2) ? 1 : 0;
  double iw = width_ - 2 * b, ih = height_ - 2 * b;
  if (b > 0) {
    g.beginFill(borderColor_);
    g.drawRect(0, 0, width_, height_);
    g.drawRect(b, b, iw, ih);
    g.endFill();
  }
  // Whole pixels, so the fill's end is a crisp edge.
  double fw = std::round(iw * fraction_);
  // Track and fill meet at b + fw without overlapping. At the default 150 by 10, a fraction of 0.5
  // gives iw 148 and fw 74, so the track starts at x 75.
  if (fw < iw) {
    g.beginFill(trackColor_);
    g.drawRect(b + fw, b, iw - fw, ih);
    g.endFill();
  }
  if (fw > 0) {
    g.beginFill(fillColor_);
    g.drawRect(b, b, fw, ih);
    g.endFill();
  }
}

}  // namespace platform
