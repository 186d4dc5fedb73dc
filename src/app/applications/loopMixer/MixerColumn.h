#pragma once
// One channel strip of the loop mixer: a volume fader between two level meters, a pan knob
// and the S (solo), M (mute) and R (record-arm) toggles, with the track's name up the left
// side when it has one. It sets the volume and pan of the channel its owner gives it and
// shows that channel's peaks; in manual use the owner feeds the meters and the knob is an
// input gain.
//
// Solo works across the desk: while any live strip (MixerColumnList) is soloed, every
// strip that is not is silent. Mute wins over solo. The channel glides to each new volume
// and pan, so neither the fader nor the buttons click.

#include <string>
#include <vector>

#include "objects/KVButton.h"
#include "objects/KVClip.h"
#include "objects/KVTextField.h"
#include "objects/Knob2.h"
#include "objects/LevelMeter.h"
#include "platform/audio/SoundChannel.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Shape.h"

namespace objects {

class MixerColumnList;

class MixerColumn : public KVClip {
 public:
  // Raised when the strip's volume, mute or solo changes; owners refresh every strip.
  static constexpr const char* VOLUME_CHANGE = "volumeChange";
  // Kept for owners that name it: pan goes straight to the channel and raises nothing.
  static constexpr const char* PAN_CHANGE = "panChange";

  // Where the meters sit and how far below their top the fader's travel starts.
  static constexpr double kMeterX = 7, kRightMeterX = 50, kMeterY = 60;
  static constexpr double kHandleX = 25.5, kHandleOffset = 8;

  explicit MixerColumn(const std::string& name = "");
  ~MixerColumn() override;

  // Every live strip.
  static MixerColumnList& mixerArray();

  // 0 when muted, else the volume last computed.
  double volume() const;
  // Moves the handle to the level and raises VOLUME_CHANGE; the channel is not touched.
  void setVolume(double v);
  // −1 (left) … 1 (right), from the knob; the channel is not touched.
  double pan() const;
  void setPan(double p);
  // The knob's level itself, 0 … 1.
  double gain() const;
  void setGain(double g);
  // Relabels the knob "GAIN".
  void showGain();
  bool manual() const { return manual_; }
  void setManual(bool b) { manual_ = b; }
  // "left" sets the left meter, any other side the right one.
  void setLevelMeter(double value, const std::string& side = "left");

  // Light or clear the button and set the flag: no event, nothing recomputed.
  void setMute(bool b);
  void setSolo(bool b);
  bool mute() const { return mute_; }
  bool solo() const { return solo_; }

  // Gives a new channel the strip's current volume and pan.
  void init();
  // Recomputes the audible volume from the handle, mute and the desk's solo state, and
  // sends it and the pan to the channel.
  void refreshVolume();

  // The sound this strip controls; owners replace it (then call init) with each new start.
  platform::Ref<platform::SoundChannel> channel;
  // Read by the loop mixer when recording starts.
  bool isArmed = false;

  // The handle's range of movement and where its top edge sits at full volume.
  double travel() const { return travel_; }
  double handleTop() const { return meterY_ + kHandleOffset; }
  bool dragging() const { return dragging_; }

  KVButton* soloButton() const { return btnSolo_.get(); }
  KVButton* muteButton() const { return btnMute_.get(); }
  KVButton* armButton() const { return btnArm_.get(); }
  KVClip* volumeHandle() const { return handle_.get(); }
  Knob2* knob() const { return knob_.get(); }
  LevelMeter* leftMeter() const { return meterL_.get(); }
  LevelMeter* rightMeter() const { return meterR_.get(); }
  KVTextField* tfGain() const { return tfGain_.get(); }
  // The band with the track's name, or null.
  KVClip* nameTag() const { return nameTag_.get(); }

  // Marks a strip whose loop could not be had: a red plate over the meters saying so, with
  // the reason in small type. The buttons stay usable, so solo still counts across the desk.
  void showFailure(const std::string& reason);
  KVClip* failureTag() const { return failureTag_.get(); }
  KVTextField* failureText() const { return failureText_.get(); }

  // Leaves the desk's list, stops listening and drops the channel, then the base destroy.
  void destroy() override;

 private:
  platform::Ref<platform::Shape> panel_, groove_;
  platform::Ref<platform::DisplayObject> scale_, cap_;  // art; null without the symbols
  platform::Ref<KVButton> btnSolo_, btnMute_, btnArm_;
  platform::Ref<LevelMeter> meterL_, meterR_;
  platform::Ref<KVClip> handle_;
  platform::Ref<Knob2> knob_;
  platform::Ref<KVTextField> tfGain_;
  platform::Ref<KVClip> nameTag_;
  platform::Ref<KVClip> failureTag_;
  platform::Ref<KVTextField> failureText_;
  std::vector<platform::Subscription> subs_;
  platform::Subscription frameSub_, handleUpSub_;

  bool solo_ = false, mute_ = false, manual_ = false;
  double volumePercentage_ = 1;
  double meterY_ = kMeterY;
  double travel_ = 0;
  bool dragging_ = false;
  double lastY_ = 0;

  platform::Ref<KVButton> makeToggle(const std::string& label, double x,
                                     const std::string& downColor);
  void drawPanel();
  void addNameTag(const std::string& name);
  double handleReading() const;
  void placeHandle(double top);
  void doVolumeChange();
  void doHandleDown();
  void doHandleUp();
  void doEnterFrame();
};

}  // namespace objects
