#pragma once
// The Computer Room: a monophonic sine synthesizer driven by the step grid. While it plays
// it writes its own samples, 2048 frames per request of its generated sound, and at every
// step takes the next note from the grid. Notes sit on an equal-tempered scale of N steps
// per octave (any whole N), and the screen shows the frequency formula in use.
//
// The screen (layout and art, the four knobs, the four steppers, Play and Stop, the formula
// text, the grid's Clear and the loop export) is the symbol "ComputerRoom"; the grid is
// added over it at (0, 260); "ComputerRoomPortrait" is the same screen with its modules
// stacked, for tall areas. The sound itself is a ToneGenerator, told the controls' settings
// with every block; the export renders the same way from a fresh start.
//
// The grid, the loop point, the knobs and the steppers are kept in the store whenever the
// user changes one, and come back when the room is opened again.
//
// The hub gives the room an area (fitInto): the room scales its art to fill it, but never
// below the scale at which its smallest legend is still readable; what is then too large
// for the area is shown through a scrolling viewport.

#include <cstdint>
#include <string>
#include <vector>

#include "objects/KVClip.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/controls/NumericStepper.h"
#include "platform/controls/ScrollPane.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"
#include "platform/controls/ProgressBar.h"
#include "platform/text/TextField.h"
#include "synth/Knob.h"
#include "synth/LoopExport.h"
#include "synth/MatrixSequencer.h"
#include "synth/PanelButton.h"
#include "synth/ToneGenerator.h"
#include "platform/core/Ref.h"

namespace synth {

class Synthesizer : public KVClip {
 public:
  static constexpr const char* kScreenSymbol = "ComputerRoom";
  // The same screen with its modules stacked, for areas too narrow for the wide one.
  static constexpr const char* kTallScreenSymbol = "ComputerRoomPortrait";
  static constexpr int kSampleRate = ToneGenerator::kSampleRate;
  static constexpr int kBlockFrames = 2048;
  // Play fades the sound in and Stop fades it out over this many frames (5 ms), so
  // neither press clicks.
  static constexpr int kFadeFrames = ToneGenerator::kFadeFrames;
  static constexpr double kSequencerX = 0, kSequencerY = 260;
  // The smallest legend drawn in the screen's art (note names, step numbers, knob scales),
  // in the art's units.
  static constexpr double kSmallestLegend = 7.5;
  // Start levels of the knobs.
  static constexpr double kStartVolume = 0.1, kStartPitch = 0.5, kStartRate = 0, kStartDepth = 0;
  // Shown in txtFormula until the first block replaces it.
  static constexpr const char* kFormulaHint =
      "Place notes on the grid and press Play: the formula in use shows here.";
  // The export's status line.
  static constexpr const char* kExporting = "Exporting\u2026";
  static constexpr const char* kSavedTo = "Saved to ";
  static constexpr const char* kExportFailed = "Export failed: ";

  // The area the room will be fitted into, when known, chooses between the wide screen and
  // the tall one: whichever shows larger there.
  explicit Synthesizer(double areaWidth = 0, double areaHeight = 0);
  ~Synthesizer() override;

  void doPlayClick();
  void doStopClick();
  // One step is an eighth note at the tempo: 60 / 2 / tempo × 44 100 samples, cut to whole.
  void setStepLength();
  // Writes one block of 2048 frames in answer to the sound's sample request.
  void sineWavGenerator(platform::SampleDataEvent& e);
  // Every step of the grid back to its start note; the loop point stays.
  void doClearClick();
  // Writes the loop, played as often as the times stepper says, to a WAV and an MP3 file
  // in the cache folder. Nothing while an export runs.
  void doExportClick();
  bool isExporting() const { return export_ && export_->isRunning(); }

  // The controls as the sound reads them.
  ToneGenerator::Settings settings() const;

  // Stops the sound, lets go of the stream, destroys the grid and the screen's controls
  // and leaves the parent.
  void destroy() override;

  // Lays the room out for an area of w × h of its parent's units: the art as large as fits,
  // or at minimumScale() in a viewport of at most w × h that scrolls (bars and wheel; the
  // wheel with Shift sideways) when even that is too large. The room's own origin stays
  // where its parent puts it; its width and height are what it then covers.
  void fitInto(double w, double h);
  // The least scale of the art: its smallest legend at the readable text size.
  static double minimumScale();
  // The scale the art is drawn at within the room.
  double artScale() const;
  // The viewport while the art does not fit its area, else null.
  platform::ScrollPane* viewport() const { return scrolling_ ? pane_.get() : nullptr; }
  // Holds the art, the grid and any stand-in controls, at artScale().
  platform::Container* art() const { return content_.get(); }

  // Sounding and not fading out after a Stop.
  bool isPlaying() const { return channel_ && channel_->isPlaying() && !tone_.stopping(); }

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
  platform::DisplayObject* btnClear() const { return btnClear_.get(); }
  platform::DisplayObject* btnExport() const { return btnExport_.get(); }
  platform::NumericStepper* stepperTimes() const { return stepperTimes_.get(); }
  platform::ProgressBar* exportProgress() const { return exportProgress_.get(); }
  platform::TextField* txtExport() const { return txtExport_.get(); }
  MatrixSequencer* sequencer() const { return sequencer_.get(); }
  platform::Symbol* screen() const { return screen_.get(); }
  platform::Sound* outputSound() const { return output_.get(); }

  int stepLength() const { return tone_.stepLength(); }
  int currentStep() const { return tone_.currentStep(); }
  // "(A x 2^(-9/12)) x 2^((s + (o x N)) / N)" with A = 440 × 2^(p / N) rounded half up.
  static std::string formulaText(double p, int N, double s, double o);
  // A number as plain decimals; whole numbers without a decimal point.
  static std::string numberText(double v);

 private:
  ToneGenerator tone_;
  std::vector<float> block_ = std::vector<float>(kBlockFrames);

  platform::Ref<platform::Container> content_;
  // Made the first time the art does not fit; the art is its source only while scrolling_.
  platform::Ref<platform::ScrollPane> pane_;
  bool scrolling_ = false;
  std::vector<platform::Subscription> shiftWheelSubs_;
  platform::Ref<platform::Symbol> screen_;
  platform::Ref<Knob> volume_, pitch_, rate_, depth_;
  platform::Ref<platform::NumericStepper> stepperTempo_, stepperOctave_, stepperSemitone_,
      stepperSteps_;
  platform::Ref<platform::DisplayObject> btnPlay_, btnStop_;
  platform::Ref<platform::TextField> txtFormula_;
  platform::Ref<platform::Container> btnClear_, btnExport_;
  platform::Ref<platform::NumericStepper> stepperTimes_;
  platform::Ref<platform::ProgressBar> exportProgress_;
  platform::Ref<platform::TextField> txtExport_;
  PanelButton clearButton_, exportButton_;
  platform::Ref<LoopExport> export_;
  std::vector<platform::Subscription> exportSubs_;
  platform::Ref<MatrixSequencer> sequencer_;
  platform::Ref<platform::Sound> output_;
  platform::Ref<platform::SoundChannel> channel_;
  platform::Subscription generatorSub_;
  std::vector<platform::Subscription> subs_;

  void findControls();
  // The stored values back onto the controls, each one that reads and fits its range.
  void restoreStored();
  void storeSequence();
  void storeKnob(const Knob& k);
  void storeStepper(const platform::NumericStepper& st);
  void endExport();
};

}  // namespace synth
