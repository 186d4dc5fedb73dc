/*
 * Lists songs and lets the person open or delete the selected one. The rows come from the stored
 * list or, in demo mode, from a list fetched from the server, and both ways end in showRecords().
 * That method fills records_ and rows_ in the same order as the list box, so a selected index
 * finds the record to open or the id to delete. A message field takes the place of the rows when
 * there are none or the fetch fails.
 */
#include "applications/transcriber/OpenDialog.h"

#include <utility>

#include "ServerSettings.h"
#include "Utils.h"
#include "applications/transcriber/SongDialogHost.h"
#include "applications/transcriber/SongList.h"
#include "assets/KVEvent.h"
#include "objects/Confirm.h"
#include "objects/KVTextField.h"
#include "platform/core/ErrorEvent.h"
#include "platform/display/Container.h"
#include "platform/display/MouseEvent.h"
#include "platform/text/HtmlMarkup.h"
#include "ui/ListBox.h"
#include "ui/ListBoxRecord.h"
#include "utils/Preloader.h"
#include "window/Win.h"
#include "window/WinButton.h"

using platform::Event;
using platform::make;
using platform::Ref;

namespace transcriber {

namespace {

constexpr double kListHeightShare = 0.7;
constexpr double kMessageWidthShare = 0.7;
constexpr double kMessageCentreShare = 0.4;

}  // namespace

OpenDialog::OpenDialog(SongDialogHost& host, bool demo, window::DialogBoxManager* layer)
    : DialogBox(kDrawing, layer), host_(host), demo_(demo) {
  // Runs ahead of any reading of the list, so that the rows shown below already reflect it.
  SongList::applyReset();
  fitToBackground();
  if (auto* b = btnOpen()) {
    b->setTextCenter("Open");
    subs_.push_back(b->on(platform::MouseEvent::CLICK, [this](Event&) { doOpen(); }));
  }
  if (auto* b = btnCancel()) {
    b->setTextCenter("Cancel");
    subs_.push_back(b->on(platform::MouseEvent::CLICK, [this](Event&) { doCancel(); }));
  }
  if (auto* b = btnDelete()) {
    b->setTextCenter("Delete");
    subs_.push_back(b->on(platform::MouseEvent::CLICK, [this](Event&) { doDelete(); }));
  }
  // The drawing marks where the list goes; the list itself is made here.
  if (auto* placed = piece("list")) placed->setVisible(false);
  const double w = background() ? background()->width() : 0;
  const double h = background() ? background()->height() : 0;
  list_ = make<ui::ListBox>();
  list_->setPosition(0, 0);
  list_->setWidth(w);
  list_->setHeight(kListHeightShare * h);
  // When the drawing is no container the list still exists but is not shown, and the other methods
  // can go on using it.
  if (auto* d = dynamic_cast<platform::Container*>(drawing())) d->addChild(list_);

  if (demo_)
    fetchDemoList();
  else
    readSongList();
}

OpenDialog::~OpenDialog() = default;

window::WinButton* OpenDialog::btnOpen() const {
  return dynamic_cast<window::WinButton*>(piece("btnOpen"));
}
window::WinButton* OpenDialog::btnCancel() const {
  return dynamic_cast<window::WinButton*>(piece("btnCancel"));
}
window::WinButton* OpenDialog::btnDelete() const {
  return dynamic_cast<window::WinButton*>(piece("btnDelete"));
}

void OpenDialog::readSongList() {
  bool readable = false;
  std::vector<SongRecord> records = SongList::read(&readable);
  showRecords(std::move(records));
}

void OpenDialog::fetchDemoList() {
  loader_ = make<utils::Preloader>();
  // Both handlers are attached before the request is made, so neither outcome can be missed.
  loaderSubs_.push_back(
      loader_->on(utils::Preloader::XML_LOAD_COMPLETE, [this](Event&) { doDemoList(); }));
  loaderSubs_.push_back(loader_->on(utils::Preloader::XML_LOAD_ERROR, [this](Event& e) {
    auto* err = dynamic_cast<platform::ErrorEvent*>(&e);
    doDemoListError(err ? err->text : std::string());
  }));
  loader_->loadXML(ServerSettings::baseURL() + kDemoListPath);
  loader_->_listenXML();
}

void OpenDialog::doDemoList() {
  Ref<OpenDialog> self(this);
  // A delete turns demo_ off, and an answer arriving after that must not replace the stored list
  // on show.
  if (!loader_ || !demo_) return;
  std::vector<SongRecord> records = SongRecord::allIn(loader_->xml());
  showRecords(std::move(records));
}

void OpenDialog::doDemoListError(const std::string& reason) {
  if (!demo_) return;
  // The request stays pending for good; the dialog says so instead of staying blank.
  std::string html = kDemoFailure;
  // The reason is plain text going into an HTML field; unescaped, a "<" in it would be taken for
  // markup.
  if (!reason.empty()) html += "<br><br>" + platform::HtmlMarkup::escape(reason);
  // Rows and records are emptied together with the list, so an index left over from before fails
  // the range checks in doOpen() and doDelete().
  if (list_) list_->clear();
  rows_.clear();
  records_.clear();
  showMessage(html);
}

void OpenDialog::showRecords(std::vector<SongRecord> records) {
  clearMessage();
  // The font size is shared by all list records, not just this dialog's, and is set before the
  // rows are made from the data below.
  if (Utils::scaleMultiplier > 1.5) ui::ListBoxRecord::fontSize = 10;
  records_ = std::move(records);
  rows_.clear();
  int n = 1;
  // Columns are number, label and id. Numbers start at 1 while indexes start at 0, so the row
  // numbered 3 is rows_[2]. doDelete() reads column 1 for its question and doConfirmDelete()
  // column 2 for the id.
  for (const auto& r : records_) rows_.push_back({std::to_string(n++), r.label(), r.id()});
  if (list_) {
    list_->setListBoxData(rows_);
    // The desktop's list colours rather than the controls' red and green.
    for (const auto& rec : list_->records()) {
      rec->offColor = "ffffff";
      rec->offTextColor = "1b1f24";
      rec->onColor = "316ac5";
      rec->onTextColor = "ffffff";
      // Called after the colours are set, so that the row takes its unselected state with the new
      // ones.
      rec->deselect();
    }
  }
  if (rows_.empty()) showMessage(kEmptyText);
}

void OpenDialog::showMessage(const std::string& html) {
  // An earlier message goes first, even if the background or drawing turns out to be missing and
  // no new one can be shown.
  clearMessage();
  auto* bg = background();
  auto* d = dynamic_cast<platform::Container*>(drawing());
  if (!bg || !d) return;
  const double w = bg->width(), h = bg->height();
  message_ = make<KVTextField>(20, "000000", "center");
  message_->setMultiline(true);
  message_->setWordWrap(true);
  // The width is fixed before the text is set, because wrapping decides the height that the
  // placing below reads. On a background 400 wide the field is 280 wide and starts 60 in; its
  // middle sits at 40% of the height.
  message_->setWidth(kMessageWidthShare * w);
  message_->setHtmlText(html);
  message_->setX(bg->x() + (w - message_->width()) / 2);
  message_->setY(bg->y() + kMessageCentreShare * h - message_->height() / 2);
  d->addChild(message_);
}

void OpenDialog::clearMessage() {
  if (!message_) return;
  // The field may have no parent, in which case dropping the reference is enough.
  if (auto* p = message_->parent()) p->removeChild(message_.get());
  message_ = nullptr;
}

void OpenDialog::doOpen() {
  Ref<OpenDialog> self(this);
  const int index = list_ ? list_->selectedRecords() : -1;
  // Without a list or a valid selection nothing happens and the dialog stays open.
  if (index < 0 || index >= static_cast<int>(records_.size())) return;
  // The host closes this dialog, so it gets a copy.
  SongRecord record = records_[index];
  host_.openSongLoader(record);
}

void OpenDialog::doDelete() {
  const int index = list_ ? list_->selectedRecords() : -1;
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  // A question still open from an earlier click is destroyed, so that a single one can be answered
  // at a time.
  if (Confirm* old = confirm_.get()) old->destroy();
  confirmSub_.reset();
  auto c = make<Confirm>("Are you sure you want to delete " +
                         platform::HtmlMarkup::escape(rows_[index][1]) + "?");
  confirm_ = c.get();
  confirmSub_ = c->on(KVEvent::COMPLETE, [this](Event&) { doConfirmDelete(); });
}

void OpenDialog::doConfirmDelete() {
  Ref<OpenDialog> self(this);
  confirmSub_.reset();
  // The row selected now, which may not be the one the question named.
  const int index = list_ ? list_->selectedRecords() : -1;
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  // The song is removed by its id, not by its place in the list, since the rows on show may be the
  // demo list's and not the stored one's.
  SongList::remove(rows_[index][2]);
  // After a delete the dialog shows the stored list, whichever it showed before.
  demo_ = false;
  // The demo request is dropped before the stored list is read, so that its answer cannot arrive
  // later and overwrite the rows.
  loaderSubs_.clear();
  if (loader_) {
    loader_->destroy();
    loader_ = nullptr;
  }
  readSongList();
}

void OpenDialog::doCancel() {
  Ref<OpenDialog> self(this);
  if (window::Win* w = win()) w->closeWindow();
}

void OpenDialog::destroy() {
  if (disposed()) return;
  Ref<OpenDialog> self(this);
  // Subscriptions go before the objects they listen to, so nothing raised while those are
  // destroyed calls back into this dialog. The base class comes last, when the message and list
  // have been taken out of its drawing.
  subs_.clear();
  loaderSubs_.clear();
  confirmSub_.reset();
  if (Confirm* c = confirm_.get()) c->destroy();
  if (loader_) {
    loader_->destroy();
    loader_ = nullptr;
  }
  clearMessage();
  if (list_) {
    list_->destroy();
    list_ = nullptr;
  }
  DialogBox::destroy();
}

}  // namespace transcriber
