#include "synth/Synthesizer.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "objects/PlayButton.h"
#include "objects/StopButton.h"
#include "platform/core/Log.h"
#include "platform/display/InputEvents.h"
#include "platform/symbols/SymbolLibrary.h"
#include "synth/ScreenClasses.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace synth {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180;

// One sample's advance of a sine at hz, in degrees, reduced to [0, 360): the phases are
// kept within one turn, so a note's step stays exact however long it plays.
double phaseStepDegrees(double hz) {
  return std::fmod(360.0 * hz / Synthesizer::kSampleRate, 360.0);
}
// A tone at or above half the sample rate cannot be carried: it would fold back as another
// pitch, so it is not played.
bool carried(double hz) {
  return hz > 0 && hz < Synthesizer::kSampleRate / 2.0;
}
double advance(double degrees, double step) {
  degrees += step;
  return degrees >= 360 ? degrees - 360 : degrees;
}

// Half up: 2.5 → 3, −2.5 → −2.
double roundHalfUp(double v) {
  return std::floor(v + 0.5);
}

// The screen's object of that name as a T, or null.
template <class T>
Ref<T> part(Symbol* screen, const char* name) {
  if (!screen) return nullptr;
  return Ref<T>(dynamic_cast<T*>(screen->findByName(name)));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The formula

double Synthesizer::pitchSteps(double level) {
  return roundHalfUp((level - 0.5) * 200) / 100;
}

double Synthesizer::noteFrequency(double p, int N, double s, double o, int n) {
  // 440 × 2^(p / N) × 2^(−9 / 12) × 2^((s + n + o × N) / N), as one power of two. The
  // reference step stays a twelfth of an octave whatever N is.
  return 440.0 * std::exp2((p + s + n + o * N) / N - 9.0 / 12.0);
}

std::string Synthesizer::numberText(double v) {
  if (v == 0) return "0";  // also −0
  if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e15)
    return std::to_string(static_cast<long long>(v));
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) return std::to_string(v);
  return std::string(buf, r.ptr);
}

std::string Synthesizer::formulaText(double p, int N, double s, double o) {
  const double a = roundHalfUp(440.0 * std::exp2(p / N));
  const std::string n = numberText(N);
  return "(" + numberText(a) + " x 2^(-9/12)) x 2^((" + numberText(s) + " + (" + numberText(o) +
         " x " + n + ")) / " + n + ")";
}

// ---------------------------------------------------------------------------------------
// Life

Synthesizer::Synthesizer() {
  setName("computerRoom");
  ScreenClasses::install();
  screen_ = SymbolLibrary::instance().create(kScreenSymbol);
  if (screen_) {
    addChild(screen_);
  } else {
    Log::warn("Computer Room: no screen symbol " + std::string(kScreenSymbol));
  }
  findControls();

  volume_->setLevel(kStartVolume);
  pitch_->setLevel(kStartPitch);
  rate_->setLevel(kStartRate);
  depth_->setLevel(kStartDepth);

  output_ = make<Sound>();
  generatorSub_ = output_->on(SampleDataEvent::SAMPLE_DATA, [this](Event& e) {
    sineWavGenerator(static_cast<SampleDataEvent&>(e));
  });

  sequencer_ = make<MatrixSequencer>();
  sequencer_->setPosition(kSequencerX, kSequencerY);
  addChild(sequencer_);

  btnStop_->setVisible(false);
  subs_.push_back(btnStop_->on(MouseEvent::CLICK, [this](Event&) { doStopClick(); }));
  subs_.push_back(btnPlay_->on(MouseEvent::CLICK, [this](Event&) { doPlayClick(); }));
  subs_.push_back(stepperTempo_->on(NumericStepper::CHANGE, [this](Event&) { setStepLength(); }));
}

Synthesizer::~Synthesizer() {
  // Left without destroy(): the channel must not outlive the one who answers it.
  if (channel_) channel_->stop();
}

void Synthesizer::findControls() {
  Symbol* s = screen_.get();
  volume_ = part<Knob>(s, "volume");
  pitch_ = part<Knob>(s, "pitch");
  rate_ = part<Knob>(s, "rate");
  depth_ = part<Knob>(s, "depth");
  stepperTempo_ = part<NumericStepper>(s, "stepperTempo");
  stepperOctave_ = part<NumericStepper>(s, "stepperOctave");
  stepperSemitone_ = part<NumericStepper>(s, "stepperSemitone");
  stepperSteps_ = part<NumericStepper>(s, "stepperSteps");
  btnPlay_ = part<DisplayObject>(s, "btnPlay");
  btnStop_ = part<DisplayObject>(s, "btnStop");
  txtFormula_ = part<TextField>(s, "txtFormula");

  // Damaged or missing art must not take the instrument down: whatever is missing is made
  // here with plain defaults, in a row above the grid.
  double x = 10;
  auto place = [this, &x](const char* name, Ref<DisplayObject> o, double w) {
    Log::warn(std::string("Computer Room: the screen has no ") + name + "; using a default");
    o->setName(name);
    o->setPosition(x, 10);
    x += w + 10;
    addChild(o);
  };
  auto knob = [&](Ref<Knob>& k, const char* name) {
    if (k) return;
    k = make<Knob>();
    place(name, k, 60);
  };
  auto stepper = [&](Ref<NumericStepper>& st, const char* name, double lo, double hi, double v) {
    if (st) return;
    st = make<NumericStepper>();
    st->setMaximum(hi);
    st->setMinimum(lo);
    st->setValue(v);
    place(name, st, NumericStepper::kDefaultWidth);
  };
  knob(volume_, "volume");
  knob(pitch_, "pitch");
  knob(rate_, "rate");
  knob(depth_, "depth");
  stepper(stepperTempo_, "stepperTempo", 20, 300, 120);
  stepper(stepperOctave_, "stepperOctave", -3, 3, 0);
  stepper(stepperSemitone_, "stepperSemitone", -24, 24, 0);
  stepper(stepperSteps_, "stepperSteps", 1, 72, 12);
  if (!btnPlay_) {
    btnPlay_ = make<PlayButton>();
    place("btnPlay", btnPlay_, 48);
  }
  if (!btnStop_) {
    btnStop_ = make<StopButton>();
    btnStop_->setPosition(btnPlay_->x(), btnPlay_->y());
    btnStop_->setName("btnStop");
    addChild(btnStop_);
  }
  if (!txtFormula_) {
    txtFormula_ = make<TextField>();
    txtFormula_->setWidth(540);
    txtFormula_->setHeight(20);
    txtFormula_->setPosition(10, 230);
    txtFormula_->setName("txtFormula");
    addChild(txtFormula_);
  }
  txtFormula_->setText(kFormulaHint);
}

void Synthesizer::destroy() {
  Ref<Synthesizer> self(this);
  if (disposed()) return;
  // No further samples: the stream is let go and what it still had queued is dropped, so
  // nothing sounds once the room is closed.
  generatorSub_.reset();
  if (channel_) channel_->stop();
  channel_ = nullptr;
  output_ = nullptr;
  subs_.clear();
  if (sequencer_) {
    sequencer_->destroy();
    sequencer_ = nullptr;
  }
  for (Knob* k : {volume_.get(), pitch_.get(), rate_.get(), depth_.get()}) k->destroy();
  for (DisplayObject* b : {btnPlay_.get(), btnStop_.get()})
    if (auto* clip = dynamic_cast<KVClip*>(b)) clip->destroy();
  for (NumericStepper* st :
       {stepperTempo_.get(), stepperOctave_.get(), stepperSemitone_.get(), stepperSteps_.get()})
    st->dispose();
  KVClip::destroy();
}

// ---------------------------------------------------------------------------------------
// Play and Stop

void Synthesizer::doPlayClick() {
  if (disposed()) return;
  btnStop_->setVisible(true);
  btnPlay_->setVisible(false);
  if (auto* b = dynamic_cast<PlayButton*>(btnPlay_.get())) b->doPlay();
  setStepLength();
  stepPosition_ = 0;
  currentStep_ = 0;
  currentNoteOffset_ = sequencer_->getStepNote(0);
  fadeStep_ = 1;
  stopping_ = false;
  // A Play while the stream is still asked for turns its fade round; once the stream has
  // ended, a new one rises from silence while the old channel plays out the rest of its
  // fade (it ends by itself), so the two meet without a click.
  if (channel_ && !streamEnded_) return;
  fade_ = 0;
  streamEnded_ = false;
  channel_ = output_->play();
}

void Synthesizer::doStopClick() {
  if (disposed()) return;
  btnStop_->setVisible(false);
  btnPlay_->setVisible(true);
  if (auto* b = dynamic_cast<PlayButton*>(btnPlay_.get())) b->doStop();
  // The sound fades out; the stream ends with the fade, and the channel with it.
  if (channel_ && !streamEnded_) {
    stopping_ = true;
    fadeStep_ = -1;
  }
}

void Synthesizer::setStepLength() {
  const double tempo = stepperTempo_->value();
  // The stepper keeps the tempo positive; anything else leaves the length as it was.
  if (!(tempo > 0)) return;
  stepLength_ = static_cast<int>(60.0 / 2.0 / tempo * kSampleRate);
}

int Synthesizer::stepsPerOctave() const {
  const double v = stepperSteps_->value();
  // A scale needs at least one step per octave.
  if (!(v >= 1)) return 1;
  return static_cast<int>(v);
}

// ---------------------------------------------------------------------------------------
// The block

void Synthesizer::sineWavGenerator(SampleDataEvent& e) {
  // Every control is read once per block: on one thread nothing can change inside it.
  const int N = stepsPerOctave();
  const double p = pitchSteps(pitch_->level());
  const double s = stepperSemitone_->value();
  const double o = stepperOctave_->value();
  const double vol = volume_->level();
  const double modRatio = std::exp2(rate_->level() * modulationSensitivity_ / N);
  const double mainScale = vol * amplitude_;
  const double modScale = depth_->level() * depthRange_ * vol;
  txtFormula_->setText(formulaText(p, N, s, o));

  // The frequency only changes with the step, so it is worked out again when a step
  // starts; each sample still uses the note of the step it belongs to.
  double f = 0, g = 0, fStep = 0, gStep = 0, fScale = 0, gScale = 0;
  auto note = [&] {
    f = noteFrequency(p, N, s, o, currentNoteOffset_);
    g = f * modRatio;
    fStep = phaseStepDegrees(f);
    gStep = phaseStepDegrees(g);
    fScale = carried(f) ? mainScale : 0;
    gScale = carried(g) ? modScale : 0;
  };
  note();
  for (int i = 0; i < kBlockFrames; ++i) {
    if (++stepPosition_ > stepLength_) {
      stepPosition_ = 1;
      ++currentStep_;
      currentNoteOffset_ = sequencer_->getStepNote(currentStep_);
      note();
    }
    degrees_ = advance(degrees_, fStep);
    const double a = std::sin(degrees_ * kDegToRad) * fScale;
    modulationDegrees_ = advance(modulationDegrees_, gStep);
    const double b = std::sin(modulationDegrees_ * kDegToRad) * gScale;
    fade_ = std::clamp(fade_ + fadeStep_, 0, kFadeFrames);
    const float v = static_cast<float>((a + b) / 2 * fade_ / kFadeFrames);
    e.writeFrame(v, v);
    // A block shorter than a whole one is the stream's last.
    if (stopping_ && fade_ <= 0) {
      streamEnded_ = true;
      return;
    }
  }
}

}  // namespace synth
