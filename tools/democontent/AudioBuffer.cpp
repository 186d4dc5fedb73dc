/*
 * Mixes mono signals and whole buffers into two equally long channels, then measures and rescales
 * the result. Adding never clips, so sums may pass 1.0 until normalize brings the peak to a chosen
 * level.
 */
#include "AudioBuffer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace democontent {

AudioBuffer::AudioBuffer(int64_t frames, bool looping)
    : looping_(looping), left_(static_cast<size_t>(frames)), right_(static_cast<size_t>(frames)) {}

void AudioBuffer::addMono(int64_t start, const std::vector<float>& mono, float gain, float pan) {
  const int64_t n = frames();
  if (n == 0) return;
  // Pan -1..1 becomes an angle of 0..pi/2. The factor sqrt2 makes the centre neutral: cos(pi/4) *
  // sqrt2 = 1 on both sides, while hard left gives 1.41 and 0.
  const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * std::numbers::pi / 4.0;
  const float gl = gain * static_cast<float>(std::cos(angle)) * std::numbers::sqrt2_v<float>;
  const float gr = gain * static_cast<float>(std::sin(angle)) * std::numbers::sqrt2_v<float>;
  for (size_t i = 0; i < mono.size(); ++i) {
    int64_t at = start + static_cast<int64_t>(i);
    if (looping_) {
      at %= n;
      // The remainder keeps the sign: with n = 100, -5 stays -5 and becomes 95 here.
      if (at < 0) at += n;
    } else if (at < 0 || at >= n) {
      continue;
    }
    left_[static_cast<size_t>(at)] += mono[i] * gl;
    right_[static_cast<size_t>(at)] += mono[i] * gr;
  }
}

void AudioBuffer::mix(const AudioBuffer& other, float gain) {
  const size_t n = std::min(left_.size(), other.left_.size());
  for (size_t i = 0; i < n; ++i) {
    left_[i] += other.left_[i] * gain;
    right_[i] += other.right_[i] * gain;
  }
}

void AudioBuffer::scale(float factor) {
  for (float& s : left_) s *= factor;
  for (float& s : right_) s *= factor;
}

float AudioBuffer::peak() const {
  float p = 0.0f;
  for (float s : left_) p = std::max(p, std::fabs(s));
  for (float s : right_) p = std::max(p, std::fabs(s));
  return p;
}

void AudioBuffer::normalize(float target) {
  const float p = peak();
  if (p > 0.0f) scale(target / p);
}

}  // namespace democontent
