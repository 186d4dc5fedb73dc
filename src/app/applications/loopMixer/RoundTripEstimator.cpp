/*
 * Correlates by Fourier transform rather than by sliding the burst along sample by sample. The
 * constructor transforms the zero-padded burst once and keeps its conjugate. Then find()
 * transforms the recording, multiplies the two spectra, transforms back and divides the value at
 * each lag by the loudness of both sides. It works in local buffers and leaves the members
 * unchanged.
 */
#include "applications/loopMixer/RoundTripEstimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace loopMixer {

namespace {

using Complex = std::complex<double>;

// Plain products: std::complex's own guards against infinities cost more than the transform.
inline Complex times(Complex a, Complex b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// In-place radix-2 transform with the forward twiddles of its size; inverse without the 1/n
// scale (a peak search needs none).
void transform(std::vector<Complex>& a, const std::vector<Complex>& twiddles, bool inverse) {
  const std::size_t n = a.size();
  // Puts the elements in bit-reversed order, with j counting in reversed bits beside i: for n = 8,
  // i = 1 gives j = 4 and i = 3 gives j = 6. The test i < j swaps a pair once, not back again.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    // Shorter passes reuse the full-size table by skipping through it: with n = 8 and len = 4 the
    // stride is 2, so k = 1 takes twiddles[2], a quarter turn.
    const std::size_t half = len / 2, stride = n / len;
    for (std::size_t i = 0; i < n; i += len) {
      for (std::size_t k = 0; k < half; ++k) {
        Complex w = twiddles[k * stride];
        if (inverse) w = std::conj(w);
        const Complex u = a[i + k];
        const Complex v = times(a[i + k + half], w);
        a[i + k] = u + v;
        a[i + k + half] = u - v;
      }
    }
  }
}

}  // namespace

// A negative maxLag becomes 0. A burst of 1000 frames with maxLag 500 needs 1500 points, so the
// size doubles up to 2048.
RoundTripEstimator::RoundTripEstimator(std::vector<float> burst, int maxLag)
    : burst_(std::move(burst)), maxLag_(std::max(maxLag, 0)) {
  double energy = 0;
  for (float v : burst_) energy += double{v} * v;
  burstNorm_ = std::sqrt(energy);
  // Lags up to maxLag never wrap round a transform this long.
  const std::size_t needed = burst_.size() + static_cast<std::size_t>(maxLag_);
  while (size_ < needed) size_ <<= 1;
  twiddles_.resize(size_ / 2);
  for (std::size_t k = 0; k < twiddles_.size(); ++k)
    twiddles_[k] = std::polar(
        1.0, -2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(size_));
  spectrum_.assign(size_, Complex{});
  for (std::size_t i = 0; i < burst_.size(); ++i) spectrum_[i] = burst_[i];
  transform(spectrum_, twiddles_, false);
  for (Complex& c : spectrum_) c = std::conj(c);
}

RoundTripEstimator::Peak RoundTripEstimator::find(const float* recording,
                                                  std::size_t frames) const {
  Peak best;
  const std::size_t n = burst_.size();
  // A silent burst has norm 0 and would divide by zero below, so it gives lag 0, score 0.
  if (n == 0 || burstNorm_ <= 0 || !recording) return best;
  // Frames past the burst at its largest lag cannot matter, and this bound also keeps the copy
  // within size_.
  const std::size_t len = std::min(frames, n + static_cast<std::size_t>(maxLag_));

  std::vector<Complex> x(size_, Complex{});
  for (std::size_t i = 0; i < len; ++i) x[i] = recording[i];
  transform(x, twiddles_, false);
  for (std::size_t i = 0; i < size_; ++i) x[i] = times(x[i], spectrum_[i]);
  transform(x, twiddles_, true);

  // Energy of every stretch [lag, lag + n) from running sums.
  std::vector<double> sums(len + 1, 0.0);
  for (std::size_t i = 0; i < len; ++i) sums[i + 1] = sums[i] + double{recording[i]} * recording[i];
  const double floor = kSilenceRms * kSilenceRms * static_cast<double>(n);
  const double scale = 1.0 / static_cast<double>(size_);
  for (int lag = 0; lag <= maxLag_; ++lag) {
    // Clamping handles short recordings: with len 800 and n 1000, lag 300 measures 300 to 800, and
    // lag 900 has no energy and is skipped.
    const std::size_t from = std::min(static_cast<std::size_t>(lag), len);
    const std::size_t to = std::min(from + n, len);
    const double energy = sums[to] - sums[from];
    if (energy <= floor) continue;
    const double score = std::abs(x[static_cast<std::size_t>(lag)].real() * scale) /
                         (burstNorm_ * std::sqrt(energy));
    // The strict comparison keeps the earliest lag on a tie; the cap removes rounding above 1.
    if (score > best.score) {
      best.score = std::min(score, 1.0);
      best.lag = lag;
    }
  }
  return best;
}

}  // namespace loopMixer
