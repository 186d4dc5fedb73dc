/*
 * Fetches one song's sound, turns two masks to show how far it has come, and gives the result to
 * the host. The constructor wires the drawing and calls start(), which subscribes to the loader;
 * from there the load ends in doComplete(), fail() or doCancel(). Each of these clears loadSubs_
 * first, so that a late loader event cannot run a second ending. They also hold a reference to the
 * dialog, since closing the window or calling the host may release it.
 */
#include "applications/transcriber/LoaderDialog.h"

#include "ServerSettings.h"
#include "applications/transcriber/SongDialogHost.h"
#include "assets/Downloader.h"
#include "platform/audio/Sound.h"
#include "platform/core/AppLoop.h"
#include "platform/core/ErrorEvent.h"
#include "platform/display/Container.h"
#include "platform/display/MouseEvent.h"
#include "platform/symbols/Symbol.h"
#include "platform/system/Files.h"
#include "utils/Preloader.h"
#include "utils/Utils.h"
#include "window/Win.h"
#include "window/WinButton.h"

using platform::Event;
using platform::make;
using platform::Ref;

namespace transcriber {

namespace {

constexpr double kHalfTurn = 180;

// Null when the half is missing or is no container, so callers test the result before turning it.
platform::DisplayObject* maskOf(platform::DisplayObject* half) {
  auto* c = dynamic_cast<platform::Container*>(half);
  return c ? c->getChildByName("myMask") : nullptr;
}

}  // namespace

LoaderDialog::LoaderDialog(SongDialogHost& host, const SongRecord& record,
                           window::DialogBoxManager* layer)
    : DialogBox(kDrawing, layer), host_(host), record_(record) {
  fitToBackground();
  if (auto* b = btnCancel()) {
    b->setTextCenter("Cancel");
    subs_.push_back(b->on(platform::MouseEvent::CLICK, [this](Event&) { doCancel(); }));
  }
  // Each half of the figure shows through its own mask; turning the mask uncovers it.
  for (const char* name : {"top", "bottom"}) {
    auto* half = dynamic_cast<platform::Container*>(piece(name));
    if (!half) continue;
    auto* fill = half->getChildByName("fill");
    auto* mask = half->getChildByName("myMask");
    if (fill && mask) fill->setMask(Ref<platform::DisplayObject>(mask));
  }
  start();
}

LoaderDialog::~LoaderDialog() = default;

window::WinButton* LoaderDialog::btnCancel() const {
  return dynamic_cast<window::WinButton*>(piece("btnCancel"));
}

std::string LoaderDialog::addressFor(const SongRecord& record) {
  const std::string a = record.file();
  if (a.empty()) return "";
  // The server case comes before the check on the disk, because here the file is a name in the
  // server's folder: "a.mp3" becomes the base address plus "/musicFolder/a.mp3".
  if (record.fromServer()) return ServerSettings::baseURL() + kMusicFolder + a;
  // A cached copy that the system cleared is fetched again from where it came from.
  if (!assets::Downloader::fileExists(a)) return record.source();
  // The loader takes file addresses; a bare path names the same file.
  return platform::Files::isFileUrl(a) ? a : platform::Files::fileUrl(a);
}

void LoaderDialog::start() {
  Ref<LoaderDialog> self(this);
  if (record_.file().empty()) {
    host_.doUploadFailure();
    if (window::Win* w = win()) w->closeWindow();
    return;
  }
  address_ = addressFor(record_);
  // A record without a file was settled above, so an empty address here means that the cached copy
  // is gone and the record's source is empty.
  if (address_.empty()) {
    fail("Its file " + record_.file() + " is gone and there is no address to fetch it from.");
    return;
  }
  loader_ = make<utils::Preloader>();
  deadline_.restart(platform::AppLoop::instance().now());
  loadSubs_.push_back(loader_->on(utils::Preloader::LOAD_PROGRESS, [this](Event&) {
    if (!loader_) return;
    showProgress(loader_->percentage());
    // A server too slow to wait for: the person would otherwise watch the ring for hours.
    if (sound_) {
      if (auto why = deadline_.giveUp(platform::AppLoop::instance().now(),
                                      static_cast<double>(sound_->bytesLoaded()),
                                      static_cast<double>(sound_->bytesTotal()))) {
        sound_->close();
        fail(*why);
      }
    }
  }));
  loadSubs_.push_back(
      loader_->on(utils::Preloader::LOAD_COMPLETE, [this](Event&) { doComplete(); }));
  sound_ = loader_->loadSound(address_);
  // Keeps the error text and ends nothing; doComplete() reports it once the loader says it has
  // finished.
  loadSubs_.push_back(sound_->on(platform::ErrorEvent::ERROR, [this](Event& e) {
    auto* err = dynamic_cast<platform::ErrorEvent*>(&e);
    error_ = err && !err->text.empty() ? err->text : "the sound did not load";
  }));
  // Listening starts after the handlers are attached, so that none of its events can come too
  // early for them.
  loader_->_listen();
  showProgress(0);
}

void LoaderDialog::showProgress(double fraction) {
  // A fraction of 0.25 gives d = 90: the top mask stands at 270 and the bottom one waits at 180.
  // At 0.75, d = 270: the top mask is at 0, its full turn, and the bottom one at 270.
  const double d = fraction * 2 * kHalfTurn;
  auto* topMask = maskOf(piece("top"));
  auto* bottomMask = maskOf(piece("bottom"));
  if (d < kHalfTurn) {
    if (bottomMask) bottomMask->setRotation(kHalfTurn);
    if (topMask) topMask->setRotation(kHalfTurn + d);
  } else {
    if (topMask) topMask->setRotation(0);
    if (bottomMask) bottomMask->setRotation(kHalfTurn + (d - kHalfTurn));
  }
}

double LoaderDialog::topMaskRotation() const {
  auto* m = maskOf(piece("top"));
  return m ? m->rotation() : 0;
}

double LoaderDialog::bottomMaskRotation() const {
  auto* m = maskOf(piece("bottom"));
  return m ? m->rotation() : 0;
}

void LoaderDialog::doComplete() {
  Ref<LoaderDialog> self(this);
  loadSubs_.clear();
  // Completion does not mean success: a failed load is sorted out first, then a sound that loaded
  // but has no frames, so the host never receives either.
  if (!sound_ || sound_->loadState() == platform::Sound::LoadState::Failed) {
    fail(error_.empty() ? "the sound did not load" : error_);
    return;
  }
  if (sound_->frames() == 0) {
    fail("The file holds no sound that could be played.");
    return;
  }
  showProgress(1);
  if (auto* s = dynamic_cast<platform::Symbol*>(drawing())) s->gotoLook(2);
  // Nothing is left to cancel.
  if (auto* b = btnCancel()) b->setTextCenter("Close");
  // Set before the host is called, so that loaded() is already true if the host asks during the
  // call.
  loaded_ = true;
  host_.openTranscribingUnit(sound_, record_);
}

void LoaderDialog::fail(const std::string& reason) {
  Ref<LoaderDialog> self(this);
  loadSubs_.clear();
  // Loader and sound are let go before the alert, so by the time it shows, sound() is null and no
  // load is left running through this dialog.
  if (loader_) {
    loader_->destroy();
    loader_ = nullptr;
  }
  sound_ = nullptr;
  // One block: the alert's blocks all start at the same place.
  utils::Utils::alert(std::string(kLoadFailure) + "\n" + reason);
  if (window::Win* w = win()) w->closeWindow();
}

// Also answers the button once it reads "Close". The loader is left for destroy() to release.
void LoaderDialog::doCancel() {
  Ref<LoaderDialog> self(this);
  loadSubs_.clear();
  if (window::Win* w = win()) w->closeWindow();
}

void LoaderDialog::destroy() {
  if (disposed()) return;
  Ref<LoaderDialog> self(this);
  subs_.clear();
  loadSubs_.clear();
  if (loader_) {
    loader_->destroy();
    loader_ = nullptr;
  }
  DialogBox::destroy();
}

}  // namespace transcriber
