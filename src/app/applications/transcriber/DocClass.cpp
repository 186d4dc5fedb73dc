/*
 * Builds the Transcriber's layered desktop, keeps its zoom and writes songs to local files. Zoom,
 * player type and the pointer to the current root sit in a RootState held by the Runtime, so the
 * static getters work without a root and fall back to defaults when there is no state. The zoom
 * should be set before buildDesktop(), which scales the holder from it. Later steps go through
 * changeScale(), which clamps, rescales and stores. destroy() takes the layers down from the top.
 */
#include "applications/transcriber/DocClass.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "StoredKeys.h"
#include "UtilsAir.h"
#include "applications/transcriber/LocalIndex.h"
#include "applications/transcriber/SongRecord.h"
#include "applications/transcriber/Transcriber.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/system/Files.h"
#include "utils/Utils.h"
#include "utils/UtilsAir.h"
#include "window/CursorManager.h"
#include "window/DialogBoxManager.h"

using namespace platform;

namespace transcriber {

namespace {

// What outlives one Transcriber within a run: the zoom, the player type and the root.
struct RootState {
  // Not owned. The root sets it when constructed and clears it when destroyed, provided it still
  // points to that root.
  DocClass* instance = nullptr;
  double stageScale = DocClass::kStartScale;
  std::string playerType;
};

// For readers and teardown: gives null when there is no Runtime or no state yet, where state()
// needs a current Runtime.
RootState* findState() {
  Runtime* r = Runtime::currentOrNull();
  return r ? r->find<RootState>() : nullptr;
}
RootState& state() {
  return Runtime::current().get<RootState>();
}

double clampScale(double s) {
  return std::clamp(s, DocClass::kMinScale, DocClass::kMaxScale);
}

}  // namespace

DocClass::DocClass(Stage* stage) : DocClassBase(stage) {
  setName("transcriber");
  state().instance = this;
  utils::Utils::stageScaleSource = [] { return DocClass::stageScale(); };
}

DocClass::~DocClass() {
  // The check keeps an older root from clearing the entry of a newer one that has since
  // registered.
  if (RootState* s = findState(); s && s->instance == this) s->instance = nullptr;
}

DocClass* DocClass::instance() {
  RootState* s = findState();
  return s ? s->instance : nullptr;
}

double DocClass::stageScale() {
  RootState* s = findState();
  return s ? s->stageScale : kStartScale;
}

void DocClass::setStageScale(double s) {
  // Clamping cannot stop NaN, since its comparisons are all false, so it is refused here and the
  // old zoom stays.
  if (!std::isfinite(s)) return;
  state().stageScale = clampScale(s);
}

const std::string& DocClass::playerType() {
  static const std::string none;
  RootState* s = findState();
  return s ? s->playerType : none;
}

void DocClass::setPlayerType(const std::string& type) {
  state().playerType = type;
}

std::string DocClass::scaleText(double s) {
  // The shortest form of a double takes at most 24 characters, so 32 are enough.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, s);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

// Leading spaces are skipped by hand because from_chars does not accept them. Text after the
// number is ignored, so "1.5x" reads as 1.5. Zero, negative and non-finite values are refused with
// out untouched; "9" is accepted and held at 4.
bool DocClass::readScale(const std::string& text, double& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && *first == ' ') ++first;
  double v = 0;
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end == first || !std::isfinite(v) || v <= 0) return false;
  out = clampScale(v);
  return true;
}

void DocClass::buildDesktop() {
  Stage* s = stage();
  backdrop_ = make<KVClip>();
  backdrop_->setName("backdrop");
  backdrop_->addChild(utils::Utils::fill(100, 100, kBackdropColour));
  addChild(backdrop_);

  holder_ = make<KVClip>();
  holder_->setName("holder");
  addChild(holder_);
  sizeHolder();
  // Every window registers with the cursor manager, so it starts before any is made; its
  // arrows stay above what is put beneath them.
  window::CursorManager::instance().init(*holder_);

  dialogBoxManager_ = make<window::DialogBoxManager>();
  // Both layers go in at index 0, so the application, added second, ends up beneath the dialogs,
  // and both lie beneath the cursor arrows.
  holder_->addChildAt(dialogBoxManager_, 0);
  clip_ = make<Transcriber>();
  holder_->addChildAt(clip_, 0);
  if (s) resize();
}

void DocClass::resize(Event* e) {
  if (disposed()) return;
  if (Stage* s = stage(); s && backdrop_) {
    backdrop_->setWidth(s->stageWidth());
    // The backdrop reaches from the root's top to the stage's bottom: a stage 800 high with the
    // root at 40 gives 760. A root below the stage's edge gives 0, not a negative height.
    backdrop_->setHeight(std::max(0.0, s->stageHeight() - y()));
  }
  DocClassBase::resize(e);
}

void DocClass::setY(double v) {
  DocClassBase::setY(v);
  // The backdrop's height depends on y, so each move has to recompute it.
  resize();
}

void DocClass::sizeHolder() {
  if (!holder_) return;
  holder_->setScaleX(stageScale());
  holder_->setScaleY(stageScale());
}

// Because of the limits, steps do not always undo each other: 2.7 up gives 4.05, held at 4, and 4
// down gives about 2.67.
void DocClass::changeScale(bool up) {
  // Divided, not multiplied by the reciprocal: Bigger then Smaller returns to the scale's
  // nearest representation the way the stored text expects.
  setStageScale(up ? stageScale() * kScaleStep : stageScale() / kScaleStep);
  // setStageScale() changes only the number; the desktop shows it after this call.
  sizeHolder();
  utils::UtilsAir::setStoredValue(StoredKeys::lastStageScale, scaleText(stageScale()));
}

void DocClass::bigger() {
  changeScale(true);
}
void DocClass::smaller() {
  changeScale(false);
}

std::string DocClass::saveFolder() {
  const std::string folder = Files::cacheDir() + "/" + kSaveFolder;
  if (!Files::isFolder(folder) && !Files::createFolder(folder)) return "";
  return folder;
}

std::string DocClass::localFileFromURL(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  // Only the last path component is kept, so "songs/one.mp3" becomes "transcriber_one.mp3" in the
  // save folder.
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  const std::string folder = saveFolder();
  if (folder.empty()) return "";
  return Files::childPath(folder, kLocalPrefix + last).value_or("");
}

bool DocClass::saveLocal(const std::vector<std::uint8_t>& bytes, const std::string& name,
                         const std::string& artist, const std::string& songName) {
  // The counter moves on before the file is written, so a failed save skips a number instead of
  // leaving it for the next one. With 7 stored and no name, the file is "transcriber__7.mp3" and 8
  // is stored. A named save uses up a number too, as its record's id.
  long long n = ::UtilsAir::counterValue(utils::UtilsAir::getStoredValue(StoredKeys::lastFilename));
  if (n < 1) n = 1;
  utils::UtilsAir::setStoredValue(StoredKeys::lastFilename, std::to_string(n + 1));

  const std::string fileName = name.empty() ? "_" + std::to_string(n) + ".mp3" : name;
  const std::string path = localFileFromURL(fileName);
  if (path.empty() || !Files::writeFile(path, bytes)) return false;

  // Added after the write succeeds, so the index gets no entry for a file that could not be
  // written.
  LocalIndex::add(SongRecord::local(n, Files::fileUrl(path), artist, songName));
  return true;
}

void DocClass::destroy() {
  Ref<DocClass> keep(this);
  if (disposed()) return;
  // The modal layer first, so no dialog outlives the desktop it opened on; the application
  // then ends every song with its window, and the window stack ends the cursor manager.
  if (dialogBoxManager_) {
    // Moved into a local, which holds the layer until its own destroy() has returned.
    Ref<window::DialogBoxManager> layer = std::move(dialogBoxManager_);
    layer->destroy();
  }
  if (clip_) {
    Ref<Transcriber> app = std::move(clip_);
    app->destroy();
  }
  holder_ = nullptr;
  backdrop_ = nullptr;
  removeChildren();
  utils::Utils::stageScaleSource = nullptr;
  if (RootState* s = findState(); s && s->instance == this) s->instance = nullptr;
  DocClassBase::destroy();
  dispose();
}

}  // namespace transcriber
