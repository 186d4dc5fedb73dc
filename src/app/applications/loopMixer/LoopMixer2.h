#pragma once
// The Mixer/Recorder's screen: it loads the catalog, shows one channel strip per track of
// the chosen song and plays every loop together, records microphone takes on armed strips
// while the rest plays, and lets the strip area be dragged sideways from the bar below it.
//
// Time: every loop and take of a pass starts on one mixer frame (they are all started in
// one handler, before the mixer runs again). A take is laid on the duplex clock with the
// stored latency taken off (see AudioRecorder::doRecordClick), so it is in time with the
// loops it was played against from its first frame; nothing else is shifted.

#include <cstdint>
#include <string>
#include <vector>

#include "applications/loopMixer/AudioRecorder.h"
#include "applications/loopMixer/Catalog.h"
#include "applications/loopMixer/MixerColumn.h"
#include "applications/loopMixer/SongPlayer.h"
#include "applications/loopMixer/TakeRecovery.h"
#include "assets/LoadDeadline.h"
#include "assets/Preloader.h"
#include "objects/Confirm.h"
#include "objects/KVButton.h"
#include "objects/KVClip.h"
#include "objects/KVTextField.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/display/Shape.h"

namespace loopMixer {

class SongPicker;

class LoopMixer2 : public KVClip, public SongPlayer {
 public:
  static constexpr const char* NO_CATALOG_ALERT =
      "The data file could not be found.  Please check what data file you are using by going "
      "to Settings.";
  static constexpr const char* NOT_LOADED_ALERT = "Song is not loaded yet.";
  static constexpr const char* NO_SONGS_ALERT =
      "The data file lists no songs.  Please check what data file you are using by going to "
      "Settings.";
  static constexpr const char* RECOVER_QUESTION =
      "Takes recorded earlier on this song were found. OK brings them back; CANCEL discards "
      "them.";
  static constexpr int kLoopForever = 2147483647;
  static constexpr double kButtonX = 7, kButtonY = 7, kButtonStep = 60;
  static constexpr double kButtonWidth = 100, kButtonHeight = 50;
  static constexpr double kColumnWidth = 114;
  static constexpr double kStripShare = 0.7;  // of the stage's height
  static constexpr double kArrowWidth = 30, kArrowHeight = 50, kArrowGap = 50;
  static constexpr const char* STOPPED_REASON = "loading was stopped";

  LoopMixer2();
  ~LoopMixer2() override;

  void playSong(int index) override;
  void doStop();
  // The STOP button: also stops the loops still coming (their strips say so).
  void doStopClick();
  void doPlayClick();
  void doRecClick();
  void doRandClick();
  void doOpenClick();
  // Takes back the latest recording pass: each strip recorded in it gets its take before.
  void doUndoClick();
  void doBackClick();
  void doForwardClick();
  void resize();
  void destroy() override;

  // What the screen holds, for the owner and for tests.
  bool catalogLoaded() const { return catalogLoaded_; }
  const Catalog& catalog() const { return catalog_; }
  bool loaded() const { return loaded_; }
  bool isStopped() const { return isStopped_; }
  int currentSongNum() const { return currentSongNum_; }
  int trackCount() const { return static_cast<int>(mixerArray_.size()); }
  objects::MixerColumn* column(int i) const { return mixerArray_.at(i).get(); }
  objects::AudioRecorder* recorder(int i) const { return recorderArray_.at(i).get(); }
  platform::Sound* sound(int i) const { return soundArray_.at(i).get(); }
  bool hasRecording(int i) const { return hasRecordingArray_.at(i); }
  double latencyOffset(int i) const { return latencyArray_.at(i); }
  const std::vector<platform::Ref<platform::SoundChannel>>& channels() const {
    return channelArray_;
  }
  // The mixer frame at which the latest pass started.
  std::int64_t passStartFrame() const { return passStartFrame_; }
  KVButton* btnOpen() const { return btnOpen_.get(); }
  KVButton* btnStop() const { return btnStop_.get(); }
  KVButton* btnPlay() const { return btnPlay_.get(); }
  KVButton* btnRec() const { return btnRec_.get(); }
  KVButton* btnRand() const { return btnRand_.get(); }
  KVButton* btnUndo() const { return btnUndo_.get(); }
  KVClip* transport() const { return transport_.get(); }
  KVClip* stripArea() const { return stripArea_.get(); }
  KVClip* scrollBar() const { return scrollBar_.get(); }
  KVTextField* loadingText() const { return loadingText_.get(); }
  SongPicker* songPicker() const { return songPicker_.get(); }
  assets::Preloader* songLoader() const { return songLoader_.get(); }
  Confirm* recoverQuestion() const { return recoverQuestion_.get(); }

 private:
  void doCatalogLoaded();
  void doCatalogError(const std::string& reason);
  void doSongLoaded();
  void doTrackFailed(int track, const std::string& reason);
  void doEnterFrame();
  void doTakesFound();
  void alertNoCatalog();
  void destroySong();
  void stopAllAudio();
  void startLoop(int track);
  void updateLoadingText();
  void abandonLoads(const std::string& reason);
  void placeLoadingText();
  void refreshUndo();
  double transportWidth() const;
  double homeX() const;
  void clampStripArea();
  platform::Ref<KVButton> addButton(const std::string& label, int slot, bool toggle,
                                    const std::string& downColor = "");

  // The catalog.
  platform::Ref<assets::Preloader> catalogLoader_, songLoader_;
  Catalog catalog_;
  bool catalogLoaded_ = false;
  std::string catalogError_;
  int currentSongNum_ = 0;
  int songIndex_ = -1;  // the song shown, -1 before the first
  bool isStopped_ = true;
  bool loaded_ = false;
  bool showingProgress_ = false;
  // While loading: the time left is shown, and loops too slow to wait for are given up
  // with what has arrived (a server that sends nothing is ended by the stall rule).
  assets::LoadDeadline deadline_;
  std::int64_t passStartFrame_ = -1;

  // One entry per track of the song shown.
  std::vector<platform::Ref<platform::Sound>> soundArray_;
  std::vector<platform::Ref<objects::MixerColumn>> mixerArray_;
  std::vector<platform::Ref<objects::AudioRecorder>> recorderArray_;
  std::vector<double> latencyArray_;
  std::vector<bool> hasRecordingArray_;
  std::vector<bool> armedInLastPass_;
  std::vector<platform::Ref<platform::SoundChannel>> channelArray_;
  std::vector<platform::Subscription> songSubs_;

  platform::Ref<TakeRecovery> recovery_;
  platform::Ref<Confirm> recoverQuestion_;
  std::vector<platform::Subscription> recoverySubs_;

  // The screen.
  platform::Ref<KVClip> backdrop_;
  platform::Ref<KVClip> transport_;
  platform::Ref<KVButton> btnOpen_, btnStop_, btnPlay_, btnRec_, btnRand_, btnUndo_;
  platform::Ref<KVTextField> loadingText_;
  platform::Ref<KVClip> scrollBar_, arrows_;
  platform::Ref<KVClip> stripArea_;
  platform::Ref<platform::Shape> stripMask_;
  platform::Ref<SongPicker> songPicker_;
  bool dragging_ = false;
  double lastMouseX_ = 0;
  // How far the strips are dragged left of their home (0 or less), kept across resizes.
  double scrolled_ = 0;

  std::vector<platform::Subscription> subs_;
  platform::Subscription resizeSub_, frameSub_;
};

}  // namespace loopMixer
