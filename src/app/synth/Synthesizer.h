#pragma once
// The Computer Room: a monophonic sine synthesizer driven by the step grid. While it plays
// it writes its own samples, 2048 frames per request of its generated sound, and at every
// step takes the next note from the grid. Notes sit on an equal-tempered scale of N steps
// per octave (any whole N), and the screen shows the frequency formula in use.
//
// The screen (layout and art, the four knobs, the four steppers, Play and Stop and the
// formula text) is the symbol "ComputerRoom"; the grid is added over it at (0, 260).
// Both oscillators' phases only ever grow, across blocks and across Stop and Play, so a new
// Play carries on from where the sound stopped without a jump.

#include <cstdint>
#include <string>
#include <vector>

#include "objects/KVClip.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/controls/NumericStepper.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"
#include "platform/text/TextField.h"
#include "synth/Knob.h"
#include "synth/MatrixSequencer.h"
#include "platform/core/Ref.h"

namespace synth {

class Synthesizer : public KVClip {
 public:
  static constexpr const char* kScreenSymbol = "ComputerRoom";
  static constexpr int kSampleRate = 44100;
  static constexpr int kBlockFrames = 2048;
  // Play fades the sound in and Stop fades it out over this many frames (5 ms), so
  // neither press clicks.
  static constexpr int kFadeFrames = 221;
  static constexpr double kSequencerX = 0, kSequencerY = 260;
  // Start levels of the knobs.
  static constexpr double kStartVolume = 0.1, kStartPitch = 0.5, kStartRate = 0, kStartDepth = 0;
  // Shown in txtFormula until the first block replaces it.
  static constexpr const char* kFormulaHint =
      "Place notes on the grid and press Play: the formula in use shows here.";

  Synthesizer();
  ~Synthesizer() override;

  void doPlayClick();
  void doStopClick();
  // One step is an eighth note at the tempo: 60 / 2 / tempo × 44 100 samples, cut to whole.
  void setStepLength();
  // Writes one block of 2048 frames in answer to the sound's sample request.
  void sineWavGenerator(platform::SampleDataEvent& e);

  // Stops the sound, lets go of the stream, destroys the grid and the screen's controls
  // and leaves the parent.
  void destroy() override;

  // Sounding and not fading out after a Stop.
  bool isPlaying() const { return channel_ && channel_->isPlaying() && !stopping_; }

  // The controls of the screen.
  Knob* volume() const { return volume_.get(); }
  Knob* pitch() const { return pitch_.get(); }
  Knob* rate() const { return rate_.get(); }
  Knob* depth() const { return depth_.get(); }
  platform::NumericStepper* stepperTempo() const { return stepperTempo_.get(); }
  platform::NumericStepper* stepperOctave() const { return stepperOctave_.get(); }
  platform::NumericStepper* stepperSemitone() const { return stepperSemitone_.get(); }
  platform::NumericStepper* stepperSteps() const { return stepperSteps_.get(); }
  platform::DisplayObject* btnPlay() const { return btnPlay_.get(); }
  platform::DisplayObject* btnStop() const { return btnStop_.get(); }
  platform::TextField* txtFormula() const { return txtFormula_.get(); }
  MatrixSequencer* sequencer() const { return sequencer_.get(); }
  platform::Symbol* screen() const { return screen_.get(); }
  platform::Sound* outputSound() const { return output_.get(); }

  int stepLength() const { return stepLength_; }
  int currentStep() const { return currentStep_; }

  // The formula. p is the fine tuning in scale steps (−1..1), N the steps per octave, s the
  // semitone shift in scale steps, o the octave shift and n the grid's note offset.
  static double noteFrequency(double p, int N, double s, double o, int n);
  // The pitch knob's level as p: (level − 0.5) × 200 rounded half up, over 100.
  static double pitchSteps(double level);
  // "(A x 2^(-9/12)) x 2^((s + (o x N)) / N)" with A = 440 × 2^(p / N) rounded half up.
  static std::string formulaText(double p, int N, double s, double o);
  // A number as plain decimals; whole numbers without a decimal point.
  static std::string numberText(double v);

 private:
  // Synthesis state.
  double amplitude_ = 10;
  double depthRange_ = amplitude_ / 5;
  double modulationSensitivity_ = 2;
  double degrees_ = 0;
  double modulationDegrees_ = 0;
  int stepLength_ = 0;
  int stepPosition_ = 0;
  int currentStep_ = 0;
  int currentNoteOffset_ = 0;
  // The fade's level now, in frames of kFadeFrames, and its direction (+1 in, -1 out);
  // the stream ends when a fade out reaches silence.
  int fade_ = 0;
  int fadeStep_ = 0;
  bool stopping_ = false;
  bool streamEnded_ = true;

  platform::Ref<platform::Symbol> screen_;
  platform::Ref<Knob> volume_, pitch_, rate_, depth_;
  platform::Ref<platform::NumericStepper> stepperTempo_, stepperOctave_, stepperSemitone_,
      stepperSteps_;
  platform::Ref<platform::DisplayObject> btnPlay_, btnStop_;
  platform::Ref<platform::TextField> txtFormula_;
  platform::Ref<MatrixSequencer> sequencer_;
  platform::Ref<platform::Sound> output_;
  platform::Ref<platform::SoundChannel> channel_;
  platform::Subscription generatorSub_;
  std::vector<platform::Subscription> subs_;

  void findControls();
  int stepsPerOctave() const;
};

}  // namespace synth
