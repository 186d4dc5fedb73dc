#pragma once
// Streaming sample-rate conversion of stereo float frames with a windowed-sinc kernel
// (low-passed below the lower of the two Nyquist frequencies). Used by the decoder for
// files that are not at 44 100 Hz; runs on the decoding thread.
//
// Output frame j sits at input time j × inRate / outRate, and a stream of n input frames
// gives exactly round(n × outRate / inRate) output frames, so lengths stay predictable.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class Resampler {
 public:
  Resampler(int inRate, int outRate);

  // Appends the output that the input so far allows to out (interleaved stereo).
  void process(const float* in, std::size_t frames, std::vector<float>& out);
  // Ends the stream and appends the remaining output.
  void finish(std::vector<float>& out);

  std::int64_t inputFrames() const { return inTotal_; }
  std::int64_t outputFrames() const { return outCount_; }

 private:
  static constexpr int kPhases = 512;
  int inRate_, outRate_;
  int radius_;                // taps each side of the centre, in input frames
  std::vector<float> table_;  // kPhases + 1 rows of 2 × radius_ taps
  std::vector<float> buf_;    // stereo input not yet consumed
  std::int64_t bufStart_;     // input index of buf_[0]
  std::int64_t inTotal_ = 0;
  std::int64_t outCount_ = 0;
  bool finished_ = false;
  void produce(std::vector<float>& out, std::int64_t limitFrames);
};

}  // namespace platform
