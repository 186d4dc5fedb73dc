/*
 * Runs the transcriber's desktop application: named commands from the menus and dialogs arrive at
 * small handlers, which open dialogs, pass view changes to the root DocClass, or open songs. A
 * picked song goes through openSongLoader() to a loader dialog, and openUnit() then gives the
 * decoded sound a window and a TranscribingUnit. The window and unit are held as a pair in units_,
 * which is what activeUnit() searches and removeTranscribingUnit() shrinks. On destroy() the units
 * are stopped first, then the base class ends the application, and the list is emptied last.
 */
#include "applications/transcriber/Transcriber.h"

#include <algorithm>

#include "ServerSettings.h"
#include "applications/transcriber/AboutWindow.h"
#include "applications/transcriber/BrowseDialog.h"
#include "applications/transcriber/DocClass.h"
#include "applications/transcriber/LoaderDialog.h"
#include "applications/transcriber/OpenDialog.h"
#include "applications/transcriber/OpenDialogLocal.h"
#include "applications/transcriber/TranscribingUnit.h"
#include "platform/audio/Sound.h"
#include "platform/display/Stage.h"
#include "platform/system/Browser.h"
#include "platform/system/Files.h"
#include "window/AlertBox.h"
#include "window/DialogBoxManager.h"
#include "window/Win.h"
#include "window/WindowManager.h"

using namespace platform;
using window::MenuItem;

namespace transcriber {

namespace {

// Both menu bars come from here and differ in one label only. The second string of each item is a
// command name and must match one registered in the Transcriber constructor.
window::MenuData menuWith(const char* fullscreenLabel) {
  return {
      {"File",
       {MenuItem("New", "browse"), MenuItem("Open", "openFile"), MenuItem("Open Demo", "openDemo"),
        MenuItem("Record", "record")}},
      {"View",
       {MenuItem("Rotate", "rotate"), MenuItem(fullscreenLabel, "fullscreen"),
        MenuItem("Bigger", "bigger"), MenuItem("Smaller", "smaller")}},
      {"Help", {MenuItem("About", "about")}},
  };
}

}  // namespace

const window::MenuData& Transcriber::defaultMenu() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const window::MenuData menu = menuWith("Fullscreen");
  return menu;
}

const window::MenuData& Transcriber::exitFullscreenMenu() {
  static const window::MenuData menu = menuWith("Exit Fullscreen");
  return menu;
}

Transcriber::Transcriber() {
  setName("Transcriber");
  command("browse", &Transcriber::browse);
  command("openFile", &Transcriber::openFile);
  command("openDemo", &Transcriber::openDemo);
  command("openFileLocal", &Transcriber::openFileLocal);
  command("record", &Transcriber::record);
  command("rotate", &Transcriber::rotate);
  command("fullscreen", &Transcriber::fullscreen);
  command("bigger", &Transcriber::bigger);
  command("smaller", &Transcriber::smaller);
  command("about", &Transcriber::about);
  command("save", &Transcriber::save);
  command("login", &Transcriber::login);
  command("confirmLogin", &Transcriber::confirmLogin);
  // Two names lead to the same handler, so "register" and "doRegister" both open the registration
  // page.
  command("register", &Transcriber::doRegister);
  command("doRegister", &Transcriber::doRegister);
  command("doUploadFailure", &Transcriber::doUploadFailure);
  command("init", &Transcriber::init);
  command("makeDropDownMenu", &Transcriber::makeDropDownMenu);
}

Transcriber::~Transcriber() = default;

void Transcriber::command(const char* name, void (Transcriber::*operation)()) {
  // The member pointer is bound to this object here, so each command can be called without
  // arguments.
  addCommand(name, [this, operation] { (this->*operation)(); });
}

void Transcriber::makeDropDownMenu() {
  setDropDownMenu(defaultMenu());
}

// Prefers the root's own layer and falls back to the shared one when there is no root or it has no
// layer. The result can still be null, which closeDialog() and alert() check for.
window::DialogBoxManager* Transcriber::dialogLayer() const {
  DocClass* root = DocClass::instance();
  if (root && root->dialogBoxManager()) return root->dialogBoxManager();
  return window::DialogBoxManager::instance();
}

void Transcriber::closeDialog() {
  if (window::DialogBoxManager* layer = dialogLayer()) layer->closeWindow();
}

void Transcriber::alert(const std::string& text) {
  window::DialogBoxManager* layer = dialogLayer();
  if (!layer) return;
  // The alert window owns the alert once it is made.
  auto box = make<window::AlertBox>(layer);
  box->setText(text);
}

void Transcriber::notYet(const std::string& what) {
  alert(what + " is not available in this version yet.");
}

// ---- Menu commands

void Transcriber::browse() {
  // The open dialog goes first, so the new one takes its place; the other dialog openers here keep
  // the same order.
  closeDialog();
  make<BrowseDialog>(*this, dialogLayer());
}

void Transcriber::openFile() {
  closeDialog();
  make<OpenDialog>(*this, false, dialogLayer());
}

void Transcriber::openDemo() {
  closeDialog();
  make<OpenDialog>(*this, true, dialogLayer());
}

void Transcriber::openFileLocal() {
  if (DocClass* root = DocClass::instance()) root->openLocal();
}

void Transcriber::openLocalDialog() {
  closeDialog();
  make<OpenDialogLocal>(*this, dialogLayer());
}

void Transcriber::record() {
  notYet("Recording");
}

void Transcriber::rotate() {
  if (DocClass* root = DocClass::instance()) root->rotate();
}

void Transcriber::fullscreen() {
  Stage* s = stage() ? stage() : Stage::current();
  if (!s) return;
  // The stage's own state decides the direction, not a flag kept here. The menu bar is swapped in
  // the same step, so its label offers the opposite action.
  if (s->fullScreen()) {
    s->requestFullScreen(false);
    setDropDownMenu(defaultMenu());
  } else {
    s->requestFullScreen(true);
    setDropDownMenu(exitFullscreenMenu());
  }
}

void Transcriber::bigger() {
  if (DocClass* root = DocClass::instance()) root->bigger();
}

void Transcriber::smaller() {
  if (DocClass* root = DocClass::instance()) root->smaller();
}

void Transcriber::about() {
  // The flag is passed on before it is cleared, so the first call hands over true and later ones
  // false. init() comes through here too and uses up that first time.
  AboutWindow::open(*this, firstKelvor);
  firstKelvor = false;
}

void Transcriber::init() {
  about();
}

void Transcriber::save() {
  notYet("Saving");
}

void Transcriber::login() {
  notYet("Logging in");
}

void Transcriber::confirmLogin() {
  closeDialog();
  alert(kLoggedInAs + loginName + ".");
}

void Transcriber::doRegister() {
  Browser::open(ServerSettings::baseURL() + "/register.php");
}

void Transcriber::doUploadFailure() {
  alert(kUploadFailure);
}

void Transcriber::openSongLoader(const SongRecord& record) {
  closeDialog();
  make<LoaderDialog>(*this, record, dialogLayer());
}

void Transcriber::uploadFile(const std::optional<std::string>& file, const std::string& artist,
                             const std::string& songName, const std::string& url) {
  // A picked file wins over the address: with both given, url is ignored. The result serves as
  // both addresses of the imported record.
  const std::string address = file ? Files::fileUrl(*file) : url;
  openSongLoader(SongRecord::imported("", address, address, artist, songName));
}

// ---- Songs

std::string Transcriber::unitTitle(const SongRecord& record) {
  // Artist "Ann" and song "Blue" give "Ann - Blue"; with an empty artist the separator is left out
  // too, giving "Blue".
  std::string title = record.artist();
  if (!title.empty()) title += " - ";
  return title + record.songName();
}

void Transcriber::openTranscribingUnit(Ref<Sound> sound, const SongRecord& record) {
  openUnit(std::move(sound), record);
}

// Returns null, with nothing listed, when no window can be had. Otherwise the unit gets its window
// before init(), and the pair is listed before init() as well, so the unit can already be found
// while it sets itself up.
TranscribingUnit* Transcriber::openUnit(Ref<Sound> sound, const SongRecord& record) {
  Ref<window::Win> win = newWindow();
  if (!win) return nullptr;
  // 560 for the unit plus 11 for the frame makes a window 571 wide.
  win->setWindowWidth(TranscribingUnit::holderWidth + kUnitWindowExtra);
  win->setWindowHeight(kUnitWindowHeight);
  win->setResizeable(false);
  win->setTitle(unitTitle(record));
  auto unit = make<TranscribingUnit>();
  unit->setWin(win.get());
  win->contentInside(unit);
  win->setContentW(TranscribingUnit::holderWidth);
  win->setContentH(kUnitScrollHeight);
  keepOnDesktop(*win);
  units_.push_back({win, unit});
  unit->init(std::move(sound), record);
  return unit.get();
}

void Transcriber::keepOnDesktop(window::Win& win) const {
  Stage* s = stage() ? stage() : Stage::current();
  if (!s) return;
  // The cascade may place a wide window partly beyond the stage's right edge, close button
  // and all; it moves left as far as it needs to.
  const double visible = s->stageWidth() / DocClass::stageScale();
  // With 800 visible, a 571 wide window at x 300 would end at 871, so it moves to 229. With only
  // 500 visible the difference is negative and x becomes 0, which keeps the left edge in view.
  if (win.x() + win.windowWidth() > visible) win.setX(std::max(0.0, visible - win.windowWidth()));
}

TranscribingUnit* Transcriber::activeUnit() const {
  for (const auto& e : units_)
    if (e.unit && e.unit->isActive()) return e.unit.get();
  return nullptr;
}

void Transcriber::removeTranscribingUnit(TranscribingUnit* unit) {
  auto it = std::find_if(units_.begin(), units_.end(),
                         [unit](const UnitEntry& e) { return e.unit.get() == unit; });
  // A unit that was never listed, or has already left, is ignored, so repeated calls do no harm.
  if (it == units_.end()) return;
  // The pair may hold the last references: let it go only once it is out of the list.
  UnitEntry gone = std::move(*it);
  units_.erase(it);
}

void Transcriber::destroy() {
  if (disposed()) return;
  // Holds a reference to this object until the function returns, since units_ is still used after
  // the base class has torn down.
  Ref<Transcriber> self(this);
  // No song plays on once the Transcriber is left: each unit stops before the window stack
  // ends its window.
  auto units = units_;
  // The loop walks a copy, so units leaving units_ cannot upset it. The copy also keeps each
  // window and unit alive until this function ends.
  for (auto& e : units)
    if (e.unit) e.unit->_end();
  window::Application::destroy();
  units_.clear();
}

}  // namespace transcriber
