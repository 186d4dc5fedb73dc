#pragma once
// The Computer Room's sound, apart from any screen: a sine voice with a second sine for
// modulation, stepping through a sequence of note offsets at a tempo. It holds only the
// synthesis state (phases, step position, fade), and is told the settings with every
// block, so the live room and the loop export make the same samples from the same code.
//
// Both phases are kept within one turn and never reset by Play or Stop, so a new Play
// carries on from where the sound stopped. Play fades the sound in and Stop fades it out
// over kFadeFrames; the fade out ends the sound with a silent frame.

#include <array>
#include <string>

namespace synth {

class ToneGenerator {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kSteps = 32;
  // 5 ms.
  static constexpr int kFadeFrames = 221;
  // Scale of the main oscillator; the modulation's is a fifth of it.
  static constexpr double kAmplitude = 10;
  static constexpr double kDepthRange = kAmplitude / 5;
  // How many scale steps the rate knob can raise the modulation oscillator.
  static constexpr double kModulationSensitivity = 2;

  // Everything a block is made from: the knob levels, the four stepper values and the
  // sequence (note offsets of all steps, and how many of them loop).
  struct Settings {
    double volume = 0.1, pitch = 0.5, rate = 0, depth = 0;
    double tempo = 120, octave = 0, semitone = 0, steps = 12;
    std::array<int, kSteps> notes = filled(36);
    int activeSteps = 4;

    // The offset of a step, the index reduced to the active steps.
    int noteOf(int step) const;
    // N: the steps value as a whole number of at least 1.
    int stepsPerOctave() const;
    static std::array<int, kSteps> filled(int offset);
  };

  // The formula: p is the fine tuning in scale steps (−1..1), N the steps per octave, s the
  // semitone shift in scale steps, o the octave shift and n the note offset.
  static double noteFrequency(double p, int N, double s, double o, int n);
  // The pitch knob's level as p: (level − 0.5) × 200 rounded half up, over 100.
  static double pitchSteps(double level);
  // One step is an eighth note: 60 / 2 / tempo × 44 100 samples, cut to whole. 0 for a
  // tempo that is not positive.
  static int stepLengthFor(double tempo);

  // A new step length from the tempo, at once (a step already longer ends with the next
  // frame). A tempo that is not positive leaves it as it was.
  void setTempo(double tempo);
  // Restarts the sequence at step 0 and fades in: from silence when the sound had ended,
  // otherwise from wherever a fade out had got to.
  void play(const Settings& s);
  // Fades out; the sound ends when the fade reaches silence.
  void stop();

  // Writes up to `frames` mono samples; fewer only when a fade out ended the sound.
  int render(const Settings& s, float* out, int frames);

  bool ended() const { return ended_; }
  bool stopping() const { return stopping_; }
  int stepLength() const { return stepLength_; }
  int currentStep() const { return currentStep_; }
  // Frames of one pass through the active steps.
  long long loopFrames(const Settings& s) const {
    return static_cast<long long>(s.activeSteps) * stepLength_;
  }

 private:
  double degrees_ = 0;
  double modulationDegrees_ = 0;
  int stepLength_ = 0;
  int stepPosition_ = 0;
  int currentStep_ = 0;
  int currentNoteOffset_ = 0;
  // The fade's level in frames of kFadeFrames, and its direction (+1 in, −1 out).
  int fade_ = 0;
  int fadeStep_ = 0;
  bool stopping_ = false;
  bool ended_ = true;
};

}  // namespace synth
