#pragma once
// Shared bits of the Computer Room tests: a stage with the synthesizer on it at scale 1
// (so its units are stage pixels), ways to work its controls as a person would, and a few
// measurements of the sound it makes.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "platform/controls/NumericStepper.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Files.h"
#include "platform/testing/Driver.h"
#include "synth/Synthesizer.h"
#include "platform/core/Ref.h"

namespace synth_test {

constexpr double kRate = 44100;
// Play fades in over the first frames: pitch is measured after them.
constexpr std::size_t kFaded = synth::Synthesizer::kFadeFrames;
constexpr unsigned kKeyA = 65, kKeyEnter = 13;

// The frequency of grid offset n (36 = C of octave 3) with fine tuning p, N steps per
// octave, s scale steps and o octaves up.
inline double formulaHz(int n, int N = 12, double s = 0, double o = 0, double p = 0) {
  return 440 * std::pow(2.0, p / N) * std::pow(2.0, -9.0 / 12) * std::pow(2.0, (s + n + o * N) / N);
}

// Phase advance per sample of a sine at hz, in radians.
inline double phaseStep(double hz) {
  return 2 * std::numbers::pi * hz / kRate;
}

// Frequency of the sine in x[begin, end): the least-squares fit of x[k−1] + x[k+1] =
// 2 cos(w) x[k], which a pure sine obeys exactly.
inline double estimateHz(const std::vector<double>& x, std::size_t begin, std::size_t end) {
  double num = 0, den = 0;
  for (std::size_t k = begin + 1; k + 1 < end; ++k) {
    num += x[k] * (x[k - 1] + x[k + 1]);
    den += 2 * x[k] * x[k];
  }
  return std::acos(num / den) * kRate / (2 * std::numbers::pi);
}

// Amplitude of the component at hz in x[begin, end) (one bin of a DFT, Hann-windowed so
// that a nearby second tone does not leak in).
inline double toneLevel(const std::vector<double>& x, double hz, std::size_t begin = 0,
                        std::size_t end = 0) {
  if (end == 0) end = x.size();
  const double w = phaseStep(hz);
  const double n = static_cast<double>(end - begin);
  double re = 0, im = 0, sum = 0;
  for (std::size_t k = begin; k < end; ++k) {
    const double t = static_cast<double>(k - begin);
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * t / n);
    re += x[k] * hann * std::cos(w * t);
    im -= x[k] * hann * std::sin(w * t);
    sum += hann;
  }
  return 2 * std::hypot(re, im) / sum;
}

inline double peak(const std::vector<double>& x, std::size_t begin = 0, std::size_t end = 0) {
  if (end == 0) end = x.size();
  double m = 0;
  for (std::size_t k = begin; k < end; ++k) m = std::max(m, std::abs(x[k]));
  return m;
}

// The sample that follows a and b (two samples of a sine whose phase grew by dPrev from a
// to b) when the phase then grows by dNext.
inline double nextSine(double a, double b, double dPrev, double dNext) {
  const double cosPart =
      (b * std::cos(dPrev) - a) / std::sin(dPrev);  // amplitude × cos(phase at b)
  return b * std::cos(dNext) + cosPart * std::sin(dNext);
}

// A data folder (the store) and a cache folder of its own, gone with it.
struct Folders {
  Folders() {
    platform::Log::setQuiet(true);
    char tmpl[] = "/tmp/kv-room-XXXXXX";
    root = mkdtemp(tmpl);
    platform::Files::setDataDir(root + "/data");
    platform::Files::setCacheDir(root + "/cache");
  }
  ~Folders() {
    platform::KeyValueStore::closeShared();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string cache() const { return root + "/cache"; }
  std::string root;
};

class Room {
 public:
  Room() : d(1280, 800) { open(); }
  ~Room() {
    if (synth) synth->destroy();
  }
  // Home and back: a new room in place of the old one.
  void reopen() {
    synth->destroy();
    open();
  }
  void open() {
    synth = platform::make<synth::Synthesizer>();
    d.stage().addChild(synth);
    d.advance(0);
  }

  void play() { d.click(*synth->btnPlay()); }
  void stop() { d.click(*synth->btnStop()); }
  void pressCell(int step, int note) { d.click(*synth->sequencer()->cell(step, note)); }
  // Selects the stepper's text, types the value and presses Enter.
  void type(platform::NumericStepper& st, const std::string& text) {
    d.click(st.textField());
    d.key(kKeyA, false, true);
    d.type(text);
    d.key(kKeyEnter);
  }
  // The next frames of the mixed output, left channel (the right one must match it).
  std::vector<double> pull(int frames) {
    std::vector<float> v = d.pullAudio(frames);
    std::vector<double> left(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      left[i] = v[2 * i];
      if (v[2 * i] != v[2 * i + 1]) {
        ADD_FAILURE() << "left and right differ at frame " << i;
        break;
      }
    }
    return left;
  }

  Folders folders;
  platform::testing::Driver d;
  platform::Ref<synth::Synthesizer> synth;
};

}  // namespace synth_test
