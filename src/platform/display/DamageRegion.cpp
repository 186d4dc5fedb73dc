/*
 * Keeps a short list of integer boxes that share neither pixels nor edges. A new rectangle is
 * rounded and clipped, then absorbs each box it meets; past the limit the list collapses into one
 * box. The surface size must come first: at the initial 0 by 0 every rectangle is clipped away.
 */
#include "platform/display/DamageRegion.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Ends are exclusive, so <= also catches boxes that merely meet at an edge or corner: 0..10 and
// 10..20 touch.
bool touch(const DamageRegion::Box& a, const DamageRegion::Box& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}
DamageRegion::Box unite(const DamageRegion::Box& a, const DamageRegion::Box& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
          std::max(a.y1, b.y1)};
}
}  // namespace

void DamageRegion::setBounds(int width, int height) {
  width_ = width;
  height_ = height;
}

void DamageRegion::add(const Rect& r) {
  if (r.isEmpty() || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
      !std::isfinite(r.height))
    return;
  // Clipping is done in double, before the cast, so a huge finite value cannot overflow int.
  double x0 = std::max(0.0, std::floor(r.x)), y0 = std::max(0.0, std::floor(r.y));
  double x1 = std::min(double(width_), std::ceil(r.right()));
  double y1 = std::min(double(height_), std::ceil(r.bottom()));
  if (x1 <= x0 || y1 <= y0) return;
  addBox({int(x0), int(y0), int(x1), int(y1)});
}

void DamageRegion::addAll() {
  boxes_.clear();
  if (width_ > 0 && height_ > 0) boxes_.push_back({0, 0, width_, height_});
}

void DamageRegion::clear() { boxes_.clear(); }

bool DamageRegion::full() const {
  return boxes_.size() == 1 && boxes_[0].x0 == 0 && boxes_[0].y0 == 0 &&
         boxes_[0].x1 == width_ && boxes_[0].y1 == height_;
}

bool DamageRegion::touches(const Rect& r) const {
  if (r.isEmpty()) return false;
  // Strict comparisons, unlike touch(): meeting at an edge shares no pixel.
  for (const Box& b : boxes_)
    if (r.x < b.x1 && b.x0 < r.right() && r.y < b.y1 && b.y0 < r.bottom()) return true;
  return false;
}

long long DamageRegion::area() const {
  long long a = 0;
  for (const Box& b : boxes_) a += (long long)b.width() * b.height();
  return a;
}

void DamageRegion::addBox(Box b) {
  // Merge with every box it touches until none does, so boxes never overlap.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      if (touch(boxes_[i], b)) {
        b = unite(boxes_[i], b);
        boxes_.erase(boxes_.begin() + long(i));
        merged = true;
        // The grown box may now reach one already passed over, so the scan starts again.
        break;
      }
    }
  }
  boxes_.push_back(b);
  if (boxes_.size() > kMaxRects) {
    Box all = boxes_[0];
    for (const Box& o : boxes_) all = unite(all, o);
    boxes_.assign(1, all);
  }
}

}  // namespace platform
