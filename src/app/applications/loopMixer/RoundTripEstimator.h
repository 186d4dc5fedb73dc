#pragma once
// Finds how far a known burst of noise lies into a recording: the lag of the highest
// normalised cross-correlation between the burst and every stretch of the recording as
// long as the burst. The score is the correlation coefficient of that stretch with the
// burst (0..1, polarity ignored, since some interfaces invert the input), so it says how
// clearly the burst came back whatever the loudness. A stretch too quiet to be anything
// but digital silence scores 0. Immutable once made, so it may run on any thread.

#include <complex>
#include <cstddef>
#include <vector>

namespace loopMixer {

class RoundTripEstimator {
 public:
  struct Peak {
    int lag = 0;       // frames into the recording
    double score = 0;  // 0..1
  };

  // Quieter than this (RMS, -80 dBFS) counts as silence.
  static constexpr double kSilenceRms = 1e-4;

  // The burst, and the largest lag searched (frames, at least 0).
  RoundTripEstimator(std::vector<float> burst, int maxLag);

  // Searches lags 0..maxLag of a recording that starts where the burst was played; what
  // lies beyond its end reads as silence.
  Peak find(const float* recording, std::size_t frames) const;

  std::size_t burstFrames() const { return burst_.size(); }
  int maxLag() const { return maxLag_; }

 private:
  std::vector<float> burst_;
  int maxLag_ = 0;
  double burstNorm_ = 0;
  std::size_t size_ = 1;  // transform size, a power of two
  std::vector<std::complex<double>> twiddles_;
  // Conjugate spectrum of the zero-padded burst, shared by every find().
  std::vector<std::complex<double>> spectrum_;
};

}  // namespace loopMixer
