#pragma once

#include <cstdint>
#include <vector>

namespace democontent {

// Stereo float buffer at 44 100 Hz. A looping buffer wraps everything written past its end back to
// its start, so a note ringing over the loop point is heard at the top of the next pass and the
// file repeats without a seam.
class AudioBuffer {
 public:
  static constexpr int kSampleRate = 44100;

  AudioBuffer(int64_t frames, bool looping);

  int64_t frames() const { return static_cast<int64_t>(left_.size()); }
  bool looping() const { return looping_; }
  const std::vector<float>& left() const { return left_; }
  const std::vector<float>& right() const { return right_; }

  // Adds a mono signal at a frame position with a gain and an equal-power pan (-1 left, 1 right).
  // Samples outside a non-looping buffer are dropped.
  void addMono(int64_t start, const std::vector<float>& mono, float gain, float pan);
  // Adds another buffer of the same length, scaled.
  void mix(const AudioBuffer& other, float gain);
  void scale(float factor);
  float peak() const;
  // Scales the buffer so that its highest absolute sample is `target` (a silent buffer stays so).
  void normalize(float target);

 private:
  bool looping_;
  std::vector<float> left_;
  std::vector<float> right_;
};

}  // namespace democontent
