/*
 * Plays one song and keeps the player, the controls and the display in step. The constructor
 * builds the controls; init() then runs once, wraps the sound in a player and listens to the stage
 * for keys and frames. Buttons, keys and the seek bar lead to play(), stop(), seek() or
 * setSpeed(), which act on the player and then call refresh() to redraw. Two flags break feedback
 * loops: playing_ for the transport and settingSlider_ for the slider. Teardown runs the other
 * way: the song stops, the subscriptions go, then the parts, and the unit leaves the Transcriber's
 * list.
 */
#include "applications/transcriber/TranscribingUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "StoredKeys.h"
#include "applications/DocClassBaseMaster.h"
#include "applications/transcriber/DocClass.h"
#include "applications/transcriber/MP3Pitch.h"
#include "applications/transcriber/PlayTransport.h"
#include "applications/transcriber/Transcriber.h"
#include "assets/KVEvent.h"
#include "objects/HorizontalValueSlider.h"
#include "objects/KVButton.h"
#include "objects/KVTextField.h"
#include "platform/audio/Sound.h"
#include "platform/core/Runtime.h"
#include "platform/display/InputEvents.h"
#include "platform/display/KeyCode.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/text/TextField.h"
#include "utils/UtilsAir.h"
#include "window/DialogBoxManager.h"
#include "window/Win.h"

using namespace platform;

namespace transcriber {

namespace {

// Stored in the Runtime rather than in a global, so the setting belongs to one runtime and is
// shared by the units in it.
struct UnitFlags {
  bool autoDisableKeyboard = false;
};

// The unit's face: a dark panel, light text, the transport's cyan for what shows the song.
constexpr std::uint32_t kPanel = 0x23272e;
constexpr std::uint32_t kPanelLine = 0x3c424c;
constexpr std::uint32_t kTrack = 0x3c424c;
constexpr std::uint32_t kPlayed = 0x00b8d4;
constexpr std::uint32_t kHead = 0xe8f8ff;
constexpr const char* kTitleColour = "f0f0f0";
constexpr const char* kReadoutColour = "7cf0ff";
constexpr const char* kDimColour = "9aa3ad";

// Everything a person works with lies in the top rows, so that it shows even on a small
// stage at a large zoom; the room beneath is kept for what the unit will show of the song.
constexpr double kMargin = 20;
constexpr double kTitleY = 10, kTitleSize = 16;
constexpr double kReadoutY = 30, kReadoutSize = 30;
constexpr double kSeekY = 76, kSeekH = 12;
constexpr double kTransportY = 100;
constexpr double kTransportWidth = 350;
// 20 + 350 + 20 puts the speed column at 390, which leaves 560 - 20 - 390 = 150 for the slider and
// the preset buttons.
constexpr double kSpeedX = kMargin + kTransportWidth + 20;
constexpr double kSpeedY = 100, kSpeedH = 50;
constexpr double kPresetY = 158, kPresetH = 32, kPresetGap = 6;
constexpr double kModeY = 214, kModeSize = 13;

// Percent of the slider's 0..1.
double percentOf(double v) {
  // Whole percent only: 0.5 gives 25 + 0.5 * 175 = 112.5, rounded to 113.
  return std::round(TranscribingUnit::kMinSpeed +
                    v * (TranscribingUnit::kMaxSpeed - TranscribingUnit::kMinSpeed));
}
// The inverse of percentOf(), without rounding: 100 gives 75 / 175, about 0.43, so normal speed
// sits left of the middle.
double sliderOf(double percent) {
  return (percent - TranscribingUnit::kMinSpeed) /
         (TranscribingUnit::kMaxSpeed - TranscribingUnit::kMinSpeed);
}

}  // namespace

// Reads without creating anything: with no runtime, or before the flag was ever set, the answer is
// false.
bool TranscribingUnit::autoDisableKeyboard() {
  Runtime* r = Runtime::currentOrNull();
  const UnitFlags* f = r ? r->find<UnitFlags>() : nullptr;
  return f && f->autoDisableKeyboard;
}

void TranscribingUnit::setAutoDisableKeyboard(bool on) {
  Runtime::current().get<UnitFlags>().autoDisableKeyboard = on;
}

// Only the exact stored text "1" counts as on. The store is asked on each call, so a change shows
// without restarting the song.
bool TranscribingUnit::octaveMode() {
  return utils::UtilsAir::getStoredValue(StoredKeys::disablePitchShift) == "1";
}

std::string TranscribingUnit::clockText(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // Rounds down, so the clock does not run ahead of the song. 75.48 seconds become 754 tenths: 1
  // minute, 15 seconds and 4 tenths, "1:15.4". Minutes are not carried into hours, so 3600 seconds
  // read "60:00.0".
  const long tenths = static_cast<long>(std::floor(seconds * 10));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
  return buf;
}

TranscribingUnit::TranscribingUnit() {
  setName("TranscribingUnit");
  build();
}

TranscribingUnit::~TranscribingUnit() = default;

void TranscribingUnit::setWin(window::Win* w) {
  // Held weakly: the unit does not keep its window alive, and win() gives null once the window is
  // gone.
  win_ = WeakRef<window::Win>(w);
}

// Runs from the constructor, before there is a player or a song. The panel is added first so that
// it lies behind the rest.
void TranscribingUnit::build() {
  panel_ = make<Shape>();
  Graphics& g = panel_->graphics();
  g.lineStyle(1, kPanelLine);
  g.beginFill(kPanel);
  g.drawRect(0, 0, holderWidth, kHeight);
  g.endFill();
  addChild(panel_);

  title_ = make<KVTextField>(kTitleSize, kTitleColour);
  title_->setX(kMargin);
  title_->setY(kTitleY);
  addChild(title_);

  readout_ = make<KVTextField>(kReadoutSize, kReadoutColour);
  readout_->setX(kMargin);
  readout_->setY(kReadoutY);
  addChild(readout_);

  seekBar_ = make<KVClip>();
  seekBar_->setName("seekBar");
  seekShape_ = make<Shape>();
  seekBar_->addChild(seekShape_);
  seekBar_->setX(kMargin);
  seekBar_->setY(kSeekY);
  seekBar_->setButtonMode(true);
  addChild(seekBar_);
  // Draws even at 0 because shownFraction_ starts at -1, a value no real fraction can equal.
  drawSeekBar(0);
  subs_.push_back(seekBar_->on(MouseEvent::MOUSE_DOWN, [this](Event&) {
    seekToPointer();
    // Dragging along the bar keeps seeking until the release.
    if (Stage* s = stage()) {
      // The moves are followed on the stage, not on the bar, so a drag goes on when the pointer
      // slips off the bar.
      seekMoveSub_ = s->on(MouseEvent::MOUSE_MOVE, [this](Event&) { seekToPointer(); });
      seekUpSub_ = s->on(MouseEvent::MOUSE_UP, [this](Event&) {
        seekMoveSub_.reset();
        seekUpSub_.reset();
      });
    }
  }));

  transport_ = make<objects::PlayTransport>();
  transport_->setX(kMargin);
  transport_->setY(kTransportY);
  addChild(transport_);
  using PT = objects::PlayTransport;
  subs_.push_back(transport_->on(PT::PLAY, [this](Event&) {
    // Play toggles: the button shows the new state, the unit follows it.
    if (transport_->playing()) {
      play();
      // play() refuses when there is no player, for instance for a unit without a sound. The
      // button already shows "playing" by then and has to be put back.
      if (!playing_) transport_->doStop();
    } else {
      stop();
    }
  }));
  subs_.push_back(transport_->on(PT::STOP, [this](Event&) { stop(); }));
  subs_.push_back(transport_->on(PT::RW, [this](Event&) { rewind(); }));
  subs_.push_back(transport_->on(PT::FF, [this](Event&) { fastForward(); }));
  subs_.push_back(transport_->on(PT::FULL_RW, [this](Event&) { fullRewind(); }));

  speedSlider_ = make<HorizontalValueSlider>("Speed %");
  speedSlider_->borderColor = "0397aa";
  speedSlider_->backgroundColor = "313740";
  speedSlider_->borderLineColor = "000000";
  speedSlider_->borderWidth = 3;
  speedSlider_->valueLineColor = "15181d";
  speedSlider_->handleGradientColor1 = "00e1ff";
  speedSlider_->handleGradientColor2 = "0397aa";
  speedSlider_->fontSize = 14;
  const double speedW = holderWidth - kMargin - kSpeedX;
  speedSlider_->setWidth(speedW);
  speedSlider_->setHeight(kSpeedH);
  speedSlider_->setX(kSpeedX);
  speedSlider_->setY(kSpeedY);
  addChild(speedSlider_);
  settingSlider_ = true;
  speedSlider_->draw();
  speedSlider_->setValue(sliderOf(speed_));
  speedSlider_->setNumber(speed_);
  settingSlider_ = false;
  subs_.push_back(speedSlider_->on(KVEvent::CHANGE, [this](Event&) {
    // Changes made while setSpeed() is moving the slider are ignored; otherwise its setValue()
    // could lead straight back into setSpeed().
    if (!settingSlider_) setSpeed(percentOf(speedSlider_->value()));
  }));

  // Three buttons and two gaps fill the slider's width: (150 - 12) / 3 = 46 each. The 3 and the 2
  // are tied to the number of entries in kPresets.
  const double presetW = (speedW - 2 * kPresetGap) / 3;
  double px = kSpeedX;
  for (double p : kPresets) {
    auto b = make<KVButton>(std::to_string(static_cast<int>(p)) + "%", 14);
    b->upColor = "0397aa";
    b->downColor = "00e1ff";
    b->upBorderColor = b->downBorderColor = "00e1ff";
    b->upTextColor = "ffffff";
    b->downTextColor = "15181d";
    b->setWidth(presetW);
    b->setHeight(kPresetH);
    b->setX(px);
    b->setY(kPresetY);
    b->draw();
    addChild(b);
    subs_.push_back(b->on(KVEvent::CLICK, [this, p](Event&) { setSpeed(p); }));
    presets_.push_back(b);
    px += presetW + kPresetGap;
  }

  mode_ = make<KVTextField>(kModeSize, kDimColour);
  mode_->setX(kMargin);
  mode_->setY(kModeY);
  addChild(mode_);
}

void TranscribingUnit::init(Ref<Sound> sound, const SongRecord& record) {
  // A second call is ignored, so a unit keeps its first song for life.
  if (initialised_) return;
  initialised_ = true;
  record_ = record;
  sound_ = std::move(sound);
  title_->setText(Transcriber::unitTitle(record_));
  // Without a sound there is no player: the title still shows, the clock reads zero, and play()
  // and seek() do nothing.
  if (sound_) {
    player_ = make<assets::MP3Pitch>(sound_);
    // After every block the player wrote, the position is brought back into the song
    // (the resampling mode runs on past its end).
    blockSub_ = player_->onBlock([this] { keepInside(); });
  }
  applySpeed();

  Stage* s = Stage::current();
  // The document class's stage takes precedence over the current one when both exist.
  if (DocClassBaseMaster::instance) s = &DocClassBaseMaster::instance->stage();
  if (s) {
    // Each open unit listens on the stage, so each one hears every key; doKeyDown() lets only the
    // active one act.
    keySub_ = s->on(KeyboardEvent::KEY_DOWN, [this](Event& e) { doKeyDown(e); });
    tickSub_ = s->on(Event::ENTER_FRAME, [this](Event&) { doTick(); });
  }
  refresh();
}

bool TranscribingUnit::isActive() const {
  const window::Win* w = win_.get();
  // False as well once the window is gone or the unit has been destroyed, so late key events find
  // no taker.
  return w && !disposed() && w->isActive() == 1;
}

double TranscribingUnit::lengthFrames() const {
  return sound_ ? static_cast<double>(sound_->frames()) : 0;
}

double TranscribingUnit::position() const {
  if (!player_) return 0;
  // What is heard: the start of the block last written, or where a seek put it.
  double p = player_->position();
  // The player's position() is used only while playing and only if it is a finite number;
  // otherwise mPosition() stands in.
  if (!std::isfinite(p) || !playing_) p = player_->mPosition();
  const double len = lengthFrames();
  if (len <= 0) return 0;
  return std::clamp(p, 0.0, len);
}

void TranscribingUnit::seek(double frame) {
  // Without a player or a song length the call has no effect. The rewind and forward commands rely
  // on this and make no checks of their own.
  if (!player_) return;
  const double len = lengthFrames();
  if (len <= 0) return;
  // The last whole frame at most, so a seek past the end is still inside the song.
  player_->setPosition(std::clamp(std::floor(frame), 0.0, std::max(0.0, len - 1)));
  refresh();
}

void TranscribingUnit::keepInside() {
  if (!player_) return;
  const double len = lengthFrames();
  if (len <= 0) return;
  // In a song of 100000 frames, a position of 101500 wraps to 1500. Starting again at 0 instead
  // would play those 1500 frames twice.
  const double p = player_->mPosition();
  // The block already carried on with the song's start, so the position follows it there.
  if (p >= len)
    player_->setPosition(std::fmod(p, len));
  else if (p < 0)
    player_->setPosition(0);
}

void TranscribingUnit::play() {
  if (playing_ || !player_ || disposed()) return;
  // Set before the transport is told, so that a PLAY event coming back from doPlay() finds the
  // song already playing and ends at the check above.
  playing_ = true;
  applySpeed();
  player_->play();
  transport_->doPlay();
  refresh();
}

void TranscribingUnit::stop() {
  if (!playing_) return;
  playing_ = false;
  if (player_) {
    // Where the listener was, not where the next block would have begun.
    const double heard = position();
    player_->stop();
    player_->setPosition(heard);
  }
  // Through the transport, so that its Play button shows up again; its "stop" comes back
  // here and finds nothing playing.
  transport_->doStop();
  refresh();
}

void TranscribingUnit::togglePlay() {
  if (playing_)
    stop();
  else
    play();
}

void TranscribingUnit::rewind() {
  // 5 seconds are 220500 source frames, whatever the speed. Less than that from the start, seek()
  // stops at 0.
  seek(position() - kSkipSeconds * kFrameRate);
}

void TranscribingUnit::fastForward() {
  // Does not wrap round: one second into a three second song this asks for frame 264600, and
  // seek() holds it at 132299, the last frame.
  seek(position() + kSkipSeconds * kFrameRate);
}

void TranscribingUnit::fullRewind() {
  seek(0);
}

void TranscribingUnit::setSpeed(double percent) {
  // A value that is not a number would pass through clamp unchanged, so it is dropped here and the
  // old speed stays.
  if (!std::isfinite(percent)) return;
  // 300 becomes 200, 10 becomes 25 and 72.4 becomes 72. The slider is then set from this value, so
  // it shows what is really in use.
  speed_ = std::round(std::clamp(percent, kMinSpeed, kMaxSpeed));
  if (speedSlider_) {
    settingSlider_ = true;
    speedSlider_->setValue(sliderOf(speed_));
    speedSlider_->setNumber(speed_);
    settingSlider_ = false;
  }
  applySpeed();
  refresh();
}

void TranscribingUnit::applySpeed() {
  if (!player_) return;
  // Both settings are given each time: the player reads the stored switch at every block,
  // so the mode may change under a running song.
  player_->setRate(speed_ / kNormalSpeed);
  player_->setHalfSpeed(speed_ < kNormalSpeed);
  player_->setDoubleSpeed(speed_ > kNormalSpeed);
  player_->setLoopEnd(true);
}

bool TranscribingUnit::keyboardBusy() const {
  // With the setting off the keys are never held back, not even while a text field has the focus.
  if (!autoDisableKeyboard()) return false;
  if (Stage* s = stage()) {
    auto* field = dynamic_cast<TextField*>(s->focus());
    if (field && field->type() == TextFieldType::Input) return true;
  }
  const DocClass* root = DocClass::instance();
  const window::DialogBoxManager* layer = root ? root->dialogBoxManager() : nullptr;
  return layer && (layer->dialogWindow() || layer->alertWindow());
}

void TranscribingUnit::doKeyDown(Event& e) {
  auto& k = static_cast<KeyboardEvent&>(e);
  // The window check comes first, so units in the background ignore the keys whatever dialogs are
  // open.
  if (!isActive() || keyboardBusy()) return;
  switch (k.keyCode) {
    case KeyCode::Space:
      // Held down, space would start and stop the song over and over.
      if (!k.repeat) togglePlay();
      break;
    case KeyCode::C:
    case KeyCode::R:
      // Repeats are let through here and for F, so holding the key down keeps skipping.
      rewind();
      break;
    case KeyCode::F:
      fastForward();
      break;
    case KeyCode::W:
      fullRewind();
      break;
    default:
      break;
  }
}

void TranscribingUnit::doTick() {
  // The position moves on while playing without any call to this class, so the display is brought
  // up to date on each frame.
  refresh();
}

void TranscribingUnit::refresh() {
  if (disposed() || !readout_) return;
  const double len = lengthFrames();
  const double pos = position();
  const std::string text = clockText(pos / kFrameRate) + " / " + clockText(len / kFrameRate);
  // This runs on each frame, so the field is touched only when the text differs, which is at most
  // once per tenth of a second of song while playing at normal speed.
  if (text != shownReadout_) {
    shownReadout_ = text;
    readout_->setText(text);
  }
  drawSeekBar(len > 0 ? pos / len : 0);

  std::string mode;
  // Asked afresh on each refresh, since the stored switch can change while the unit is open.
  if (!octaveMode())
    mode = "Resampling: the pitch follows the speed.";
  else if (speed_ < kNormalSpeed)
    mode = "Disable Pitch Shift is on: half speed, an octave lower.";
  else if (speed_ > kNormalSpeed)
    mode = "Disable Pitch Shift is on: double speed, an octave higher.";
  else
    mode = "Disable Pitch Shift is on: normal speed.";
  if (mode_->text() != mode) mode_->setText(mode);
}

void TranscribingUnit::drawSeekBar(double fraction) {
  fraction = std::clamp(fraction, 0.0, 1.0);
  // An unchanged fraction costs no redraw, which matters because refresh() comes here on each
  // frame.
  if (fraction == shownFraction_) return;
  shownFraction_ = fraction;
  const double w = holderWidth - 2 * kMargin;
  Graphics& g = seekShape_->graphics();
  g.clear();
  g.beginFill(kTrack);
  g.drawRoundRect(0, 0, w, kSeekH, kSeekH);
  g.endFill();
  if (fraction > 0) {
    g.beginFill(kPlayed);
    // Never narrower than the bar is high, so the rounded ends keep their shape: at 1 percent, 5.2
    // is raised to 12.
    g.drawRoundRect(0, 0, std::max(kSeekH, w * fraction), kSeekH, kSeekH);
    g.endFill();
  }
  g.beginFill(kHead);
  // The head's centre stays between 6 and 514 on the 520 wide bar, so it does not hang far over
  // either end.
  g.drawCircle(std::clamp(w * fraction, kSeekH / 2, w - kSeekH / 2), kSeekH / 2, kSeekH / 2 + 2);
  g.endFill();
}

void TranscribingUnit::seekToPointer() {
  const double w = holderWidth - 2 * kMargin;
  // Measured in the bar's own coordinates: 130 of 520 gives 0.25, a quarter into the song. A drag
  // beyond either end counts as that end.
  const double f = std::clamp(seekBar_->mouseX() / w, 0.0, 1.0);
  seek(f * lengthFrames());
}

// May run more than once, as when the application stops each unit before its window ends; a later
// call finds playing_ false and only repeats the player's own stop.
void TranscribingUnit::end() {
  if (playing_) stop();
  if (player_) player_->stop();
}

void TranscribingUnit::destroy() {
  // Leaving the Transcriber's list below may release the last other reference; this one keeps the
  // object alive until the base class has finished.
  Ref<TranscribingUnit> keep(this);
  if (disposed()) return;
  // Comes before anything is released, because stop() still needs the player and the transport.
  end();
  // The handlers use the player and the transport, so they are dropped before those become null.
  keySub_.reset();
  tickSub_.reset();
  seekMoveSub_.reset();
  seekUpSub_.reset();
  blockSub_.reset();
  subs_.clear();
  if (player_) {
    player_->destroy();
    player_ = nullptr;
  }
  if (transport_) {
    transport_->destroy();
    transport_ = nullptr;
  }
  if (speedSlider_) {
    speedSlider_->destroy();
    speedSlider_ = nullptr;
  }
  for (auto& b : presets_) b->destroy();
  presets_.clear();
  removeChildren();
  win_.reset();
  // Drops the pair of window and unit from the application's list, so activeUnit() can no longer
  // return this unit.
  if (DocClass* root = DocClass::instance())
    if (Transcriber* app = root->clip()) app->removeTranscribingUnit(this);
  KVClip::destroy();
}

}  // namespace transcriber
