#pragma once
// One song's player, the content of its own window: the song's name, where the song is
// and how long it is, a bar to seek along, the transport row, and the speed (25 % to
// 200 %). The song plays through a variable-rate player: at the set speed by resampling,
// or, with "Disable Pitch Shift" on, at half, normal or double speed (below, at or above
// 100 %). Playback loops: the position always stays inside the song.
//
// While its window is the active one the unit answers the transport's keys: space plays
// and stops, c or r go back, f forward, w to the start. With autoDisableKeyboard() the
// keys leave alone what a text field or an open dialog is being typed into.

#include <string>
#include <vector>

#include "applications/transcriber/SongRecord.h"
#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/core/WeakRef.h"
#include "window/WinContent.h"

class HorizontalValueSlider;
class KVButton;
class KVTextField;

namespace assets {
class MP3Pitch;
}  // namespace assets

namespace objects {
class PlayTransport;
}  // namespace objects

namespace platform {
class Event;
class Shape;
class Sound;
}  // namespace platform

namespace window {
class Win;
}  // namespace window

namespace transcriber {

class TranscribingUnit : public KVClip, public window::WinContent {
 public:
  // The content's size; its window is sized from the width.
  static constexpr double holderWidth = 560;
  static constexpr double kHeight = 400;
  static constexpr double kMinSpeed = 25, kMaxSpeed = 200, kNormalSpeed = 100;
  // How far rewind and fast-forward move, in seconds of the song.
  static constexpr double kSkipSeconds = 5;
  static constexpr double kFrameRate = 44100;
  // The speed buttons beside the slider.
  static constexpr double kPresets[] = {50, 75, 100};

  // Whether the keys give way to text fields and dialogs (the root turns it on).
  static bool autoDisableKeyboard();
  static void setAutoDisableKeyboard(bool on);

  TranscribingUnit();
  ~TranscribingUnit() override;

  // The window the unit lives in, set before init().
  window::Win* win() const { return win_.get(); }
  void setWin(window::Win* w);

  // Once: the decoded song and its record.
  void init(platform::Ref<platform::Sound> sound, const SongRecord& record);
  const SongRecord& xml() const { return record_; }
  platform::Sound* sound() const { return sound_.get(); }

  // True while the unit's window is the active one.
  virtual bool isActive() const;

  bool playing() const { return playing_; }
  void play();
  void stop();
  void togglePlay();
  void rewind();
  void fastForward();
  void fullRewind();
  // Where playback is (source frames, inside the song) and the song's length in frames.
  double position() const;
  double lengthFrames() const;
  void seek(double frame);
  // The speed in percent, held in [kMinSpeed, kMaxSpeed] and rounded to whole percent.
  double speed() const { return speed_; }
  void setSpeed(double percent);
  // Whether the player is in the octave modes ("Disable Pitch Shift").
  static bool octaveMode();

  // "m:ss.t" of a number of seconds.
  static std::string clockText(double seconds);

  // WinContent: the window stops the unit, then destroys it.
  void end() override;
  void _end() { end(); }
  bool hasDestroy() const override { return true; }
  void destroyContent() override { destroy(); }
  // Stops the song, lets go of the keys and the window, and leaves the application's list.
  void destroy() override;

  // Parts, for the owner and for tests.
  objects::PlayTransport* transport() const { return transport_.get(); }
  assets::MP3Pitch* player() const { return player_.get(); }
  HorizontalValueSlider* speedControl() const { return speedSlider_.get(); }
  const std::vector<platform::Ref<KVButton>>& speedPresets() const { return presets_; }
  KVTextField* titleField() const { return title_.get(); }
  KVTextField* readout() const { return readout_.get(); }
  KVTextField* modeField() const { return mode_.get(); }
  KVClip* seekBar() const { return seekBar_.get(); }

 private:
  void build();
  void applySpeed();
  void keepInside();
  void refresh();
  void drawSeekBar(double fraction);
  void seekToPointer();
  bool keyboardBusy() const;
  void doKeyDown(platform::Event& e);
  void doTick();

  platform::WeakRef<window::Win> win_;
  SongRecord record_;
  platform::Ref<platform::Sound> sound_;
  platform::Ref<assets::MP3Pitch> player_;
  bool playing_ = false;
  bool initialised_ = false;
  double speed_ = kNormalSpeed;
  bool settingSlider_ = false;
  double shownFraction_ = -1;
  std::string shownReadout_;

  platform::Ref<platform::Shape> panel_;
  platform::Ref<KVTextField> title_, readout_, mode_, speedLabel_;
  platform::Ref<KVClip> seekBar_;
  platform::Ref<platform::Shape> seekShape_;
  platform::Ref<objects::PlayTransport> transport_;
  platform::Ref<HorizontalValueSlider> speedSlider_;
  std::vector<platform::Ref<KVButton>> presets_;

  std::vector<platform::Subscription> subs_;
  platform::Subscription keySub_, tickSub_, seekMoveSub_, seekUpSub_, blockSub_;
};

}  // namespace transcriber
