/*
 * Each ENTER_FRAME advances one shared phase, and doFrame() derives the angle and height of all
 * three poles from it and the pointer's position. The constructor finds the poles by name and
 * measures the clip before they are first resized, since that height caps their length.
 */
#include "objects/PolesAnimation.h"

#include <algorithm>
#include <cmath>

#include "Utils.h"
#include "platform/symbols/SymbolLibrary.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace {
// Into 0 … 180 degrees.
double wrap(double deg) {
  while (deg > 180) deg -= 180;
  return deg;
}
}  // namespace

PolesAnimation::PolesAnimation(const std::string& symbolName) {
  art_ = SymbolLibrary::instance().create(symbolName);
  if (art_) {
    addChild(art_);
    for (int i = 0; i < 3; ++i) poles_[i] = art_->findByName("pole" + std::to_string(i + 1));
  }
  setMouseChildren(false);
  addedSub_ = on(Event::ADDED_TO_STAGE, [this](Event& e) {
    if (e.target() == this && maxLength_ < 0) maxLength_ = height();
  });
  frameSub_ = on(Event::ENTER_FRAME, [this](Event&) { doFrame(); });
}

PolesAnimation::~PolesAnimation() = default;

void PolesAnimation::doFrame() {
  if (!stage()) return;
  // Negative means not measured yet; this must come before the poles change the clip's height.
  if (maxLength_ < 0) maxLength_ = height();
  phase_ = wrap(phase_ + kPhaseStep);
  const double mx = mouseX(), my = mouseY();
  // Doubled because a pole extends both ways from the origin: a pointer at (30, 40) is 50 away and
  // gives 100.
  const double length = std::min(2 * std::hypot(mx, my), maxLength_);
  const double direction = std::atan2(my, mx) * Utils::rd;
  for (int i = 0; i < 3; ++i) {
    DisplayObject* pole = poles_[i];
    if (!pole) continue;
    // At phase 90 the poles get 90, 150 and 30 degrees, so their heights are 1, 0.5 and 0.5 of
    // length.
    const double p = wrap(phase_ + 60 * i);
    // The pole's own length, measured upright, then turned.
    pole->setRotation(0);
    const double h = std::max(0.0, std::sin(p * Utils::dg) * length);
    pole->setHeight(h);
    pole->setRotation(direction + p);
  }
}

void PolesAnimation::destroy() {
  Ref<PolesAnimation> self(this);
  frameSub_.reset();
  addedSub_.reset();
  KVClip::destroy();
}
