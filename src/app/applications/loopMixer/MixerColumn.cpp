/*
 * Builds one strip and keeps its sound channel in step with its controls. The handle's position is
 * the lasting record of the level: refreshVolume reads it back, applies mute and the desk's solo
 * state, and sends the result on. Button clicks and drags reach that step through doVolumeChange,
 * which raises VOLUME_CHANGE first, while setVolume, setMute and setSolo leave the channel alone
 * until a refresh or init. A frame handler moves the dragged handle and feeds the meters. The
 * shared strip list holds each strip from construction until destroy or the destructor.
 */
#include "applications/loopMixer/MixerColumn.h"

#include <algorithm>

#include "Utils.h"
#include "applications/loopMixer/MixerColumnList.h"
#include "assets/KVEvent.h"
#include "platform/core/Event.h"
#include "platform/core/Runtime.h"
#include "platform/display/InputEvents.h"
#include "platform/symbols/Symbol.h"

using namespace platform;

namespace objects {

namespace {
constexpr const char* kFaceColor = "58626c";
constexpr const char* kFrameColor = "cbcbcb";
constexpr const char* kNameColor = "e8e6dc";
constexpr double kButtonY = 13, kButtonSize = 18;
constexpr double kFrameSide = 5, kFrameEnd = 7;  // depth of the frame: left/right, top/bottom
}  // namespace

MixerColumnList& MixerColumn::mixerArray() {
  return MixerColumnList::instance();
}

MixerColumn::MixerColumn(const std::string& name) : channel(make<SoundChannel>()) {
  // Added first so that it lies behind the other parts; drawPanel fills it in once they exist to
  // be measured.
  panel_ = make<Shape>();
  addChild(panel_);

  btnSolo_ = makeToggle("S", 11, "00ff00");
  btnMute_ = makeToggle("M", 29, "ffff00");
  btnArm_ = makeToggle("R", 47, "ff0000");

  meterL_ = make<LevelMeter>();
  meterL_->setPosition(kMeterX, meterY_);
  addChild(meterL_);
  meterR_ = make<LevelMeter>();
  meterR_->setPosition(kRightMeterX, meterY_);
  addChild(meterR_);

  handle_ = make<KVClip>();
  Graphics& hg = handle_->graphics();
  hg.lineStyle(1, 0x000000);
  hg.beginFill(0xffffff);
  hg.drawRect(0, 0, 20, 35);
  hg.endFill();
  if (auto cap = Utils::getAsset("MixerFaderCap")) {
    cap_ = cap;
    handle_->addChild(cap);
  }
  // The handle is one target: the stage sends its moves and release to it.
  handle_->setMouseChildren(false);
  handle_->setButtonMode(true);
  handle_->setX(kHandleX);

  // Both heights are drawn extents, outlines included.
  travel_ = meterL_->height() - handle_->height();
  const double handleCentreX = kHandleX + 10;
  groove_ = make<Shape>();
  groove_->graphics().beginFill(0x000000);
  groove_->graphics().drawRect(-1, 0, 2, travel_);
  groove_->graphics().endFill();
  // The groove starts half a handle below the handle's highest top edge and is as long as the
  // travel, so the handle's middle runs exactly from one end of it to the other.
  groove_->setPosition(handleCentreX, meterY_ + handle_->height() / 2 + kHandleOffset);
  if (auto scale = Utils::getAsset("MixerColumnScale")) {
    // The scale's marks are drawn for a travel of 142; a desk with other meters stretches it.
    scale_ = scale;
    scale_->setPosition(groove_->x(), groove_->y());
    scale_->setScaleY(travel_ / 142);
    scale_->setMouseEnabled(false);
    addChild(scale_);
  }
  addChild(groove_);
  addChild(handle_);

  knob_ = make<Knob2>();
  knob_->setWidth(1.5 * meterL_->width());
  // It sits on a half pixel and turns about the point it computes with: show it there.
  knob_->snapToPixel = false;
  knob_->setPosition(handleCentreX, kButtonY + btnMute_->height() + 19);
  addChild(knob_);

  tfGain_ = make<KVTextField>(10, "000000");
  tfGain_->setText("PAN");
  tfGain_->setRotation(-90);  // reads bottom to top
  tfGain_->setPosition(kRightMeterX, meterY_ + 4);
  tfGain_->setVisible(true);
  addChild(tfGain_);

  drawPanel();
  placeHandle(handleTop());
  volumePercentage_ = 1;

  subs_.push_back(btnMute_->on(KVEvent::CLICK, [this](Event&) {
    mute_ = btnMute_->isDown;
    doVolumeChange();
  }));
  subs_.push_back(btnSolo_->on(KVEvent::CLICK, [this](Event&) {
    solo_ = btnSolo_->isDown;
    doVolumeChange();
  }));
  subs_.push_back(btnArm_->on(KVEvent::CLICK, [this](Event&) { isArmed = btnArm_->isDown; }));
  subs_.push_back(
      knob_->on(KVEvent::CHANGE, [this](Event&) { Utils::setPan(channel.get(), pan()); }));
  subs_.push_back(handle_->on(MouseEvent::MOUSE_DOWN, [this](Event&) { doHandleDown(); }));
  frameSub_ = on(Event::ENTER_FRAME, [this](Event&) { doEnterFrame(); });

  mixerArray().add(this);
  // Comes last because the tag shifts the children present at that moment, panel included, to make
  // room for itself.
  if (!name.empty()) addNameTag(name);
}

MixerColumn::~MixerColumn() {
  // A strip freed without destroy must not stay behind in the list.
  if (Runtime* rt = Runtime::currentOrNull())
    if (MixerColumnList* list = rt->find<MixerColumnList>()) list->remove(this);
}

Ref<KVButton> MixerColumn::makeToggle(const std::string& label, double x,
                                      const std::string& downColor) {
  auto b = make<KVButton>(label, 8);
  b->isPushbutton = true;
  b->angleHeight = 4;
  b->downColor = downColor;
  b->downTextColor = "000000";
  b->setWidth(kButtonSize);
  b->setHeight(kButtonSize);
  b->setPosition(x, kButtonY);
  addChild(b);
  return b;
}

void MixerColumn::drawPanel() {
  // The face encloses every part with the frame's depth to spare on the right and bottom;
  // on the left and top the parts' own margins leave room for it.
  double right = 0, bottom = 0;
  for (const auto& child : children()) {
    // The panel is skipped because its own earlier drawing would otherwise count towards the new
    // size.
    if (child.get() == panel_.get() || !child->visible()) continue;
    const Rect r = child->getBounds(this);
    right = std::max(right, r.x + r.width);
    bottom = std::max(bottom, r.y + r.height);
  }
  const double W = right + kFrameSide, H = bottom + kFrameEnd;
  const double s = kFrameSide, e = kFrameEnd;
  Graphics& g = panel_->graphics();
  g.clear();
  g.beginFill(Utils::colorValue(kFaceColor));
  g.drawRect(0, 0, W, H);
  g.endFill();
  g.lineStyle(1, 0x000000);
  // Four corner points per side, as x, y pairs. The ends slant from the outer corner to the inner
  // one, so neighbouring sides meet on a diagonal.
  const double quads[4][8] = {
      {0, 0, s, e, s, H - e, 0, H},          // left
      {W, 0, W - s, e, W - s, H - e, W, H},  // right
      {0, 0, W, 0, W - s, e, s, e},          // top
      {0, H, W, H, W - s, H - e, s, H - e},  // bottom
  };
  for (const auto& q : quads) {
    g.beginFill(Utils::colorValue(kFrameColor));
    g.moveTo(q[0], q[1]);
    for (int i = 2; i < 8; i += 2) g.lineTo(q[i], q[i + 1]);
    g.lineTo(q[0], q[1]);
    g.endFill();
  }
}

void MixerColumn::addNameTag(const std::string& name) {
  // Measured before the tag is added, so it is the height of the strip's parts alone.
  const double length = getBounds(this).height;
  auto tf = make<KVTextField>(16, kNameColor);
  tf->setText(name);
  const double thickness = tf->height();
  nameTag_ = make<KVClip>();
  nameTag_->graphics().beginFill(Utils::colorValue(kFaceColor));
  nameTag_->graphics().drawRect(0, 0, length, thickness);
  nameTag_->graphics().endFill();
  // Centred along the band; a name longer than the strip starts at its bottom.
  tf->setX(std::max(0.0, (length - tf->width()) / 2));
  nameTag_->addChild(tf);
  // With a band 20 thick, the handle goes from x 25.5 to 45.5. Later moves set only its y, so the
  // shift lasts.
  for (const auto& child : children()) child->setX(child->x() + thickness);
  nameTag_->setRotation(-90);
  // Turned by -90 about its origin, the band extends upwards from there, so the origin has to be
  // at the strip's bottom.
  nameTag_->setPosition(0, length);
  addChild(nameTag_);
}

void MixerColumn::showFailure(const std::string& reason) {
  if (disposed()) return;
  if (failureTag_) {
    failureTag_->destroy();
    failureTag_ = nullptr;
  }
  // Across the meters and the fader, below the buttons, inside the frame.
  const Rect face = panel_->getBounds(this);
  const double x = face.x + kFrameSide + 1, w = face.width - 2 * kFrameSide - 2;
  // A face 260 high gives a plate of 260 - 60 - 7 - 60 = 133; one of 150 would give 23 and gets
  // the minimum of 40.
  const double y = meterY_, h = std::max(40.0, face.height - meterY_ - kFrameEnd - 60);
  failureTag_ = make<KVClip>();
  Graphics& g = failureTag_->graphics();
  g.lineStyle(1, 0x300000);
  g.beginFill(0x8a1c1c);
  g.drawRect(0, 0, w, h);
  g.endFill();
  auto title = make<KVTextField>(9, "ffffff", "center");
  title->setWordWrap(true);
  title->setMultiline(true);
  title->setWidth(w);
  title->setText("NOT LOADED");
  title->setY(4);
  failureTag_->addChild(title);
  failureText_ = make<KVTextField>(6, "ffd9d0", "center");
  failureText_->setWordWrap(true);
  failureText_->setMultiline(true);
  failureText_->setWidth(w - 4);
  failureText_->setText(reason);
  failureText_->setX(2);
  // The title's width and text are already set, so its height here includes any wrapping and the
  // reason starts below it.
  failureText_->setY(title->y() + title->height() + 4);
  failureTag_->addChild(failureText_);
  failureTag_->setPosition(x, y);
  addChild(failureTag_);
}

double MixerColumn::volume() const {
  // The stored value may itself be 0, when the last refresh found another strip soloed and this
  // one not.
  return mute_ ? 0 : volumePercentage_;
}

void MixerColumn::setVolume(double v) {
  volumePercentage_ = v;
  // The top of the travel is full volume: with a travel of 100, a level of 0.25 puts the handle 75
  // below it. v is not clamped, so callers keep it within 0 to 1.
  placeHandle(handleTop() + (1 - v) * travel_);
  dispatchEvent(Event(VOLUME_CHANGE));
}

double MixerColumn::pan() const {
  // Level 0.5 is the centre, 0; level 0.25 gives -0.5. Gain reads the same knob unscaled, so
  // setting either one changes the other.
  return knob_->level() * 2 - 1;
}

void MixerColumn::setPan(double p) {
  knob_->setLevel((p + 1) / 2);
}

double MixerColumn::gain() const {
  return knob_->level();
}

void MixerColumn::setGain(double g) {
  knob_->setLevel(g);
}

void MixerColumn::showGain() {
  tfGain_->setText("GAIN");
  tfGain_->setVisible(true);
}

void MixerColumn::setLevelMeter(double value, const std::string& side) {
  (side == "left" ? meterL_ : meterR_)->setLevel(value);
}

void MixerColumn::setMute(bool b) {
  b ? btnMute_->turnOn() : btnMute_->turnOff();
  mute_ = b;
}

void MixerColumn::setSolo(bool b) {
  b ? btnSolo_->turnOn() : btnSolo_->turnOff();
  solo_ = b;
}

void MixerColumn::init() {
  // Sends the volume as last stored, without looking at the handle or solo state again; after a
  // solo change elsewhere, refreshVolume is what brings it up to date.
  Utils::setVolume(channel.get(), volume());
  Utils::setPan(channel.get(), pan());
}

double MixerColumn::handleReading() const {
  // The inverse of setVolume's placing: 25 below the top of a travel of 100 reads 0.75. Without
  // any travel it reads full volume instead of dividing by zero.
  return travel_ > 0 ? 1 - (handle_->y() - handleTop()) / travel_ : 1;
}

void MixerColumn::placeHandle(double top) {
  handle_->setY(top);
}

void MixerColumn::refreshVolume() {
  // Starting from the handle each time is what brings the level back after a mute or solo, since
  // the stored value was overwritten with 0.
  volumePercentage_ = handleReading();
  if ((!solo_ && mixerArray().anySoloed()) || mute_) volumePercentage_ = 0;
  Utils::setVolume(channel.get(), volumePercentage_);
  Utils::setPan(channel.get(), pan());
}

void MixerColumn::doVolumeChange() {
  Ref<MixerColumn> self(this);  // a listener may end the song and this strip with it
  // Listeners run before this strip recomputes, so after a button click they still see the old
  // stored volume unless they refresh the strip themselves.
  dispatchEvent(Event(VOLUME_CHANGE));
  if (!disposed()) refreshVolume();
}

void MixerColumn::doHandleDown() {
  lastY_ = mouseY();
  dragging_ = true;
  // Subscribed only for the length of a drag; doHandleUp drops it again.
  handleUpSub_ = handle_->on(MouseEvent::MOUSE_UP, [this](Event&) { doHandleUp(); });
}

void MixerColumn::doHandleUp() {
  dragging_ = false;
  handleUpSub_.reset();
}

void MixerColumn::doEnterFrame() {
  if (dragging_) {
    const double y = mouseY();
    const double top = std::clamp(handle_->y() + (y - lastY_), handleTop(), handleTop() + travel_);
    // Updated even when the handle is held at an end, so it answers at once when the pointer turns
    // back: 30 past the bottom, a move of 5 up raises it by 5.
    lastY_ = y;
    placeHandle(top);
    volumePercentage_ = handleReading();
    doVolumeChange();
    // A listener may have destroyed the strip during the call, and the meters with it.
    if (disposed()) return;
  }
  if (!manual_) {
    meterL_->setLevel(channel ? channel->leftPeak() : 0);
    meterR_->setLevel(channel ? channel->rightPeak() : 0);
  }
}

void MixerColumn::destroy() {
  if (disposed()) return;
  Ref<MixerColumn> self(this);
  // Leaves the list first, so its solo no longer counts; the other strips hear of that only at
  // their next refresh.
  mixerArray().remove(this);
  subs_.clear();
  knob_->destroy();
  meterL_->destroy();
  meterR_->destroy();
  frameSub_.reset();
  // Ends a drag still under way, dropping the release listener before the handle is destroyed.
  doHandleUp();
  btnSolo_->destroy();
  btnMute_->destroy();
  btnArm_->destroy();
  handle_->destroy();
  if (nameTag_) nameTag_->destroy();
  // Gives up only this strip's reference; nothing here stops the sound.
  channel = nullptr;
  removeChildren();
  KVClip::destroy();
}

}  // namespace objects
