#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace democontent {

// Our own instruments: every call renders one note (or one drum hit) as a mono signal at 44 100 Hz.
// Pitched voices take the frequency, how long the note is held and a velocity 0..1; each adds its
// own release tail after the held time. The noise source is seeded, so the output is the same on
// every build.
class Synth {
 public:
  explicit Synth(uint32_t seed);

  std::vector<float> kick(float velocity);
  std::vector<float> snare(float velocity);
  std::vector<float> clap(float velocity);
  std::vector<float> closedHat(float velocity);
  std::vector<float> openHat(float velocity);
  std::vector<float> shaker(float velocity);
  std::vector<float> tom(double hz, float velocity);

  std::vector<float> bass(double hz, double seconds, float velocity);
  std::vector<float> electricPiano(double hz, double seconds, float velocity);
  std::vector<float> pad(double hz, double seconds, float velocity);
  std::vector<float> lead(double hz, double seconds, float velocity);
  std::vector<float> fiddle(double hz, double seconds, float velocity);
  std::vector<float> flute(double hz, double seconds, float velocity);
  std::vector<float> pluck(double hz, double seconds, float velocity);
  std::vector<float> organ(double hz, double seconds, float velocity);

 private:
  float noise();
  std::vector<float> hat(float velocity, double seconds, double decay);

  std::mt19937 rng_;
  std::uniform_real_distribution<float> uniform_{-1.0f, 1.0f};
};

}  // namespace democontent
