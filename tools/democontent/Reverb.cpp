/*
 * Feeds a mono sum of the input through two separate filter chains, one per output side, and
 * returns what they produce. The delay lines live only for one process() call, so no tail carries
 * over from one buffer to the next.
 */
#include "Reverb.h"

#include <cstddef>
#include <vector>

namespace democontent {

namespace {

// A feedback delay whose echoes lose treble each time round. With feedback 0.868 and damping 0.4,
// an impulse of 1 comes out after `length` frames, and 0.6 * 0.868 = 0.5208 goes back into the
// line. The length must not be 0.
struct Comb {
  std::vector<float> line;
  size_t pos = 0;
  float store = 0.0f;
  explicit Comb(size_t length) : line(length) {}
  float process(float x, float feedback, float damping) {
    const float out = line[pos];
    store = out * (1.0f - damping) + store * damping;
    line[pos] = x + store * feedback;
    if (++pos == line.size()) pos = 0;
    return out;
  }
};

struct AllPass {
  std::vector<float> line;
  size_t pos = 0;
  explicit AllPass(size_t length) : line(length) {}
  float process(float x) {
    const float delayed = line[pos];
    line[pos] = x + delayed * 0.5f;
    if (++pos == line.size()) pos = 0;
    return delayed - x;
  }
};

struct Channel {
  std::vector<Comb> combs;
  std::vector<AllPass> allPasses;
  // `spread` lengthens every line by the same number of frames, which makes the two sides differ.
  explicit Channel(size_t spread) {
    for (size_t n : {1116u, 1188u, 1277u, 1356u, 1422u, 1491u}) combs.emplace_back(n + spread);
    for (size_t n : {556u, 441u}) allPasses.emplace_back(n + spread);
  }
  float process(float x, float feedback, float damping) {
    float sum = 0.0f;
    for (Comb& c : combs) sum += c.process(x, feedback, damping);
    for (AllPass& a : allPasses) sum = a.process(sum);
    return sum;
  }
};

}  // namespace

// Room sizes from 0 to 1 give a feedback of 0.7 to 0.98. It has to stay below 1 for the tail to
// die out.
Reverb::Reverb(float roomSize, float damping)
    : feedback_(0.7f + 0.28f * roomSize), damping_(damping) {}

AudioBuffer Reverb::process(const AudioBuffer& in) const {
  AudioBuffer out(in.frames(), in.looping());
  Channel left(0), right(23);
  const int64_t n = in.frames();
  // A loop is run twice and the second pass kept: by then the tail of the end has reached the
  // start.
  const int passes = in.looping() ? 2 : 1;
  std::vector<float> wetL(static_cast<size_t>(n)), wetR(static_cast<size_t>(n));
  for (int pass = 0; pass < passes; ++pass) {
    // The second pass overwrites the wet samples but starts with the delay lines as the first left
    // them.
    for (int64_t i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(i);
      const float x = (in.left()[k] + in.right()[k]) * 0.05f;
      wetL[k] = left.process(x, feedback_, damping_);
      wetR[k] = right.process(x, feedback_, damping_);
    }
  }
  out.addMono(0, wetL, 0.5f, -1.0f);
  out.addMono(0, wetR, 0.5f, 1.0f);
  // addMono's pan law gives sqrt(2) on the hard side; undo it to keep unity gain per side.
  out.scale(0.70710678f);
  return out;
}

}  // namespace democontent
