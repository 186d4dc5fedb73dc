/*
 * Lists the songs that LocalIndex::read returns and passes a chosen one to the host. The
 * constructor builds the drawing, wires the buttons, then fills records_ and numbers_ in step, so
 * that one position in both means the same song. The list box is given only numbers and labels,
 * and doOpen maps the selected number back through numbers_ to a full record.
 */
#include "applications/transcriber/OpenDialogLocal.h"

#include <cmath>

#include "applications/transcriber/LocalIndex.h"
#include "applications/transcriber/SongDialogHost.h"
#include "platform/display/MouseEvent.h"
#include "utils/Utils.h"
#include "window/ListBox.h"
#include "window/ListBoxGraphic.h"
#include "window/Win.h"
#include "window/WinButton.h"

using platform::Event;
using platform::Ref;

namespace transcriber {

namespace {

Ref<platform::DisplayObject> makeDrawing() {
  // The drawing places its buttons and its list box by class.
  window::WinButton::registerClass();
  window::ListBoxGraphic::registerClass();
  return utils::Utils::getAsset(OpenDialogLocal::kDrawing);
}

}  // namespace

OpenDialogLocal::OpenDialogLocal(SongDialogHost& host, window::DialogBoxManager* layer)
    : DialogBox(makeDrawing(), layer), host_(host) {
  fitToBackground();
  if (auto* b = btnOpen()) {
    b->setTextCenter("Open");
    subs_.push_back(b->on(platform::MouseEvent::CLICK, [this](Event&) { doOpen(); }));
  }
  if (auto* b = btnCancel()) {
    b->setTextCenter("Cancel");
    subs_.push_back(b->on(platform::MouseEvent::CLICK, [this](Event&) { doCancel(); }));
  }
  auto index = LocalIndex::read();
  if (!index) {
    doCancel();
    return;
  }
  records_ = std::move(*index);
  std::vector<window::ListBox::Entry> rows;
  for (const auto& r : records_) {
    // A uid that gives no finite number is listed under 0, because converting NaN or infinity to
    // int is undefined.
    const double n = utils::Utils::getXMLNum(r.uid());
    const int number = std::isfinite(n) ? static_cast<int>(n) : 0;
    numbers_.push_back(number);
    rows.push_back({number, r.label()});
  }
  if (auto* list = listBox()) list->setListBoxData(rows);
}

OpenDialogLocal::~OpenDialogLocal() = default;

window::ListBox* OpenDialogLocal::listBox() const {
  // Looked up in the drawing on each call; null when it has no such piece, so callers check the
  // result.
  auto* g = dynamic_cast<window::ListBoxGraphic*>(piece("list"));
  return g ? g->listBox() : nullptr;
}
window::WinButton* OpenDialogLocal::btnOpen() const {
  return dynamic_cast<window::WinButton*>(piece("btnOpen"));
}
window::WinButton* OpenDialogLocal::btnCancel() const {
  return dynamic_cast<window::WinButton*>(piece("btnCancel"));
}

void OpenDialogLocal::doOpen() {
  Ref<OpenDialogLocal> self(this);
  auto* list = listBox();
  if (!list) return;
  const int selected = list->selectedRecord();
  if (selected == window::ListBox::kNoRecord) return;
  for (std::size_t i = 0; i < numbers_.size(); ++i) {
    if (numbers_[i] == selected) {
      // The host closes this dialog on its way to the loader, so the record is copied out of
      // records_ first, and self keeps the object alive until the call returns.
      SongRecord record = records_[i];
      host_.openSongLoader(record);
      return;
    }
  }
}

void OpenDialogLocal::doCancel() {
  Ref<OpenDialogLocal> self(this);
  if (window::Win* w = win()) w->closeWindow();
}

void OpenDialogLocal::destroy() {
  if (disposed()) return;
  Ref<OpenDialogLocal> self(this);
  // The click handlers capture a bare this, so they go before the base class takes the dialog
  // apart.
  subs_.clear();
  DialogBox::destroy();
}

}  // namespace transcriber
