/*
 * Runs the mixer screen: it loads the catalog, builds one strip, recorder and loop sound per track
 * of the chosen song, and drives them from the transport buttons. playSong() tears the old song
 * down and fills a set of parallel arrays that share the track number as index, so they must grow
 * and be cleared together. A pass then plays each track's take if it has one and its loop
 * otherwise, while REC records the armed tracks against the same start frame. Each frame updates
 * the loading text and any drag, and resize() lays everything out again.
 */
#include "applications/loopMixer/LoopMixer2.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "StoredKeys.h"
#include "Utils.h"
#include "applications/DocClassBase.h"
#include "applications/DocClassBaseMaster.h"
#include "applications/loopMixer/CatalogAddress.h"
#include "applications/loopMixer/MixerColumnList.h"
#include "applications/loopMixer/SongPicker.h"
#include "assets/KVEvent.h"
#include "objects/Alert.h"
#include "objects/Tracer.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/AppLoop.h"
#include "platform/core/ErrorEvent.h"
#include "platform/core/Event.h"
#include "platform/display/MouseEvent.h"
#include "platform/display/Stage.h"

using platform::Event;
using platform::make;
using platform::MouseEvent;
using platform::Ref;

namespace loopMixer {

namespace {

// The stored latency as the person typed it: leading white space, an optional sign, then
// the digits up to the first other character; no digits at all is 0.
int storedLatencyMs() {
  const std::string s = Utils::getStoredValue(StoredKeys::latency);
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long v = 0;
  // The digits stop counting once v reaches a million, so v never exceeds 9,999,999 and fits an
  // int. " 25ms" gives 25 and "-5" gives -5.
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && v < 1000000)
    v = v * 10 + (s[i++] - '0');
  return static_cast<int>(negative ? -v : v);
}

// An empty text counts as no reason, so the search goes on to the next kind of event and ends at
// the fallback.
std::string reasonOf(Event& e, const std::string& fallback) {
  auto* err = dynamic_cast<platform::ErrorEvent*>(&e);
  if (err && !err->text.empty()) return err->text;
  auto* kv = dynamic_cast<KVEvent*>(&e);
  if (kv && !kv->message.empty()) return kv->message;
  return fallback;
}

}  // namespace

LoopMixer2::LoopMixer2() {
  // 1. The catalog, from the address in use.
  catalogLoader_ = make<assets::Preloader>();
  subs_.push_back(catalogLoader_->on(assets::Preloader::XML_LOAD_COMPLETE,
                                     [this](Event&) { doCatalogLoaded(); }));
  subs_.push_back(catalogLoader_->on(KVEvent::ERROR, [this](Event& e) {
    doCatalogError(reasonOf(e, "the catalog did not load"));
  }));
  songLoader_ = make<assets::Preloader>();
  subs_.push_back(
      songLoader_->on(assets::Preloader::LOAD_COMPLETE, [this](Event&) { doSongLoaded(); }));

  // 2. The transport column.
  transport_ = make<KVClip>();
  btnOpen_ = addButton("OPEN", 0, false);
  btnStop_ = addButton("STOP", 1, false);
  btnPlay_ = addButton("PLAY", 2, true, "00cc00");
  btnRec_ = addButton("REC", 3, true, "cc0000");
  btnRand_ = addButton("RAND", 4, false);
  btnUndo_ = addButton("UNDO", 5, false);
  {
    // Six button steps without the gap below the last one, plus the top margin repeated at the
    // bottom. The column is scaled as a whole later, so these are unscaled units.
    const double h = kButtonY + 6 * kButtonStep - (kButtonStep - kButtonHeight) + kButtonY;
    platform::Graphics& g = transport_->graphics();
    g.beginFill(0x000000);
    g.drawRect(0, 0, kColumnWidth, h);
    g.endFill();
  }
  subs_.push_back(btnOpen_->on(KVEvent::CLICK, [this](Event&) { doOpenClick(); }));
  subs_.push_back(btnStop_->on(KVEvent::CLICK, [this](Event&) { doStopClick(); }));
  subs_.push_back(btnPlay_->on(KVEvent::CLICK, [this](Event&) { doPlayClick(); }));
  subs_.push_back(btnRec_->on(KVEvent::CLICK, [this](Event&) { doRecClick(); }));
  subs_.push_back(btnRand_->on(KVEvent::CLICK, [this](Event&) { doRandClick(); }));
  subs_.push_back(btnUndo_->on(KVEvent::CLICK, [this](Event&) { doUndoClick(); }));
  refreshUndo();

  // The desk's own dark ground under everything.
  backdrop_ = Utils::fill("1b1f24");
  backdrop_->setMouseEnabled(false);
  addChild(backdrop_);

  // 5. The strip area and its mask (below the transport, so the column stays on top).
  stripArea_ = make<KVClip>();
  addChild(stripArea_);
  stripMask_ = make<platform::Shape>();
  addChild(stripMask_);
  stripArea_->setMask(stripMask_);
  addChild(transport_);

  // 3. The loading text.
  loadingText_ = make<KVTextField>(20, "ffffff");
  loadingText_->setVisible(false);
  loadingText_->setMouseEnabled(false);

  // 4. The scroll bar and its arrows, which only decorate it.
  scrollBar_ = Utils::fill("111111");
  scrollBar_->setButtonMode(true);
  addChild(scrollBar_);
  arrows_ = make<KVClip>();
  {
    platform::Graphics& g = arrows_->graphics();
    for (int side = 0; side < 2; ++side) {
      for (int k = 0; k < 3; ++k) {
        // The left group starts at 0 and the right group at three arrow widths plus the gap,
        // making six widths and one gap in all. resize() uses the same sum to fit the arrows, so
        // both must change together.
        const double left = side * (3 * kArrowWidth + kArrowGap) + k * kArrowWidth;
        g.beginFill(0x666666);
        if (side == 0) {
          g.moveTo(left + kArrowWidth, 0);
          g.lineTo(left, kArrowHeight / 2);
          g.lineTo(left + kArrowWidth, kArrowHeight);
        } else {
          g.moveTo(left, 0);
          g.lineTo(left + kArrowWidth, kArrowHeight / 2);
          g.lineTo(left, kArrowHeight);
        }
        g.endFill();
      }
    }
  }
  arrows_->setButtonMode(true);
  addChild(arrows_);
  addChild(loadingText_);
  // The bar and the arrows act as one grip. Noting the pointer at the press makes the first
  // dragged frame move by the distance from there, not from the last drag's end.
  for (KVClip* grip : {scrollBar_.get(), arrows_.get()}) {
    subs_.push_back(grip->on(MouseEvent::MOUSE_DOWN, [this](Event&) {
      if (platform::Stage* s = DocClassBaseMaster::appStage()) lastMouseX_ = s->stageMouseX();
      dragging_ = true;
    }));
    subs_.push_back(grip->on(MouseEvent::MOUSE_UP, [this](Event&) { dragging_ = false; }));
  }
  frameSub_ = on(Event::ENTER_FRAME, [this](Event&) { doEnterFrame(); });

  // 6. Lay out, now and whenever the tool's root says so.
  if (DocClassBase::instance)
    resizeSub_ = DocClassBase::instance->on(KVEvent::RESIZE, [this](Event&) { resize(); });
  // There is no parent yet, so this pass takes the top offset as 0; the root calls resize() again
  // once it has added the screen.
  resize();

  // Loading starts last, because its handlers use the loaders, buttons and strip area made above.
  catalogLoader_->loadXML(CatalogAddress::current());
}

LoopMixer2::~LoopMixer2() = default;

// Slots count from 0 downwards. Only a toggle takes the down colours, and the transport handlers
// read its isDown to tell starting from stopping.
Ref<KVButton> LoopMixer2::addButton(const std::string& label, int slot, bool toggle,
                                    const std::string& downColor) {
  auto b = make<KVButton>(label);
  b->isPushbutton = toggle;
  if (toggle) {
    b->downColor = downColor;
    b->downTextColor = "ffffff";
  }
  b->setWidth(kButtonWidth);
  b->setHeight(kButtonHeight);
  b->setPosition(kButtonX, kButtonY + slot * kButtonStep);
  transport_->addChild(b);
  return b;
}

// ---------------------------------------------------------------------------------------
// The catalog

void LoopMixer2::doCatalogLoaded() {
  Ref<LoopMixer2> keep(this);
  if (disposed()) return;
  catalog_ = Catalog::parse(catalogLoader_->xml());
  // Set even when the catalog has no songs: later requests then end quietly at playSong()'s range
  // check and do not claim that the catalog failed to load.
  catalogLoaded_ = true;
  if (catalog_.songs.empty()) {
    Tracer::instance().doTrace("The catalog lists no songs.");
    make<Alert>(NO_SONGS_ALERT);
    return;
  }
  if (Utils::getStoredValue(StoredKeys::randomizeLoopMixer) == "1")
    doRandClick();
  else
    playSong(0);
}

void LoopMixer2::doCatalogError(const std::string& reason) {
  if (disposed()) return;
  // Kept beyond this alert, so that a later press of RAND or REC without a catalog can show the
  // same reason.
  catalogError_ = reason;
  Tracer::instance().doTrace(reason);
  alertNoCatalog();
}

void LoopMixer2::alertNoCatalog() {
  // The fixed text, then what went wrong, so the person can tell a typo from a server down.
  make<Alert>(catalogError_.empty()
                  ? std::string(NO_CATALOG_ALERT)
                  : std::string(NO_CATALOG_ALERT) + "\n\n(" + catalogError_ + ")");
}

// ---------------------------------------------------------------------------------------
// Songs

void LoopMixer2::playSong(int index) {
  // The reference keeps the screen alive through the alerts and callbacks below. An index outside
  // the catalog is dropped before anything is stopped, so the current song goes on.
  Ref<LoopMixer2> keep(this);
  if (disposed()) return;
  if (!catalogLoaded_) {
    alertNoCatalog();
    return;
  }
  if (index < 0 || index >= static_cast<int>(catalog_.songs.size())) return;
  // The old song is silenced before its columns, recorders and sounds are destroyed, and the strip
  // area goes back to its home so that the new song starts unscrolled.
  doStop();
  songLoader_->resetPreloader();
  scrolled_ = 0;
  stripArea_->setX(homeX());
  destroySong();

  // Until doSongLoaded() sets it again, PLAY answers with an alert.
  loaded_ = false;
  songIndex_ = index;
  const CatalogSong& song = catalog_.songs[static_cast<std::size_t>(index)];
  if (DocClassBaseMaster::instance) DocClassBaseMaster::instance->showBarText(song.name);

  std::vector<std::string> trackNames;
  for (std::size_t i = 0; i < song.tracks.size(); ++i) {
    const CatalogTrack& t = song.tracks[i];
    trackNames.push_back(t.name);
    auto column = make<objects::MixerColumn>(t.name);
    column->setVolume(t.volume);
    column->setMute(t.mute);
    column->setSolo(t.solo);
    column->setPan(t.pan);
    stripArea_->addChild(column);
    mixerArray_.push_back(column);
    recorderArray_.push_back(make<objects::AudioRecorder>(song.name, static_cast<int>(i), t.name));
    latencyArray_.push_back(0);
    hasRecordingArray_.push_back(false);
    armedInLastPass_.push_back(false);

    auto sound = make<platform::Sound>();
    const int track = static_cast<int>(i);
    // Subscribed before the load is asked for, and after the column has joined mixerArray_, so
    // even an immediate failure has a strip to appear on.
    songSubs_.push_back(sound->on(platform::ErrorEvent::ERROR, [this, track](Event& e) {
      doTrackFailed(track, reasonOf(e, "the loop did not load"));
    }));
    if (t.url.empty())
      doTrackFailed(track, "the catalog names no file for this track");
    else
      songLoader_->loadSound(catalog_.trackAddress(t), sound);
    // A track without a url still gets its silent sound here; skipping it would shift the sounds
    // of all later tracks against their strips.
    soundArray_.push_back(sound);
    // A change on one strip refreshes all strips in the shared list, not just its own;
    // destroySong() empties that list.
    songSubs_.push_back(column->on(objects::MixerColumn::VOLUME_CHANGE, [](Event&) {
      for (auto* s : objects::MixerColumn::mixerArray().strips()) s->refreshVolume();
    }));
  }
  for (auto& c : mixerArray_) c->refreshVolume();
  refreshUndo();

  showingProgress_ = true;
  // The clock starts with this song's loads. The progress state is set before listen(), so a
  // completion that follows can switch it off again.
  deadline_.restart(platform::AppLoop::instance().now());
  loadingText_->setVisible(true);
  updateLoadingText();
  songLoader_->listen();
  // The new columns have no size or place until this runs.
  resize();

  // Takes an earlier run left of this song are offered back once they have been read.
  recovery_ = make<TakeRecovery>(song.name, trackNames);
  recoverySubs_.push_back(recovery_->on(TakeRecovery::FOUND, [this](Event&) { doTakesFound(); }));
}

void LoopMixer2::doTrackFailed(int track, const std::string& reason) {
  // The range check guards the array access below. A failure only marks its strip and leaves the
  // other tracks alone; the trace counts from 1, so track 0 is logged as "Track 1".
  if (disposed() || track < 0 || track >= trackCount()) return;
  Tracer::instance().doTrace("Track " + std::to_string(track + 1) + " failed: " + reason);
  mixerArray_[static_cast<std::size_t>(track)]->showFailure(reason);
}

void LoopMixer2::doTakesFound() {
  Ref<LoopMixer2> keep(this);
  if (disposed() || !recovery_ || recovery_->takes().empty()) return;
  recoverQuestion_ = make<Confirm>(RECOVER_QUESTION);
  // The answers are held in recoverySubs_, which destroySong() clears, so a question left open
  // cannot put takes into the next song.
  recoverySubs_.push_back(recoverQuestion_->on(KVEvent::COMPLETE, [this](Event&) {
    if (!recovery_) return;
    for (const TakeRecovery::Take& t : recovery_->takes()) {
      // The take's track number comes from the earlier run, so one beyond the song's present
      // tracks is passed over.
      if (t.track >= trackCount()) continue;
      // A copy, because takes() is walked by const reference while restoreTake() is handed a
      // vector to move from.
      std::vector<float> frames = t.frames;
      recorderArray_[static_cast<std::size_t>(t.track)]->restoreTake(std::move(frames));
      // From the next pass on, this track plays its take and not its loop.
      hasRecordingArray_[static_cast<std::size_t>(t.track)] = true;
    }
    Tracer::instance().doTrace("Takes of an earlier run brought back.");
  }));
  recoverySubs_.push_back(recoverQuestion_->on(KVEvent::CANCEL, [this](Event&) {
    if (recovery_) recovery_->discard();
  }));
}

void LoopMixer2::destroySong() {
  // Dropped first, so that closing the question below cannot be taken for an answer and discard or
  // restore takes.
  recoverySubs_.clear();
  if (recoverQuestion_) {
    if (!recoverQuestion_->closed()) recoverQuestion_->destroy();
    recoverQuestion_ = nullptr;
  }
  if (recovery_) {
    recovery_->destroy();
    recovery_ = nullptr;
  }
  // Channels stop before the sounds they play are let go. The arrays are then emptied together,
  // which keeps the shared track index valid, and refreshUndo() simply finds no tracks.
  for (auto& ch : channelArray_) ch->stop();
  channelArray_.clear();
  songSubs_.clear();
  for (auto& c : mixerArray_) c->destroy();
  for (auto& r : recorderArray_) r->destroy();
  mixerArray_.clear();
  recorderArray_.clear();
  soundArray_.clear();
  latencyArray_.clear();
  hasRecordingArray_.clear();
  armedInLastPass_.clear();
  objects::MixerColumn::mixerArray().clear();
}

void LoopMixer2::doSongLoaded() {
  Ref<LoopMixer2> keep(this);
  if (disposed()) return;
  showingProgress_ = false;
  loadingText_->setVisible(false);
  loaded_ = true;
  if (!isStopped_) doPlayClick();
}

void LoopMixer2::doRandClick() {
  Ref<LoopMixer2> keep(this);
  if (!catalogLoaded_) {
    alertNoCatalog();
    return;
  }
  doStop();
  const int n = static_cast<int>(catalog_.songs.size());
  // With 4 songs a random value of 0.7 gives 2.8 and so song 2. With no songs the index is 0,
  // which playSong() turns away.
  playSong(static_cast<int>(std::floor(Utils::random() * n)));
}

void LoopMixer2::doOpenClick() {
  Ref<LoopMixer2> keep(this);
  // At most one picker exists: pressing OPEN again replaces the one before.
  if (songPicker_) {
    songPicker_->destroy();
    songPicker_ = nullptr;
  }
  songPicker_ = make<SongPicker>(this);
}

void LoopMixer2::doBackClick() {
  const int n = static_cast<int>(catalog_.songs.size());
  // playSong(0) sorts out why there is nothing to step through: it shows the alert when the
  // catalog never loaded and returns when it is empty. Otherwise stepping back from 0 in a list of
  // 3 leads to 2.
  if (n == 0) return playSong(0);
  currentSongNum_ = currentSongNum_ <= 0 ? n - 1 : currentSongNum_ - 1;
  playSong(currentSongNum_);
}

void LoopMixer2::doForwardClick() {
  const int n = static_cast<int>(catalog_.songs.size());
  if (n == 0) return playSong(0);
  // Wraps the other way: in a list of 3, the step after 2 is 0.
  currentSongNum_ = currentSongNum_ >= n - 1 ? 0 : currentSongNum_ + 1;
  playSong(currentSongNum_);
}

// ---------------------------------------------------------------------------------------
// Transport

void LoopMixer2::stopAllAudio() {
  // Leaves the buttons and isStopped_ alone, so PLAY and REC can silence the running pass and
  // start their own without looking stopped; doStop() adds that part.
  for (auto& ch : channelArray_) ch->stop();
  channelArray_.clear();
  for (auto& r : recorderArray_) r->doStopClick();
}

void LoopMixer2::doStop() {
  btnPlay_->turnOff();
  btnRec_->turnOff();
  stopAllAudio();
  isStopped_ = true;
  refreshUndo();
}

void LoopMixer2::startLoop(int track) {
  const auto i = static_cast<std::size_t>(track);
  // The channel is kept twice: the strip gets it before its init(), and channelArray_ holds it so
  // that stopAllAudio() can end the loop, which is asked to repeat forever.
  Ref<platform::SoundChannel> ch = soundArray_[i]->play(latencyArray_[i], kLoopForever);
  mixerArray_[i]->channel = ch;
  mixerArray_[i]->init();
  channelArray_.push_back(ch);
}

void LoopMixer2::doPlayClick() {
  Ref<LoopMixer2> keep(this);
  if (disposed()) return;
  if (!loaded_) {
    btnPlay_->turnOff();
    btnRec_->turnOff();
    make<Alert>(NOT_LOADED_ALERT);
    return;
  }
  // A button that is no longer down means the person released it, which ends the pass.
  if (!btnPlay_->isDown) {
    doStop();
    return;
  }
  stopAllAudio();
  btnRec_->turnOff();
  isStopped_ = false;
  // Everything below starts before the mixer runs again: on this one frame.
  passStartFrame_ = platform::AudioEngine::instance().mixedFrames();
  for (int i = 0; i < trackCount(); ++i) {
    // A take replaces its track's loop; the two are never started together.
    if (hasRecordingArray_[static_cast<std::size_t>(i)])
      recorderArray_[static_cast<std::size_t>(i)]->doPlayClick();
    else
      startLoop(i);
  }
  refreshUndo();
}

void LoopMixer2::doRecClick() {
  Ref<LoopMixer2> keep(this);
  if (disposed()) return;
  if (!catalogLoaded_) {
    alertNoCatalog();
    doStop();
    return;
  }
  if (!btnRec_->isDown) {
    doStop();
    return;
  }
  stopAllAudio();
  btnPlay_->turnOff();
  // The input hears the output this late; the takes are laid that much earlier.
  const int latencyMs = std::max(0, storedLatencyMs());
  // Milliseconds times 44.1 in whole numbers, rounded half up: 10 ms gives 441 frames and 25 ms
  // gives 1103. The 64-bit product matters, as the largest stored value would overflow 32 bits.
  const std::int64_t roundTrip = (std::int64_t{latencyMs} * 441 + 5) / 10;
  passStartFrame_ = platform::AudioEngine::instance().mixedFrames();
  bool anyArmed = false;
  for (int i = 0; i < trackCount(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    isStopped_ = false;
    if (mixerArray_[k]->isArmed) {
      anyArmed = true;
      // Each armed track gets the same start frame and round trip, so the takes of one pass line
      // up with each other. The mark below makes the next pass play the take.
      recorderArray_[k]->doRecordClick(passStartFrame_, roundTrip);
      hasRecordingArray_[k] = true;
    } else if (hasRecordingArray_[k]) {
      recorderArray_[k]->doPlayClick();
    } else {
      startLoop(i);
    }
  }
  // A pass without an armed track leaves the marks as they were, so listening back after a
  // recording does not take away the chance to undo it.
  if (anyArmed) {
    for (int i = 0; i < trackCount(); ++i)
      armedInLastPass_[static_cast<std::size_t>(i)] =
          mixerArray_[static_cast<std::size_t>(i)]->isArmed;
  }
  refreshUndo();
}

void LoopMixer2::doUndoClick() {
  Ref<LoopMixer2> keep(this);
  if (disposed()) return;
  bool any = false;
  for (int i = 0; i < trackCount(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!armedInLastPass_[k]) continue;
    // The mark is cleared even when the recorder has nothing to undo, so each recording pass can
    // be undone once.
    armedInLastPass_[k] = false;
    if (!recorderArray_[k]->canUndo()) continue;
    // Playback stops just once, before the first take changes, and not at all when nothing can be
    // undone.
    if (!any) doStop();
    any = true;
    recorderArray_[k]->undoTake();
    // If an earlier take remains, the track goes on playing that; if not, it falls back to its
    // loop.
    hasRecordingArray_[k] = recorderArray_[k]->hasTake();
  }
  refreshUndo();
}

void LoopMixer2::refreshUndo() {
  bool can = false;
  for (int i = 0; i < trackCount(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    // One track that can be undone is enough, but a track still recording does not count, so UNDO
    // stays off while the only candidates are being recorded.
    can = can ||
          (armedInLastPass_[k] && recorderArray_[k]->canUndo() && !recorderArray_[k]->recording());
  }
  btnUndo_->setAlpha(can ? 1.0 : 0.4);
  btnUndo_->setMouseEnabled(can);
}

// ---------------------------------------------------------------------------------------
// Frames, dragging and layout

void LoopMixer2::doEnterFrame() {
  if (disposed()) return;
  if (showingProgress_) updateLoadingText();
  // A recording pass that stopped by itself (the microphone refused) lets UNDO come back.
  if (btnUndo_->mouseEnabled() == false) refreshUndo();
  if (!dragging_) return;
  platform::Stage* s = DocClassBaseMaster::appStage();
  if (!s) return;
  const double mx = s->stageMouseX();
  // The pointer's movement in the screen's own units.
  const double scale = std::abs(scaleX()) > 0 ? scaleX() : 1;
  stripArea_->setX(stripArea_->x() + (mx - lastMouseX_) / scale);
  lastMouseX_ = mx;
  clampStripArea();
}

void LoopMixer2::updateLoadingText() {
  const double p = songLoader_->percentage();
  // The share is turned into a whole percentage, so 0.426 reads "43%".
  std::string text = std::to_string(static_cast<long long>(std::llround(p * 100))) + "%";
  // The time left, from the pace so far; a load too slow to wait for is given up.
  const double now = platform::AppLoop::instance().now();
  const double got = songLoader_->bytesLoaded(), total = songLoader_->bytesTotal();
  // Giving up comes before the text is written, and the method returns at once, since abandoning
  // the loads can change the state this text describes.
  if (auto why = deadline_.giveUp(now, got, total)) {
    abandonLoads(*why);
    return;
  }
  if (auto left = deadline_.msLeft(now, got, total))
    text += "  " + assets::LoadDeadline::leftText(*left);
  loadingText_->setText(text);
  placeLoadingText();
}

void LoopMixer2::abandonLoads(const std::string& reason) {
  Ref<LoopMixer2> keep(this);
  // Only tracks whose sound the loader hands back are marked as failed; the others keep what they
  // have. soundArray_ owns the sounds, so comparing the pointers is enough.
  const std::vector<platform::Sound*> gone = songLoader_->abandonLoading();
  for (int i = 0; i < trackCount(); ++i)
    if (std::find(gone.begin(), gone.end(), soundArray_[static_cast<std::size_t>(i)].get()) !=
        gone.end())
      doTrackFailed(i, reason);
}

void LoopMixer2::doStopClick() {
  Ref<LoopMixer2> keep(this);
  if (disposed()) return;
  // While a song is loading, STOP also gives up the loads that are still open; afterwards it only
  // stops the pass.
  if (showingProgress_ && !loaded_) abandonLoads(STOPPED_REASON);
  doStop();
}

void LoopMixer2::placeLoadingText() {
  const double tw = transportWidth();
  // The text is centred by its own width, so this has to run again after each change of wording.
  // It sits under the transport column, level with the scroll bar.
  loadingText_->setX((tw - loadingText_->width()) / 2);
  loadingText_->setY(scrollBar_->y() + (scrollBar_->height() - loadingText_->height()) / 2);
}

double LoopMixer2::transportWidth() const {
  return transport_->width();
}

double LoopMixer2::homeX() const {
  return transportWidth();
}

void LoopMixer2::clampStripArea() {
  const double home = homeX();
  // Right: never past the transport column. Left: the last strip stays in view.
  const double visible = scrollBar_->width();
  double content = 0;
  // The right edge of the furthest strip, in the strip area's own units; 0 without strips.
  for (auto& c : mixerArray_) content = std::max(content, c->x() + c->width());
  // With home 100, 400 visible and 900 of content, the area may move between -400 and 100. With
  // 300 of content the minimum is home itself, so it cannot move, and the lower bound never passes
  // the upper one as std::clamp requires.
  const double leftmost = std::min(home, home + visible - content);
  stripArea_->setX(std::clamp(stripArea_->x(), leftmost, home));
  // Zero or negative: the distance from home, which resize() applies again when home moves.
  scrolled_ = stripArea_->x() - home;
}

void LoopMixer2::resize() {
  if (disposed()) return;
  platform::Stage* s = DocClassBaseMaster::appStage();
  if (!s) return;
  const double w = s->stageWidth(), h = s->stageHeight();
  // The root sits below the hub's top bar.
  const double top = parent() ? parent()->y() : 0;
  const double stripH = kStripShare * h;
  backdrop_->setPosition(0, 0);
  backdrop_->setWidth(w);
  // The stage height includes the part above the root, so top is taken off. The lower limit of 1
  // keeps the size positive in a very small window.
  backdrop_->setHeight(std::max(1.0, h - top));

  // Back to natural size first, so repeated layouts do not build on the last scale; the height
  // then sets the scale and the width follows it, keeping the proportions.
  transport_->setScaleX(1);
  transport_->setScaleY(1);
  Utils::scaleToHeight(*transport_, stripH);
  transport_->setScaleX(transport_->scaleY());
  transport_->setPosition(0, 0);
  const double tw = transportWidth();

  for (std::size_t i = 0; i < mixerArray_.size(); ++i) {
    objects::MixerColumn& c = *mixerArray_[i];
    c.setScaleX(1);
    c.setScaleY(1);
    Utils::scaleToHeight(c, stripH);
    c.setScaleX(c.scaleY());
    // Uses the width after scaling. Each strip is placed by its own width times its number, so
    // they meet edge to edge only while they are equally wide.
    c.setPosition(static_cast<double>(i) * c.width(), 0);
  }

  scrollBar_->setPosition(tw, stripH);
  scrollBar_->setWidth(std::max(1.0, w - tw));
  // What is left below the strips: a stage of 800 with strips of 600 and a top of 40 leaves 160.
  scrollBar_->setHeight(std::max(1.0, h - stripH - top));

  arrows_->setScaleX(1);
  arrows_->setScaleY(1);
  // Half the bar's height, narrower when the bar is (a tall, narrow window).
  const double arrowsW = 6 * kArrowWidth + kArrowGap;
  const double arrowScale =
      std::min(scrollBar_->height() / 2 / kArrowHeight, 0.8 * scrollBar_->width() / arrowsW);
  arrows_->setScaleX(arrowScale);
  arrows_->setScaleY(arrowScale);
  arrows_->setPosition(tw + (scrollBar_->width() - arrows_->width()) / 2,
                       stripH + (scrollBar_->height() - arrows_->height()) / 2);

  platform::Graphics& g = stripMask_->graphics();
  // Without this, each layout would add its rectangle to the earlier ones and the mask could never
  // shrink.
  g.clear();
  g.beginFill(0x000000);
  // On whole pixels, so the renderer clips with it instead of masking through a layer.
  const double maskX = std::round(tw);
  // Both edges are rounded and then subtracted: a column of 100.4 and a bar of 299.3 give edges
  // 100 and 400, so a width of 300.
  g.drawRect(maskX, 0, std::round(tw + scrollBar_->width()) - maskX, std::round(stripH));
  g.endFill();
  // The strips keep how far they were dragged from their home, which moves with the column.
  stripArea_->setX(tw + scrolled_);
  // Runs after the new sizes are set, since a wider window may leave less to scroll; it also
  // brings scrolled_ up to date.
  clampStripArea();
  placeLoadingText();
}

void LoopMixer2::destroy() {
  if (disposed()) return;
  // Holds the screen until the end, as the steps below drop references and callbacks that may be
  // its last.
  Ref<LoopMixer2> keep(this);
  resizeSub_.reset();
  catalogLoader_->destroy();
  showingProgress_ = false;
  // Layout and frame updates are cut off before the song and strips go, because both walk the
  // arrays that destroySong() empties.
  frameSub_.reset();
  songLoader_->destroy();
  destroySong();
  stripArea_->destroy();
  subs_.clear();
  for (KVButton* b : {btnOpen_.get(), btnStop_.get(), btnPlay_.get(), btnRec_.get(), btnRand_.get(),
                      btnUndo_.get()})
    b->destroy();
  if (songPicker_) {
    // The picker was given this screen as its owner, so it goes before the screen's base is
    // destroyed.
    songPicker_->destroy();
    songPicker_ = nullptr;
  }
  dragging_ = false;
  KVClip::destroy();
}

}  // namespace loopMixer
