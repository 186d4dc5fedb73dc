/*
 * Runs one transfer at a time through a platform FileDownload and raises its events again as the
 * Downloader's own, so listeners never touch the task. download() ends the earlier transfer,
 * attaches handlers and starts; stop() undoes this and is shared by download(), cancel() and the
 * destructor. The static part hands out numbered file names from a counter kept in the store.
 */
#include "assets/Downloader.h"

#include "StoredKeys.h"
#include "Utils.h"
#include "UtilsAir.h"
#include "assets/DownloadEvent.h"
#include "objects/Tracer.h"
#include "platform/core/ErrorEvent.h"
#include "platform/net/FileDownload.h"
#include "platform/system/Files.h"

using platform::Event;
using platform::Files;
using platform::Ref;

namespace assets {

namespace {
// Past this many taken names in a row the folder is not ours to number.
constexpr int kMaxSkips = 10000;
}  // namespace

std::string Downloader::SAVE_FOLDER() {
  const std::string folder = Files::cacheDir() + "/" + FOLDER_NAME;
  Files::createFolder(folder);
  return folder;
}

// Counts up from the stored number until a name is free: with 4 stored and 5.mp3 present, ".mp3"
// gives 6.mp3 and stores 6. The counter moves only when a name is returned, so a refused suffix
// uses up no number.
std::string Downloader::nextIncrementedFile(const std::string& suffix) {
  const std::string folder = SAVE_FOLDER();
  long long n = UtilsAir::counterValue(Utils::getStoredValue(StoredKeys::transcriberFileIncrement));
  for (int skips = 0; skips < kMaxSkips; ++skips) {
    ++n;
    auto path = Files::childPath(folder, std::to_string(n) + suffix);
    if (!path) {
      Tracer::instance().doTrace("nextIncrementedFile() refused suffix: " + suffix);
      return "";
    }
    if (Files::exists(*path)) continue;
    Utils::setStoredValue(StoredKeys::transcriberFileIncrement, std::to_string(n));
    return *path;
  }
  Tracer::instance().doTrace("nextIncrementedFile() found no free number in " + folder);
  return "";
}

bool Downloader::fileExists(const std::string& pathOrUrl) {
  if (pathOrUrl.empty()) return false;
  if (Files::isFileUrl(pathOrUrl)) {
    // A file URL that cannot be turned into a path counts as no file.
    auto path = Files::pathFromUrl(pathOrUrl);
    return path && Files::isFile(*path);
  }
  return Files::isFile(pathOrUrl);
}

Downloader::Downloader() = default;

Downloader::~Downloader() {
  stop();
}

bool Downloader::running() const {
  return task_ && task_->running();
}

void Downloader::download(const std::string& url, const std::string& destination) {
  stop();
  url_ = url;
  destination_ = destination;
  task_ = platform::make<platform::FileDownload>();
  // A plain pointer is enough for the error handler: stop() clears the handlers before it lets go
  // of the task.
  platform::FileDownload* t = task_.get();
  subs_.push_back(t->on(OPEN, [this](Event&) {
    Ref<Downloader> self(this);
    dispatch(OPEN);
  }));
  subs_.push_back(
      t->on(PROGRESS, [this](Event& e) { doProgress(static_cast<platform::ProgressEvent&>(e)); }));
  subs_.push_back(t->on(platform::FileDownload::COMPLETE, [this](Event&) { doComplete(); }));
  subs_.push_back(t->on(platform::FileDownload::ERROR, [this, t](Event& e) {
    const auto& err = static_cast<platform::ErrorEvent&>(e);
    doError(err.text.empty() ? t->errorText() : err.text);
  }));
  // Started last, so that even an event raised during start() finds its handler.
  t->start(url, destination);
}

void Downloader::cancel() {
  stop();
  if (!destination_.empty() && Files::isFile(destination_)) Files::removeFile(destination_);
  // Forgotten so that a second cancel() cannot delete a file put there later.
  destination_.clear();
}

void Downloader::stop() {
  // Handlers go first, so nothing the task raises while being cancelled reaches our listeners.
  subs_.clear();
  if (task_) task_->cancel();
  task_ = nullptr;
}

void Downloader::doProgress(const platform::ProgressEvent& e) {
  Ref<Downloader> self(this);
  platform::ProgressEvent forwarded(PROGRESS, e.bytesLoaded, e.bytesTotal);
  dispatchEvent(forwarded);
}

void Downloader::doComplete() {
  // A listener may drop us, or start another transfer on us.
  Ref<Downloader> self(this);
  // Copied before the first event, because a listener of COMPLETE may call download() or cancel()
  // and change both members before the second event is built.
  const std::string url = url_, file = destination_;
  dispatch(COMPLETE);
  dispatchEvent(DownloadEvent(DownloadEvent::DOWNLOAD_COMPLETE, url, file));
}

void Downloader::doError(const std::string& text) {
  Ref<Downloader> self(this);
  const std::string url = url_, file = destination_;
  Tracer::instance().doTrace("download failed: " + url + ": " + text);
  dispatchEvent(DownloadEvent(DownloadEvent::ERROR, url, file, text));
}

}  // namespace assets
