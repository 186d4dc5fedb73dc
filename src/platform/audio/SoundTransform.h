#pragma once
// Volume and pan of a sound channel. Pan is a balance: at −1 only the left side sounds
// (at full level), at 1 only the right; the other side keeps its level.

#include <algorithm>

namespace platform {

struct SoundTransform {
  double volume = 1.0;  // 0..1
  double pan = 0.0;     // −1 (left) .. 1 (right)

  double leftGain() const {
    double v = std::clamp(volume, 0.0, 1.0);
    double p = std::clamp(pan, -1.0, 1.0);
    return p > 0 ? v * (1.0 - p) : v;
  }
  double rightGain() const {
    double v = std::clamp(volume, 0.0, 1.0);
    double p = std::clamp(pan, -1.0, 1.0);
    return p < 0 ? v * (1.0 + p) : v;
  }
};

}  // namespace platform
