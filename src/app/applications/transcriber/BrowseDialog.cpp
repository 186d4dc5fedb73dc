/*
 * Collects an MP3 address or a picked file, with artist and song name, and passes one of the two
 * to the host. The constructor wires the buttons and the Tab order to the pieces the drawing has.
 * Browse runs a file picker whose answer arrives later through doPicked(), which remembers the
 * path for doLoad(). The accessors look their piece up by name on each call and give null when it
 * is absent or of another type, so callers check first.
 */
#include "applications/transcriber/BrowseDialog.h"

#include "applications/transcriber/SongDialogHost.h"
#include "objects/Alert.h"
#include "platform/display/KeyCode.h"
#include "platform/display/KeyboardEvent.h"
#include "platform/display/MouseEvent.h"
#include "platform/display/Stage.h"
#include "platform/system/Clipboard.h"
#include "platform/system/FilePicker.h"
#include "platform/system/Files.h"
#include "platform/text/TextField.h"
#include "utils/Utils.h"
#include "window/Win.h"
#include "window/WinButton.h"

using platform::Event;
using platform::make;
using platform::Ref;

namespace transcriber {

namespace {

constexpr const char* kMP3Ending = ".mp3";

// Compares the last four characters exactly, case included: "a.mp3" passes, while "a.MP3" and
// "a.mp3?x=1" do not. The size test comes first so that a shorter text never makes the start
// position wrap around.
bool endsWithMP3(const std::string& s) {
  const std::string e = kMP3Ending;
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

}  // namespace

BrowseDialog::BrowseDialog(SongDialogHost& host, window::DialogBoxManager* layer)
    : DialogBox(kDrawing, layer), host_(host) {
  fitToBackground();
  struct Btn {
    window::WinButton* b;
    const char* label;
    void (BrowseDialog::*fn)();
  };
  for (const Btn& x : {Btn{btnOK(), "Load", &BrowseDialog::doLoad},
                       Btn{btnCancel(), "Cancel", &BrowseDialog::doCancel},
                       Btn{btnBrowse(), "Browse", &BrowseDialog::doBrowse},
                       Btn{btnPaste(), "Paste", &BrowseDialog::doPaste}}) {
    if (!x.b) continue;
    x.b->setTextCenter(x.label);
    // Copied out because x is gone after this pass of the loop, while the click handler lives on
    // in subs_.
    auto fn = x.fn;
    subs_.push_back(x.b->on(platform::MouseEvent::CLICK, [this, fn](Event&) { (this->*fn)(); }));
  }
  // Tab walks the fields in the order they are filled in: artist, song name, address.
  {
    for (platform::TextField* f : {artist(), songName(), url()}) {
      if (!f) continue;
      subs_.push_back(f->on(platform::KeyboardEvent::KEY_DOWN, [this, f](Event& e) {
        auto& k = static_cast<platform::KeyboardEvent&>(e);
        if (k.keyCode != platform::KeyCode::Tab) return;
        platform::TextField* order[] = {artist(), songName(), url()};
        for (int i = 0; i < 3; ++i) {
          if (order[i] != f) continue;
          // Adding 2 modulo 3 is one step back. From artist (0), Tab goes to songName (1) and
          // Shift+Tab wraps to url (2); from url (2), Tab gives 3 % 3 = 0, artist.
          platform::TextField* next = order[(i + (k.shiftKey ? 2 : 1)) % 3];
          if (next && next->stage()) next->stage()->setFocus(next);
          break;
        }
      }));
    }
  }
}

BrowseDialog::~BrowseDialog() = default;

platform::TextField* BrowseDialog::artist() const {
  return dynamic_cast<platform::TextField*>(piece("artist"));
}
platform::TextField* BrowseDialog::songName() const {
  return dynamic_cast<platform::TextField*>(piece("songName"));
}
platform::TextField* BrowseDialog::url() const {
  return dynamic_cast<platform::TextField*>(piece("url"));
}
platform::TextField* BrowseDialog::file() const {
  return dynamic_cast<platform::TextField*>(piece("file"));
}
window::WinButton* BrowseDialog::btnOK() const {
  return dynamic_cast<window::WinButton*>(piece("btnOK"));
}
window::WinButton* BrowseDialog::btnCancel() const {
  return dynamic_cast<window::WinButton*>(piece("btnCancel"));
}
window::WinButton* BrowseDialog::btnBrowse() const {
  return dynamic_cast<window::WinButton*>(piece("btnBrowse"));
}
window::WinButton* BrowseDialog::btnPaste() const {
  return dynamic_cast<window::WinButton*>(piece("btnPaste"));
}

void BrowseDialog::doPaste() {
  auto text = platform::Clipboard::text();
  // An empty clipboard result leaves the address as it was.
  if (text && url()) url()->setText(*text);
}

void BrowseDialog::doBrowse() {
  if (!platform::FilePicker::available()) {
    make<Alert>(kNoPicker);
    return;
  }
  // One chooser at a time: a second click while it is open does nothing, so the picker in use is
  // not replaced before it answers.
  if (picker_ && picker_->busy()) return;
  // Handlers of the previous picker go before the new one takes its place, so the list holds just
  // the current picker's.
  pickerSubs_.clear();
  picker_ = make<platform::FilePicker>();
  pickerSubs_.push_back(picker_->on(platform::FilePicker::SELECT, [this](Event&) { doPicked(); }));
  pickerSubs_.push_back(picker_->on(platform::FilePicker::ERROR, [this](Event& e) {
    auto* err = dynamic_cast<platform::ErrorEvent*>(&e);
    utils::Utils::alert("The file chooser failed: " + (err ? err->text : std::string()));
  }));
  // A false return with an empty error text is passed over silently; only a failure that carries a
  // message is shown.
  if (!picker_->browse("Open", {{"MP3 Files (.mp3)", "*.mp3"}}) && !picker_->error().empty())
    utils::Utils::alert("The file chooser could not be opened: " + picker_->error());
}

void BrowseDialog::doPicked() {
  if (!picker_) return;
  // Kept apart from the file field, which only displays the path as a file URL; doLoad() reads
  // this value and not the field. A later pick replaces it.
  picked_ = picker_->path();
  if (file()) file()->setText(platform::Files::fileUrl(*picked_));
}

void BrowseDialog::doLoad() {
  // Keeps the dialog alive through the host call, in case the host lets go of it there.
  Ref<BrowseDialog> self(this);
  const std::string a = artist() ? artist()->text() : "";
  const std::string s = songName() ? songName()->text() : "";
  if (picked_) {
    // A picked file wins over whatever the address field holds.
    const auto f = picked_;
    host_.uploadFile(f, a, s, "");
    return;
  }
  const std::string u = url() ? url()->text() : "";
  if (u.empty()) {
    utils::Utils::alert(kNothingChosen);
    return;
  }
  // Only typed or pasted addresses are tested for the ending; a picked file has already been
  // handed over above.
  if (!endsWithMP3(u)) {
    utils::Utils::alert(kNotMP3);
    return;
  }
  host_.uploadFile(std::nullopt, a, s, u);
}

void BrowseDialog::doCancel() {
  Ref<BrowseDialog> self(this);
  // The handlers capture this, so they are dropped before the window starts to close.
  subs_.clear();
  pickerSubs_.clear();
  if (window::Win* w = win()) w->closeWindow();
}

void BrowseDialog::destroy() {
  if (disposed()) return;
  Ref<BrowseDialog> self(this);
  // Handlers go before the picker and the base class, so no click or picker answer reaches a
  // half-ended dialog.
  subs_.clear();
  pickerSubs_.clear();
  picker_ = nullptr;
  DialogBox::destroy();
}

}  // namespace transcriber
