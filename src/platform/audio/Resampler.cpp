#include "platform/audio/Resampler.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr int kHalfTaps = 16;  // zero crossings each side at full bandwidth

double blackman(double x) {  // x in [-1, 1]
  double a = M_PI * (x + 1.0);
  return 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2.0 * a);
}
}  // namespace

Resampler::Resampler(int inRate, int outRate)
    : inRate_(inRate > 0 ? inRate : 1), outRate_(outRate > 0 ? outRate : 1) {
  // Cut-off as a fraction of the input's Nyquist frequency, a little below the lower one.
  double cutoff = std::min(1.0, static_cast<double>(outRate_) / inRate_) * 0.95;
  radius_ = static_cast<int>(std::ceil(kHalfTaps / cutoff));
  int taps = 2 * radius_;
  table_.assign(static_cast<std::size_t>(kPhases + 1) * taps, 0.0f);
  for (int p = 0; p <= kPhases; ++p) {
    double frac = static_cast<double>(p) / kPhases;
    double sum = 0;
    float* row = &table_[static_cast<std::size_t>(p) * taps];
    for (int k = 0; k < taps; ++k) {
      // Tap k is input frame floor(t) - radius_ + 1 + k, at distance d from t.
      double d = (k - radius_ + 1) - frac;
      double x = d * cutoff;
      double s = std::abs(x) < 1e-12 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
      double w = std::abs(d) >= radius_ ? 0.0 : blackman(d / radius_);
      row[k] = static_cast<float>(s * w);
      sum += s * w;
    }
    for (int k = 0; k < taps; ++k) row[k] = static_cast<float>(row[k] / sum);  // unity DC gain
  }
  // Silence before the first frame.
  buf_.assign(static_cast<std::size_t>(radius_) * 2, 0.0f);
  bufStart_ = -radius_;
}

void Resampler::produce(std::vector<float>& out, std::int64_t limitFrames) {
  const int taps = 2 * radius_;
  const std::int64_t bufFrames = static_cast<std::int64_t>(buf_.size() / 2);
  for (;;) {
    if (limitFrames >= 0 && outCount_ >= limitFrames) break;
    // Exact rational position of output frame outCount_ in input frames.
    std::int64_t num = outCount_ * inRate_;
    std::int64_t base = num / outRate_;
    std::int64_t rem = num % outRate_;
    std::int64_t first = base - radius_ + 1;
    if (first + taps > bufStart_ + bufFrames) break;  // needs input not yet here
    int phase = static_cast<int>((rem * kPhases + outRate_ / 2) / outRate_);
    const float* row = &table_[static_cast<std::size_t>(phase) * taps];
    const float* src = &buf_[static_cast<std::size_t>(first - bufStart_) * 2];
    float l = 0, r = 0;
    for (int k = 0; k < taps; ++k) {
      l += row[k] * src[2 * k];
      r += row[k] * src[2 * k + 1];
    }
    out.push_back(l);
    out.push_back(r);
    ++outCount_;
  }
  // Drop input that no later output frame reaches.
  std::int64_t nextFirst = (outCount_ * inRate_) / outRate_ - radius_ + 1;
  std::int64_t drop = std::clamp<std::int64_t>(nextFirst - bufStart_, 0, bufFrames);
  if (drop > 4096) {
    buf_.erase(buf_.begin(), buf_.begin() + drop * 2);
    bufStart_ += drop;
  }
}

void Resampler::process(const float* in, std::size_t frames, std::vector<float>& out) {
  if (finished_ || frames == 0) return;
  buf_.insert(buf_.end(), in, in + frames * 2);
  inTotal_ += static_cast<std::int64_t>(frames);
  produce(out, -1);
}

void Resampler::finish(std::vector<float>& out) {
  if (finished_) return;
  finished_ = true;
  std::int64_t target = (inTotal_ * outRate_ * 2 + inRate_) / (2 * inRate_);  // rounded
  // Silence after the last frame, enough for every remaining output frame.
  buf_.insert(buf_.end(), static_cast<std::size_t>(radius_ + 2) * 2, 0.0f);
  produce(out, target);
}

}  // namespace platform
