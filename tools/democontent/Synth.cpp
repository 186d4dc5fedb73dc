/*
 * Renders single notes and drum hits as mono sample vectors, computing each sample from its time
 * since the start of the note. Pitched voices size the buffer for the held time plus a release
 * tail, build a raw wave from oscillators, phase sums or a delay line, usually filter it, then
 * scale it by an envelope and the velocity. Oscillator and filter state lives inside one call, so
 * notes do not affect each other through it. The random generator behind noise() is the exception:
 * it is shared by the whole Synth, so the order of calls decides which noise a hit gets.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "AudioBuffer.h"

namespace democontent {

namespace {

constexpr double kRate = AudioBuffer::kSampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Truncates to whole frames, so 0.5 s gives 22050; a negative duration counts as zero and yields
// an empty buffer.
size_t framesFor(double seconds) {
  return static_cast<size_t>(std::max(0.0, seconds) * kRate);
}

// Band-limited step correction for the saw and square oscillators (two-sample polynomial).
double polyBlep(double t, double dt) {
  // Just after the wrap the correction runs from -1 up to 0, and just before it from 0 up to 1.
  // Subtracted from the saw, it makes both sides of the jump meet at 0 instead of leaping from 1
  // to -1.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

struct Oscillator {
  double phase = 0.0;
  // Advances by one sample and returns the phase before the step, with dt the step size.
  double step(double hz, double& dt) {
    // The cap below half a cycle lets one subtraction wrap the phase, and keeps the two correction
    // zones of polyBlep from overlapping.
    dt = std::min(0.49, hz / kRate);
    const double p = phase;
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    return p;
  }
  double saw(double hz) {
    double dt = 0.0;
    const double p = step(hz, dt);
    return 2.0 * p - 1.0 - polyBlep(p, dt);
  }
  double square(double hz) {
    double dt = 0.0;
    const double p = step(hz, dt);
    double v = p < 0.5 ? 1.0 : -1.0;
    // The rising edge sits at phase 0 and the falling edge at 0.5. Shifting the phase by half a
    // cycle lets the same correction serve the falling edge with its sign reversed.
    v += polyBlep(p, dt);
    v -= polyBlep(std::fmod(p + 0.5, 1.0), dt);
    return v;
  }
  double sine(double hz) {
    double dt = 0.0;
    return std::sin(kTwoPi * step(hz, dt));
  }
};

// Trapezoidal state-variable filter; the coefficients are refreshed every few samples only.
struct Filter {
  // ic1 and ic2 are the integrator memories carried from sample to sample. Retuning leaves them
  // alone, so the cutoff can move during a note without resetting the signal.
  double ic1 = 0.0, ic2 = 0.0;
  double a1 = 0.0, a2 = 0.0, a3 = 0.0, k = 1.0;
  double low = 0.0, band = 0.0, high = 0.0;
  int countdown = 0;
  // Has to run before process(): with the coefficients still zero, low and band stay silent and
  // high passes the input unchanged. The clamp keeps the tangent away from half the sample rate,
  // where it grows without bound.
  void tune(double hz, double q) {
    const double g = std::tan(std::numbers::pi * std::clamp(hz, 20.0, kRate * 0.45) / kRate);
    k = 1.0 / q;
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  void maybeTune(double hz, double q) {
    // The countdown starts at zero, so the first call tunes at once; the next 16 calls skip the
    // costly tangent and the one after tunes again.
    if (countdown-- <= 0) {
      tune(hz, q);
      countdown = 16;
    }
  }
  // One step yields all three outputs, and the caller reads the one it wants. v1 and v2 must be
  // computed from the old memories before those are updated.
  void process(double x) {
    const double v3 = x - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0 * v1 - ic1;
    ic2 = 2.0 * v2 - ic2;
    low = v2;
    band = v1;
    high = x - k * v1 - v2;
  }
};

// Attack, decay to a sustain level, then a linear release from wherever the note was let go.
double adsr(double t, double held, double a, double d, double s, double r) {
  auto level = [&](double u) {
    if (u < a) return u / a;
    if (u < a + d) return 1.0 - (1.0 - s) * (u - a) / d;
    return s;
  };
  if (t <= held) return level(t);
  // Scaling the level at let-go avoids a jump when a note ends during its attack. With a = 0.25,
  // held = 0.1 and r = 0.6 the release starts at 0.4 and has reached 0.2 by t = 0.4.
  return level(held) * std::max(0.0, 1.0 - (t - held) / r);
}

}  // namespace

Synth::Synth(uint32_t seed) : rng_(seed) {}

// Each draw advances the shared generator, so adding or removing one changes the noise of whatever
// is rendered later. Nothing locks it, so one Synth must not be used by two threads at once.
float Synth::noise() {
  return uniform_(rng_);
}

std::vector<float> Synth::kick(float velocity) {
  std::vector<float> out(framesFor(0.5));
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    const double hz = 47.0 + 115.0 * std::exp(-t * 32.0);
    // The pitch falls from 162 Hz towards 47 Hz, so the phase is summed step by step; multiplying
    // the current frequency by t would give a wrong sweep.
    phase += kTwoPi * hz / kRate;
    double s = std::sin(phase) * std::exp(-t * 6.5);
    if (t < 0.004) s += noise() * 0.35 * (1.0 - t / 0.004);
    // Velocity is applied after the tanh, so it changes the loudness but not the amount of
    // saturation.
    out[i] = static_cast<float>(std::tanh(1.5 * s) * velocity);
  }
  return out;
}

std::vector<float> Synth::snare(float velocity) {
  std::vector<float> out(framesFor(0.3));
  Filter hp;
  hp.tune(900.0, 0.7);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    // Both tones die away faster than the noise (rates 25 and 35 against 15), which leaves mostly
    // noise in the tail.
    const double tone = 0.45 * std::sin(kTwoPi * 185.0 * t) * std::exp(-t * 25.0) +
                        0.25 * std::sin(kTwoPi * 330.0 * t) * std::exp(-t * 35.0);
    hp.process(noise());
    out[i] = static_cast<float>((tone + 0.75 * hp.high * std::exp(-t * 15.0)) * velocity);
  }
  return out;
}

std::vector<float> Synth::clap(float velocity) {
  std::vector<float> out(framesFor(0.35));
  Filter bp;
  bp.tune(1150.0, 1.4);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    double env = 0.0;
    // Three short bursts 11 ms apart imitate several hands. Taking the maximum instead of the sum
    // keeps the peak at 1; the first burst is down to about 0.12 when the second starts.
    for (double start : {0.0, 0.011, 0.022}) {
      if (t >= start) env = std::max(env, std::exp(-(t - start) * 190.0));
    }
    // The slower tail takes over at 0.8, when the third burst has dropped to about 0.18.
    if (t >= 0.031) env = std::max(env, 0.8 * std::exp(-(t - 0.031) * 20.0));
    bp.process(noise());
    out[i] = static_cast<float>(bp.band * env * 2.2 * velocity);
  }
  return out;
}

// The length and decay are paired by the callers so that the hit has nearly faded when the buffer
// ends: 0.08 s at rate 60 leaves about 0.008 of the envelope, 0.45 s at rate 9 about 0.017.
std::vector<float> Synth::hat(float velocity, double seconds, double decay) {
  static constexpr double kMetal[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  std::vector<float> out(framesFor(seconds));
  Oscillator osc[6];
  Filter hp1, hp2;
  hp1.tune(7000.0, 0.7);
  hp2.tune(7000.0, 0.7);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    double metal = 0.0;
    // The scaled squares have unrelated pitches from about 349 to 1360 Hz, all below the 7000 Hz
    // cutoff, so mainly their upper harmonics get through and no clear note is heard.
    for (int k = 0; k < 6; ++k) metal += osc[k].square(kMetal[k] * 1.7);
    hp1.process(0.08 * metal + 0.6 * noise());
    hp2.process(hp1.high);
    out[i] = static_cast<float>(hp2.high * std::exp(-t * decay) * velocity);
  }
  return out;
}

std::vector<float> Synth::closedHat(float velocity) {
  return hat(velocity, 0.08, 60.0);
}

std::vector<float> Synth::openHat(float velocity) {
  return hat(velocity, 0.45, 9.0);
}

std::vector<float> Synth::shaker(float velocity) {
  std::vector<float> out(framesFor(0.1));
  Filter bp;
  bp.tune(6500.0, 1.0);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    // The rise ends at 1 exactly where the decay begins at 1, so the two pieces join without a
    // step.
    const double env = t < 0.008 ? t / 0.008 : std::exp(-(t - 0.008) * 45.0);
    bp.process(noise());
    out[i] = static_cast<float>(bp.band * env * 1.2 * velocity);
  }
  return out;
}

std::vector<float> Synth::tom(double hz, float velocity) {
  std::vector<float> out(framesFor(0.45));
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    // Starts at 1.6 times the nominal pitch and settles towards it; after 40 ms the factor is
    // about 1.22.
    phase += kTwoPi * hz * (1.0 + 0.6 * std::exp(-t * 25.0)) / kRate;
    double s = std::sin(phase) * std::exp(-t * 8.0);
    if (t < 0.003) s += noise() * 0.2;
    out[i] = static_cast<float>(s * velocity);
  }
  return out;
}

std::vector<float> Synth::bass(double hz, double seconds, float velocity) {
  const double release = 0.07;
  std::vector<float> out(framesFor(seconds + release));
  Oscillator saw, sub;
  Filter lp;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    const double x = 0.5 * saw.saw(hz) + 0.7 * sub.sine(hz);
    // Harder notes open the filter further. At 55 Hz and velocity 1 the cutoff starts at 1890 Hz
    // and sinks towards 290 Hz.
    lp.maybeTune(180.0 + hz * 2.0 + 1600.0 * velocity * std::exp(-t * 9.0), 1.1);
    lp.process(x);
    const double env = adsr(t, seconds, 0.004, 0.25, 0.75, release);
    out[i] = static_cast<float>(std::tanh(1.3 * lp.low) * env * velocity);
  }
  return out;
}

std::vector<float> Synth::electricPiano(double hz, double seconds, float velocity) {
  const double release = 0.2;
  std::vector<float> out(framesFor(seconds + release));
  const double decayRate = 0.9 + hz / 1400.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    // The shrinking modulation depth turns a bright strike into a nearly plain sine: at velocity 1
    // it goes from 2.55 towards 0.15. The modulator shares the carrier's frequency, so the added
    // partials fall on harmonics.
    const double index = (1.0 + 1.4 * velocity) * std::exp(-t * 2.8) + 0.15;
    const double body = std::sin(kTwoPi * hz * t + index * std::sin(kTwoPi * hz * t));
    // By 0.25 s this partial has decayed to under a thousandth, so dropping it there leaves no
    // noticeable step.
    const double tine =
        t < 0.25 ? 0.12 * velocity * std::sin(kTwoPi * hz * 13.9 * t) * std::exp(-t * 30.0) : 0.0;
    double env = t < 0.002 ? t / 0.002 : std::exp(-t * decayRate);
    if (t > seconds) {
      // The release fades from the level the decay had reached at the end of the held time.
      env = std::exp(-seconds * decayRate) * std::max(0.0, 1.0 - (t - seconds) / release);
    }
    out[i] = static_cast<float>((body + tine) * env * velocity);
  }
  return out;
}

std::vector<float> Synth::pad(double hz, double seconds, float velocity) {
  const double release = 0.6;
  std::vector<float> out(framesFor(seconds + release));
  Oscillator osc[3];
  static constexpr double kDetune[] = {0.994, 1.0, 1.006};
  Filter lp;
  lp.tune(900.0 + hz * 1.5, 0.8);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    const double wobble = 1.0 + 0.0015 * std::sin(kTwoPi * 4.2 * t);
    double x = 0.0;
    // The wobble multiplies all three saws alike, so their detuning ratios hold while the pitch
    // drifts; at 440 Hz they sit near 437.4, 440 and 442.6.
    for (int k = 0; k < 3; ++k) x += osc[k].saw(hz * kDetune[k] * wobble);
    lp.process(x / 3.0);
    out[i] = static_cast<float>(lp.low * adsr(t, seconds, 0.25, 0.3, 0.8, release) * velocity);
  }
  return out;
}

std::vector<float> Synth::lead(double hz, double seconds, float velocity) {
  const double release = 0.08;
  std::vector<float> out(framesFor(seconds + release));
  Oscillator sq, sw;
  Filter lp;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    // Vibrato waits 0.15 s and reaches its full 0.35 percent at 0.45 s, so short notes stay
    // straight.
    const double depth = t < 0.15 ? 0.0 : std::min(1.0, (t - 0.15) / 0.3) * 0.0035;
    const double f = hz * (1.0 + depth * std::sin(kTwoPi * 5.5 * t));
    lp.maybeTune(2200.0 + 1800.0 * std::exp(-t * 6.0), 0.9);
    lp.process(0.5 * sq.square(f) + 0.4 * sw.saw(f));
    out[i] = static_cast<float>(lp.low * adsr(t, seconds, 0.008, 0.1, 0.8, release) * velocity);
  }
  return out;
}

std::vector<float> Synth::fiddle(double hz, double seconds, float velocity) {
  const double release = 0.1;
  std::vector<float> out(framesFor(seconds + release));
  Oscillator sw;
  Filter lp, body;
  lp.tune(3800.0, 0.7);
  // This resonance stays at 2600 Hz whatever the note, as an instrument's body would, so the tone
  // colour shifts with pitch.
  body.tune(2600.0, 2.0);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    const double depth = t < 0.08 ? 0.0 : std::min(1.0, (t - 0.08) / 0.2) * 0.005;
    const double f = hz * (1.0 + depth * std::sin(kTwoPi * 6.0 * t));
    lp.process(sw.saw(f) + 0.03 * noise());
    body.process(lp.low);
    const double x = 0.7 * lp.low + 0.6 * body.band;
    out[i] = static_cast<float>(x * adsr(t, seconds, 0.025, 0.08, 0.85, release) * velocity);
  }
  return out;
}

std::vector<float> Synth::flute(double hz, double seconds, float velocity) {
  const double release = 0.12;
  std::vector<float> out(framesFor(seconds + release));
  Filter breath;
  breath.tune(hz * 2.0, 2.5);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    const double depth = t < 0.2 ? 0.0 : std::min(1.0, (t - 0.2) / 0.3) * 0.003;
    phase += kTwoPi * hz * (1.0 + depth * std::sin(kTwoPi * 5.0 * t)) / kRate;
    breath.process(noise());
    // The overtones are multiples of one summed phase, which keeps them locked to the fundamental
    // through the vibrato.
    const double x = std::sin(phase) + 0.25 * std::sin(2.0 * phase) + 0.08 * std::sin(3.0 * phase) +
                     0.12 * breath.band;
    out[i] = static_cast<float>(x * adsr(t, seconds, 0.05, 0.1, 0.85, release) * velocity);
  }
  return out;
}

std::vector<float> Synth::pluck(double hz, double seconds, float velocity) {
  // Karplus-Strong string: a burst of filtered noise circulating in a tuned delay line.
  const double ring = std::min(seconds, 2.5);
  const double release = 0.08;
  std::vector<float> out(framesFor(ring + release));
  const double delay = kRate / hz - 0.5;  // the two-point average adds half a sample
  const size_t burst = static_cast<size_t>(delay) + 1;
  // The gain applies once per trip round the loop, about hz times a second, and is chosen to reach
  // a thousandth after the decay time. At 300 Hz that is 3 s or 900 trips, giving about 0.992.
  const double sustainGain = std::pow(0.001, 1.0 / (std::clamp(4.0 - hz / 300.0, 1.2, 4.0) * hz));
  const double releaseGain = std::pow(0.001, 1.0 / (release * hz));
  double smooth = 0.0;
  // Reads between samples because the delay is rarely whole. Positions before the start are
  // silent, and the delay must exceed one sample so that out[j + 1] has already been written.
  auto at = [&](double pos) {
    if (pos < 0.0) return 0.0;
    const size_t j = static_cast<size_t>(pos);
    const double fr = pos - static_cast<double>(j);
    return out[j] * (1.0 - fr) + out[j + 1] * fr;
  };
  double dcIn = 0.0, dcOut = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    double x = 0.0;
    if (i < burst) {
      // A harder pluck smooths the noise less and therefore sounds brighter.
      smooth += (noise() - smooth) * (0.35 + 0.5 * velocity);
      x = smooth * velocity;
    }
    const double src = static_cast<double>(i) - delay;
    // Averaging two neighbouring points damps high partials more on each trip, so the string grows
    // duller as it rings.
    const double fb = 0.5 * (at(src) + at(src - 1.0));
    const double gain = t < ring ? sustainGain : releaseGain;
    out[i] = static_cast<float>(x + fb * gain);
  }
  // Remove the offset the noise burst may leave behind.
  for (float& s : out) {
    // Runs only after the loop above is finished, because that loop reads out as its delay line.
    // dcIn must take the raw sample before s is overwritten.
    const double y = s - dcIn + 0.995 * dcOut;
    dcIn = s;
    dcOut = y;
    s = static_cast<float>(y);
  }
  return out;
}

std::vector<float> Synth::organ(double hz, double seconds, float velocity) {
  static constexpr double kRatio[] = {0.5, 1.0, 2.0, 3.0, 4.0, 6.0, 8.0};
  static constexpr double kLevel[] = {0.45, 1.0, 0.75, 0.45, 0.3, 0.18, 0.12};
  const double release = 0.06;
  std::vector<float> out(framesFor(seconds + release));
  // Each drawbar is a rotating unit vector: one complex multiply a sample instead of a sine.
  double re[7], im[7], stepRe[7], stepIm[7];
  for (int k = 0; k < 7; ++k) {
    re[k] = 1.0;
    im[k] = 0.0;
    stepRe[k] = std::cos(kTwoPi * hz * kRatio[k] / kRate);
    stepIm[k] = std::sin(kTwoPi * hz * kRatio[k] / kRate);
  }
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i / kRate;
    double x = 0.0;
    for (int k = 0; k < 7; ++k) {
      // Partials at 16 kHz or above are left out: at 2100 Hz the ratio 8.0 would give 16800 Hz.
      if (hz * kRatio[k] < 16000.0) x += kLevel[k] * im[k];
      // The new real part waits in r because the next line still needs the old one.
      const double r = re[k] * stepRe[k] - im[k] * stepIm[k];
      im[k] = im[k] * stepRe[k] + re[k] * stepIm[k];
      re[k] = r;
      if ((i & 1023) == 0) {  // keep the length at one despite rounding
        const double n = std::sqrt(re[k] * re[k] + im[k] * im[k]);
        re[k] /= n;
        im[k] /= n;
      }
    }
    // The levels add up to 3.25, so 0.3 holds the sum to 0.975 before the 8 percent tremolo.
    x *= 0.3 * (1.0 + 0.08 * std::sin(kTwoPi * 6.3 * t));
    if (t < 0.003) x += noise() * 0.05;
    out[i] = static_cast<float>(x * adsr(t, seconds, 0.006, 0.01, 1.0, release) * velocity);
  }
  return out;
}

}  // namespace democontent
