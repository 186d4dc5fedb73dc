#include "synth/ToneGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180;

// One sample's advance of a sine at hz, in degrees, reduced to [0, 360): the phases are
// kept within one turn, so a note's step stays exact however long it plays.
double phaseStepDegrees(double hz) {
  return std::fmod(360.0 * hz / ToneGenerator::kSampleRate, 360.0);
}
// A tone at or above half the sample rate cannot be carried: it would fold back as another
// pitch, so it is not played.
bool carried(double hz) {
  return hz > 0 && hz < ToneGenerator::kSampleRate / 2.0;
}
double advance(double degrees, double step) {
  degrees += step;
  return degrees >= 360 ? degrees - 360 : degrees;
}

}  // namespace

std::array<int, ToneGenerator::kSteps> ToneGenerator::Settings::filled(int offset) {
  std::array<int, kSteps> a;
  a.fill(offset);
  return a;
}

int ToneGenerator::Settings::noteOf(int step) const {
  const int count = std::clamp(activeSteps, 1, kSteps);
  if (step < 0) step = 0;
  return notes[static_cast<std::size_t>(step % count)];
}

int ToneGenerator::Settings::stepsPerOctave() const {
  // A scale needs at least one step per octave.
  if (!(steps >= 1)) return 1;
  if (steps > 1e6) return 1000000;
  return static_cast<int>(steps);
}

double ToneGenerator::pitchSteps(double level) {
  // Half up: 2.5 → 3, −2.5 → −2.
  return std::floor((level - 0.5) * 200 + 0.5) / 100;
}

double ToneGenerator::noteFrequency(double p, int N, double s, double o, int n) {
  // 440 × 2^(p / N) × 2^(−9 / 12) × 2^((s + n + o × N) / N), as one power of two. The
  // reference step stays a twelfth of an octave whatever N is.
  return 440.0 * std::exp2((p + s + n + o * N) / N - 9.0 / 12.0);
}

int ToneGenerator::stepLengthFor(double tempo) {
  if (!(tempo > 0)) return 0;
  return static_cast<int>(60.0 / 2.0 / tempo * kSampleRate);
}

void ToneGenerator::setTempo(double tempo) {
  // The stepper keeps the tempo positive; anything else leaves the length as it was.
  if (const int n = stepLengthFor(tempo); n > 0) stepLength_ = n;
}

void ToneGenerator::play(const Settings& s) {
  setTempo(s.tempo);
  stepPosition_ = 0;
  currentStep_ = 0;
  currentNoteOffset_ = s.noteOf(0);
  fadeStep_ = 1;
  stopping_ = false;
  // While a fade out is still sounding it turns round; once the sound has ended, it rises
  // from silence.
  if (ended_) {
    fade_ = 0;
    ended_ = false;
  }
}

void ToneGenerator::stop() {
  if (ended_) return;
  stopping_ = true;
  fadeStep_ = -1;
}

int ToneGenerator::render(const Settings& s, float* out, int frames) {
  if (ended_) return 0;
  const int N = s.stepsPerOctave();
  const double p = pitchSteps(s.pitch);
  const double modRatio = std::exp2(s.rate * kModulationSensitivity / N);
  const double mainScale = s.volume * kAmplitude;
  const double modScale = s.depth * kDepthRange * s.volume;

  // The frequency only changes with the step, so it is worked out again when a step
  // starts; each sample still uses the note of the step it belongs to.
  double fStep = 0, gStep = 0, fScale = 0, gScale = 0;
  auto note = [&] {
    const double f = noteFrequency(p, N, s.semitone, s.octave, currentNoteOffset_);
    const double g = f * modRatio;
    fStep = phaseStepDegrees(f);
    gStep = phaseStepDegrees(g);
    fScale = carried(f) ? mainScale : 0;
    gScale = carried(g) ? modScale : 0;
  };
  note();
  for (int i = 0; i < frames; ++i) {
    if (++stepPosition_ > stepLength_) {
      stepPosition_ = 1;
      ++currentStep_;
      currentNoteOffset_ = s.noteOf(currentStep_);
      note();
    }
    degrees_ = advance(degrees_, fStep);
    const double a = std::sin(degrees_ * kDegToRad) * fScale;
    modulationDegrees_ = advance(modulationDegrees_, gStep);
    const double b = std::sin(modulationDegrees_ * kDegToRad) * gScale;
    fade_ = std::clamp(fade_ + fadeStep_, 0, kFadeFrames);
    out[i] = static_cast<float>((a + b) / 2 * fade_ / kFadeFrames);
    if (stopping_ && fade_ <= 0) {
      ended_ = true;
      return i + 1;
    }
  }
  return frames;
}

}  // namespace synth
