#include "synth/Synthesizer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include "ProgramOptions.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "objects/PlayButton.h"
#include "objects/StopButton.h"
#include "platform/controls/ScrollBarView.h"
#include "platform/core/ErrorEvent.h"
#include "platform/core/Log.h"
#include "platform/core/ProgressEvent.h"
#include "platform/display/InputEvents.h"
#include "platform/symbols/SymbolLibrary.h"
#include "platform/system/Browser.h"
#include "platform/system/Files.h"
#include "synth/RoomMemory.h"
#include "synth/ScreenClasses.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace synth {

namespace {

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

Synthesizer::Synthesizer(double areaWidth, double areaHeight) {
  setName("computerRoom");
  ScreenClasses::install();
  content_ = make<Container>();
  addChild(content_);
  screen_ = SymbolLibrary::instance().create(kScreenSymbol);
  auto fit = [&](const Symbol& s) {
    const Rect& r = s.documentRect();
    return r.width > 0 && r.height > 0 ? std::min(areaWidth / r.width, areaHeight / r.height) : 0;
  };
  // Only where the wide screen would be held back by the area's width can the tall one show
  // larger; elsewhere it is not even made.
  if (areaWidth > 0 && areaHeight > 0 &&
      (!screen_ || areaWidth / areaHeight < screen_->documentRect().width /
                                                std::max(1.0, screen_->documentRect().height))) {
    if (Ref<Symbol> tall = SymbolLibrary::instance().create(kTallScreenSymbol);
        tall && (!screen_ || fit(*tall) > fit(*screen_)))
      screen_ = tall;
  }
  if (screen_) {
    content_->addChild(screen_);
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
  content_->addChild(sequencer_);
  // Bare parts of the art take the pointer too, so that the wheel over them reaches the
  // room (for Shift) before the viewport.
  if (auto b = content_->subtreeBounds()) {
    content_->graphics().beginFill(0x000000, 0);
    content_->graphics().drawRect(0, 0, b->right(), b->bottom());
    content_->graphics().endFill();
  }
  restoreStored();

  btnStop_->setVisible(false);
  subs_.push_back(btnStop_->on(MouseEvent::CLICK, [this](Event&) { doStopClick(); }));
  subs_.push_back(btnPlay_->on(MouseEvent::CLICK, [this](Event&) { doPlayClick(); }));
  subs_.push_back(stepperTempo_->on(NumericStepper::CHANGE, [this](Event&) { setStepLength(); }));
  // Whatever the user changes is stored at once, so a program that is killed loses nothing.
  subs_.push_back(sequencer_->on(MatrixSequencer::CHANGE, [this](Event&) { storeSequence(); }));
  for (Knob* k : {volume_.get(), pitch_.get(), rate_.get(), depth_.get()})
    subs_.push_back(k->on(Knob::CHANGE, [this, k](Event&) { storeKnob(*k); }));
  for (NumericStepper* st : {stepperTempo_.get(), stepperOctave_.get(), stepperSemitone_.get(),
                             stepperSteps_.get(), stepperTimes_.get()})
    subs_.push_back(st->on(NumericStepper::CHANGE, [this, st](Event&) { storeStepper(*st); }));
  clearButton_.attach(btnClear_.get(), [this] { doClearClick(); });
  exportButton_.attach(btnExport_.get(), [this] { doExportClick(); });
}

Synthesizer::~Synthesizer() {
  // Left without destroy(): the channel must not outlive the one who answers it.
  if (channel_) channel_->stop();
  if (export_) export_->cancel();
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
  stepperTimes_ = part<NumericStepper>(s, "stepperTimes");
  btnPlay_ = part<DisplayObject>(s, "btnPlay");
  btnStop_ = part<DisplayObject>(s, "btnStop");
  txtFormula_ = part<TextField>(s, "txtFormula");
  btnClear_ = part<Container>(s, "btnClear");
  btnExport_ = part<Container>(s, "btnExport");
  exportProgress_ = part<ProgressBar>(s, "exportProgress");
  txtExport_ = part<TextField>(s, "txtExport");

  // Damaged or missing art must not take the instrument down: whatever is missing is made
  // here with plain defaults, in rows above the grid.
  double x = 10, y = 10;
  auto place = [this, &x, &y](const char* name, Ref<DisplayObject> o, double w) {
    Log::warn(std::string("Computer Room: the screen has no ") + name + "; using a default");
    if (x + w > 760) x = 10, y += 70;
    o->setName(name);
    o->setPosition(x, y);
    x += w + 10;
    content_->addChild(o);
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
  auto button = [&](Ref<Container>& b, const char* name, const char* label) {
    if (b) return;
    auto clip = make<KVClip>();
    clip->graphics().beginFill(0x3a3e45);
    clip->graphics().drawRect(0, 0, 60, 22);
    clip->graphics().endFill();
    auto tf = make<TextField>();
    tf->setText(label);
    tf->setPosition(6, 3);
    clip->addChild(tf);
    b = clip;
    place(name, clip, 60);
  };
  knob(volume_, "volume");
  knob(pitch_, "pitch");
  knob(rate_, "rate");
  knob(depth_, "depth");
  stepper(stepperTempo_, "stepperTempo", 20, 300, 120);
  stepper(stepperOctave_, "stepperOctave", -3, 3, 0);
  stepper(stepperSemitone_, "stepperSemitone", -24, 24, 0);
  stepper(stepperSteps_, "stepperSteps", 1, 72, 12);
  stepper(stepperTimes_, "stepperTimes", LoopExport::kMinTimes, LoopExport::kMaxTimes,
          LoopExport::kStartTimes);
  if (!btnPlay_) {
    btnPlay_ = make<PlayButton>();
    place("btnPlay", btnPlay_, 48);
  }
  if (!btnStop_) {
    btnStop_ = make<StopButton>();
    btnStop_->setPosition(btnPlay_->x(), btnPlay_->y());
    btnStop_->setName("btnStop");
    content_->addChild(btnStop_);
  }
  button(btnClear_, "btnClear", "CLEAR");
  button(btnExport_, "btnExport", "EXPORT");
  if (!exportProgress_) {
    exportProgress_ = make<ProgressBar>();
    place("exportProgress", exportProgress_, ProgressBar::kDefaultWidth);
  }
  auto field = [&](Ref<TextField>& tf, const char* name, double fx, double fy, double w) {
    if (tf) return;
    tf = make<TextField>();
    tf->setWidth(w);
    tf->setHeight(20);
    tf->setPosition(fx, fy);
    tf->setName(name);
    content_->addChild(tf);
  };
  field(txtFormula_, "txtFormula", 10, 230, 540);
  field(txtExport_, "txtExport", 560, 230, 190);
  txtFormula_->setText(kFormulaHint);
  txtExport_->setText("");
}

// ---------------------------------------------------------------------------------------
// Stored values

namespace {

struct StoredStepper {
  NumericStepper* stepper;
  const char* key;
};

}  // namespace

void Synthesizer::restoreStored() {
  // Each control on its own: one damaged value costs that control its setting, no more.
  if (auto cells = RoomMemory::cells(Utils::getStoredValue(StoredKeys::computerRoomGrid))) {
    for (int step = 0; step < MatrixSequencer::kSteps; ++step)
      sequencer_->doNotePress(step, (*cells)[static_cast<std::size_t>(step)]);
  }
  if (auto loop = RoomMemory::numberIn(Utils::getStoredValue(StoredKeys::computerRoomLoop), 1,
                                       MatrixSequencer::kSteps);
      loop && *loop == std::floor(*loop))
    sequencer_->doLoopPointClick(static_cast<int>(*loop) - 1);
  const std::pair<Knob*, const char*> knobs[] = {{volume_.get(), StoredKeys::computerRoomVolume},
                                                 {pitch_.get(), StoredKeys::computerRoomPitch},
                                                 {rate_.get(), StoredKeys::computerRoomRate},
                                                 {depth_.get(), StoredKeys::computerRoomDepth}};
  for (auto [k, key] : knobs)
    if (auto v = RoomMemory::numberIn(Utils::getStoredValue(key), 0, 1)) k->setLevel(*v);
  const std::pair<NumericStepper*, const char*> steppers[] = {
      {stepperTempo_.get(), StoredKeys::computerRoomTempo},
      {stepperOctave_.get(), StoredKeys::computerRoomOctave},
      {stepperSemitone_.get(), StoredKeys::computerRoomSemitone},
      {stepperSteps_.get(), StoredKeys::computerRoomSteps},
      {stepperTimes_.get(), StoredKeys::computerRoomExportTimes}};
  for (auto [st, key] : steppers) {
    auto v = RoomMemory::numberIn(Utils::getStoredValue(key), st->minimum(), st->maximum());
    if (!v) continue;
    // Only a value the stepper can hold (on its grid) counts.
    const double start = st->value();
    st->setValue(*v);
    if (st->value() != *v) st->setValue(start);
  }
}

void Synthesizer::storeSequence() {
  if (!sequencer_) return;
  Utils::setStoredValue(StoredKeys::computerRoomGrid, RoomMemory::cellsText(*sequencer_));
  Utils::setStoredValue(StoredKeys::computerRoomLoop,
                        std::to_string(sequencer_->currentMaxSteps()));
}

void Synthesizer::storeKnob(const Knob& k) {
  const char* key = &k == volume_.get()  ? StoredKeys::computerRoomVolume
                    : &k == pitch_.get() ? StoredKeys::computerRoomPitch
                    : &k == rate_.get()  ? StoredKeys::computerRoomRate
                                         : StoredKeys::computerRoomDepth;
  Utils::setStoredValue(key, RoomMemory::numberText(k.level()));
}

void Synthesizer::storeStepper(const NumericStepper& st) {
  const char* key = &st == stepperTempo_.get()      ? StoredKeys::computerRoomTempo
                    : &st == stepperOctave_.get()   ? StoredKeys::computerRoomOctave
                    : &st == stepperSemitone_.get() ? StoredKeys::computerRoomSemitone
                    : &st == stepperSteps_.get()    ? StoredKeys::computerRoomSteps
                                                    : StoredKeys::computerRoomExportTimes;
  Utils::setStoredValue(key, RoomMemory::numberText(st.value()));
}

void Synthesizer::destroy() {
  Ref<Synthesizer> self(this);
  if (disposed()) return;
  shiftWheelSubs_.clear();
  if (pane_) pane_->dispose();
  // No further samples: the stream is let go and what it still had queued is dropped, so
  // nothing sounds once the room is closed.
  generatorSub_.reset();
  if (channel_) channel_->stop();
  channel_ = nullptr;
  output_ = nullptr;
  subs_.clear();
  // An export under way stops and takes its files with it.
  endExport();
  clearButton_.detach();
  exportButton_.detach();
  if (sequencer_) {
    sequencer_->destroy();
    sequencer_ = nullptr;
  }
  for (Knob* k : {volume_.get(), pitch_.get(), rate_.get(), depth_.get()}) k->destroy();
  for (DisplayObject* b : {btnPlay_.get(), btnStop_.get()})
    if (auto* clip = dynamic_cast<KVClip*>(b)) clip->destroy();
  for (NumericStepper* st : {stepperTempo_.get(), stepperOctave_.get(), stepperSemitone_.get(),
                             stepperSteps_.get(), stepperTimes_.get()})
    st->dispose();
  KVClip::destroy();
}

// ---------------------------------------------------------------------------------------
// Size

double Synthesizer::minimumScale() {
  return ProgramOptions::kReadableTextPx / kSmallestLegend;
}

double Synthesizer::artScale() const {
  return content_->scaleX();
}

void Synthesizer::fitInto(double w, double h) {
  if (disposed() || !(w > 0) || !(h > 0)) return;
  // Measured from the art's origin, as the viewport measures what it scrolls.
  const auto b = content_->subtreeBounds();
  if (!b || !(b->right() > 0) || !(b->bottom() > 0)) return;
  const double W = b->right(), H = b->bottom();
  const double fit = std::min(w / W, h / H);
  const double s = std::max(fit, minimumScale());
  content_->setScaleX(s);
  content_->setScaleY(s);
  if (s == fit) {
    // It fits: the art straight in the room, unclipped, as if there were no viewport.
    if (scrolling_) {
      scrolling_ = false;
      pane_->setSource(nullptr);
      removeChild(pane_.get());
      content_->setPosition(0, 0);
      addChild(content_);
    }
    return;
  }
  if (!pane_) {
    pane_ = make<ScrollPane>();
    pane_->setBorder(false);
    pane_->setBackgroundColor(0xffffff, 0);
    // Shift turns the wheel sideways, over the art and over the bars alike; these hear it
    // before the pane's own wheel handling does.
    auto sideways = [this](MouseEvent& e) {
      if (!scrolling_ || !e.shiftKey || e.delta == 0) return;
      e.stopPropagation();
      pane_->setHorizontalScrollPosition(pane_->horizontalScrollPosition() -
                                         e.delta * pane_->lineScrollSize());
    };
    for (DisplayObject* o : {static_cast<DisplayObject*>(content_.get()),
                             static_cast<DisplayObject*>(pane_->horizontalScrollBar()),
                             static_cast<DisplayObject*>(pane_->verticalScrollBar())})
      shiftWheelSubs_.push_back(o->on<MouseEvent>(MouseEvent::MOUSE_WHEEL, sideways));
  }
  if (!scrolling_) {
    scrolling_ = true;
    addChild(pane_);
    pane_->setSource(content_);  // from the top left
  }
  // The viewport takes no more of the area than the art and its bars need, in whole
  // pixels so that it clips on pixel edges.
  const double T = ScrollBarView::kThickness, cw = W * s, ch = H * s;
  bool bar = false, sideBar = false;  // below, beside
  for (int pass = 0; pass < 2; ++pass) {
    bar = cw > w - (sideBar ? T : 0);
    sideBar = ch > h - (bar ? T : 0);
  }
  pane_->setSize(std::min(w, std::ceil(cw + (sideBar ? T : 0))),
                 std::min(h, std::ceil(ch + (bar ? T : 0))));
}

// ---------------------------------------------------------------------------------------
// Play and Stop

ToneGenerator::Settings Synthesizer::settings() const {
  ToneGenerator::Settings s;
  s.volume = volume_->level();
  s.pitch = pitch_->level();
  s.rate = rate_->level();
  s.depth = depth_->level();
  s.tempo = stepperTempo_->value();
  s.octave = stepperOctave_->value();
  s.semitone = stepperSemitone_->value();
  s.steps = stepperSteps_->value();
  if (sequencer_) {
    for (int i = 0; i < MatrixSequencer::kSteps; ++i) {
      const MatrixSequencer::StepNote n = sequencer_->stepNote(i);
      s.notes[static_cast<std::size_t>(i)] =
          MatrixSequencer::baseOffset + n.octave * 12 + n.note;
    }
    s.activeSteps = sequencer_->currentMaxSteps();
  }
  return s;
}

void Synthesizer::doPlayClick() {
  if (disposed()) return;
  btnStop_->setVisible(true);
  btnPlay_->setVisible(false);
  if (auto* b = dynamic_cast<PlayButton*>(btnPlay_.get())) b->doPlay();
  // The grid's pointer goes to step 0, where the sequence starts again.
  sequencer_->getStepNote(0);
  // A Play while the stream is still asked for turns its fade round; once the stream has
  // ended, a new one rises from silence while the old channel plays out the rest of its
  // fade (it ends by itself), so the two meet without a click.
  const bool fresh = !channel_ || tone_.ended();
  tone_.play(settings());
  if (fresh) channel_ = output_->play();
}

void Synthesizer::doStopClick() {
  if (disposed()) return;
  btnStop_->setVisible(false);
  btnPlay_->setVisible(true);
  if (auto* b = dynamic_cast<PlayButton*>(btnPlay_.get())) b->doStop();
  // The sound fades out; the stream ends with the fade, and the channel with it.
  if (channel_) tone_.stop();
}

void Synthesizer::setStepLength() {
  tone_.setTempo(stepperTempo_->value());
}

// ---------------------------------------------------------------------------------------
// The block

void Synthesizer::sineWavGenerator(SampleDataEvent& e) {
  // Every control is read once per block: on one thread nothing can change inside it.
  const ToneGenerator::Settings s = settings();
  const int N = s.stepsPerOctave();
  txtFormula_->setText(formulaText(ToneGenerator::pitchSteps(s.pitch), N, s.semitone, s.octave));
  const int stepBefore = tone_.currentStep();
  // A block shorter than a whole one is the stream's last.
  const int n = tone_.render(s, block_.data(), kBlockFrames);
  for (int i = 0; i < n; ++i) e.writeFrame(block_[i], block_[i]);
  // The pointer marks the step being computed.
  if (tone_.currentStep() != stepBefore && sequencer_) sequencer_->getStepNote(tone_.currentStep());
}

// ---------------------------------------------------------------------------------------
// Clear and export

void Synthesizer::doClearClick() {
  if (disposed() || !sequencer_) return;
  sequencer_->clearNotes();
  storeSequence();
}

void Synthesizer::doExportClick() {
  if (disposed() || isExporting()) return;
  endExport();
  const std::string folder = Files::cacheDir();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  export_ = make<LoopExport>(settings(), static_cast<int>(stepperTimes_->value()), folder,
                             LoopExport::freeBaseName(folder, local));
  exportSubs_.push_back(export_->on<ProgressEvent>(
      ProgressEvent::PROGRESS, [this](ProgressEvent& e) { exportProgress_->setFraction(e.bytesLoaded); }));
  exportSubs_.push_back(export_->on(Event::COMPLETE, [this](Event&) {
    txtExport_->setText(kSavedTo + export_->folder());
    // Showing the folder is a courtesy: the files are saved whether or not it opens.
    Browser::open(Files::fileUrl(export_->folder()));
  }));
  exportSubs_.push_back(export_->on<ErrorEvent>(ErrorEvent::ERROR, [this](ErrorEvent& e) {
    Log::warn("Computer Room: export failed: " + e.text);
    txtExport_->setText(kExportFailed + e.text);
  }));
  exportProgress_->setFraction(0);
  txtExport_->setText(kExporting);
  export_->start();
}

void Synthesizer::endExport() {
  exportSubs_.clear();
  if (export_) export_->cancel();
  export_ = nullptr;
}

}  // namespace synth
