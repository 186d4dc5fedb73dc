/*
 * Keeps a column of text rows inside a scrolling window and tracks which are selected.
 * setListBoxData turns entries into records with one row each; a press goes to pressRow, which
 * changes the selected flags and anchor_ and then calls refreshListBox. That method lays out and
 * colours the rows and sets the scroll extent, so every change of size, look or selection ends
 * there. shift_ and control_ follow the stage's key events and decide how pressRow treats a press.
 * The anchor is kept by identifier, whereas the row listeners hold positions.
 */
#include "window/ListBox.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/display/InputEvents.h"
#include "platform/display/KeyCode.h"
#include "platform/display/MouseEvent.h"
#include "platform/display/Stage.h"

using namespace platform;

namespace window {

namespace {

// The appearance every list box shares, one per runtime.
struct Appearance {
  std::string font = ListBox::kDefaultFont;
  // Colours are hex digits without a prefix and reach the rows' paint() unchanged.
  std::string defaultColor = "ffffff";
  std::string selectedColor = "0000ff";
  std::string defaultFontColor = "000000";
  std::string selectedFontColor = "ffffff";
};

// Returns a reference, so a setter's write is what every other list reads at its next refresh.
Appearance& appearance() {
  return Runtime::current().get<Appearance>();
}

}  // namespace

ListBox::ListBox() : Win(nullptr, "scrollPane") {
  listContent_ = make<KVClip>();
  listContent_->setName("listContent");
  // The rows get a group of their own inside the content, so setListBoxData can replace the group
  // while the pane keeps the same content object.
  rows_ = make<KVClip>();
  rows_->setName("rows");
  listContent_->addChild(rows_);
  contentInside(listContent_);

  // Shift and Control are watched only while the list is on the stage.
  listSubs_.push_back(on(Event::ADDED_TO_STAGE, [this](Event& e) {
    if (e.target() == this) watchKeys();
  }));
  listSubs_.push_back(on(Event::REMOVED_FROM_STAGE, [this](Event& e) {
    if (e.target() == this) unwatchKeys();
  }));
}

ListBox::~ListBox() = default;

// ---- Size and appearance

void ListBox::setWidth(double w) {
  // The base class takes the width first, because refreshListBox reads windowWidth().
  Win::setWidth(w);
  refreshListBox();
}

void ListBox::setHeight(double h) {
  Win::setHeight(h);
  refreshListBox();
}

void ListBox::setRecordHeight(double h) {
  recordHeight_ = h;
  refreshListBox();
}

std::string ListBox::font() {
  return appearance().font;
}
std::string ListBox::defaultColor() {
  return appearance().defaultColor;
}
std::string ListBox::selectedColor() {
  return appearance().selectedColor;
}
std::string ListBox::defaultFontColor() {
  return appearance().defaultFontColor;
}
std::string ListBox::selectedFontColor() {
  return appearance().selectedFontColor;
}

void ListBox::setFont(const std::string& face) {
  appearance().font = face;
  refreshListBox();
}
void ListBox::setDefaultColor(const std::string& hex) {
  appearance().defaultColor = hex;
  refreshListBox();
}
void ListBox::setSelectedColor(const std::string& hex) {
  appearance().selectedColor = hex;
  refreshListBox();
}
void ListBox::setDefaultFontColor(const std::string& hex) {
  appearance().defaultFontColor = hex;
  refreshListBox();
}
void ListBox::setSelectedFontColor(const std::string& hex) {
  appearance().selectedFontColor = hex;
  refreshListBox();
}

// ---- Rows

void ListBox::clearRows() {
  for (Record& r : records_) {
    // The listener is dropped before the row it listens to is destroyed.
    r.press.reset();
    if (r.row) r.row->destroy();
  }
  records_.clear();
}

void ListBox::setListBoxData(const std::vector<Entry>& data) {
  if (disposed()) return;
  clearRows();
  // A fresh group: nothing of the old rows stays behind.
  if (rows_) rows_->destroy();
  rows_ = make<KVClip>();
  rows_->setName("rows");
  listContent_->addChild(rows_);
  // The new data may reuse an old identifier, and a kept anchor would then let Shift extend from a
  // row nobody pressed.
  anchor_ = kNoRecord;

  // Filled aside and moved in when complete, so records_ never holds a partly built list.
  std::vector<Record> made;
  made.reserve(data.size());
  for (std::size_t k = 0; k < data.size(); ++k) {
    Record r;
    r.id = data[k].first;
    r.label = data[k].second;
    r.row = make<ListBoxRow>(r.label);
    r.row->setY(static_cast<double>(k) * recordHeight_);
    rows_->addChild(r.row);
    // The captured position stays right because records are never reordered or removed singly; new
    // data replaces all rows and their listeners.
    const int index = static_cast<int>(k);
    r.press = r.row->on(MouseEvent::MOUSE_DOWN, [this, index](Event&) { pressRow(index); });
    made.push_back(std::move(r));
  }
  records_ = std::move(made);
  refreshListBox();
}

void ListBox::refreshListBox() {
  if (disposed() || !rows_) return;
  const Appearance& look = appearance();
  double w = 0;
  // The first pass lays out the text and finds the widest row. Painting waits for the second loop,
  // as all rows share that width.
  for (std::size_t k = 0; k < records_.size(); ++k) {
    ListBoxRow& row = *records_[k].row;
    row.setY(static_cast<double>(k) * recordHeight_);
    row.layOut(look.font, recordHeight_, padding);
    w = std::max(w, row.textGroupWidth() + 2 * padding);
  }
  // One more padding follows the two around the text: a text of 100 with padding 7 gives 100 + 14
  // + 7 = 121. In a pane with an inner width of 200 the rows become 200 wide.
  w += padding;
  const double inner = windowWidth() - 2 * borderWidth();
  if (w < inner) w = inner;
  for (Record& r : records_)
    r.row->paint(w, recordHeight_, r.selected ? look.selectedColor : look.defaultColor,
                 r.selected ? look.selectedFontColor : look.defaultFontColor);
  // Measured after painting, which sets the rows' final size. An empty list reports 0 outright,
  // leaving nothing to scroll.
  setContentW(records_.empty() ? 0 : rows_->width());
  setContentH(records_.empty() ? 0 : rows_->height());
}

ListBoxRow* ListBox::row(int index) const {
  if (index < 0 || index >= recordCount()) return nullptr;
  return records_[index].row.get();
}

bool ListBox::isSelected(int index) const {
  return index >= 0 && index < recordCount() && records_[index].selected;
}

const std::string& ListBox::label(int index) const {
  // Static, so the returned reference stays valid for an index out of range.
  static const std::string none;
  if (index < 0 || index >= recordCount()) return none;
  return records_[index].label;
}

std::vector<int> ListBox::selectedRecords() const {
  // Always one element in single mode: with nothing selected it is kNoRecord, not an empty list.
  if (!multiSelect) return {anchor_};
  std::vector<int> ids;
  for (const Record& r : records_)
    if (r.selected) ids.push_back(r.id);
  return ids;
}

int ListBox::indexOf(int id) const {
  // With duplicate identifiers the first row wins, so a range would start there.
  for (std::size_t k = 0; k < records_.size(); ++k)
    if (records_[k].id == id) return static_cast<int>(k);
  return -1;
}

// ---- Selection

void ListBox::selectOnly(int index) {
  // The index must already be in range; pressRow checks it.
  for (Record& r : records_) r.selected = false;
  records_[index].selected = true;
  anchor_ = records_[index].id;
}

void ListBox::pressRow(int index) {
  if (index < 0 || index >= recordCount()) return;
  // The anchor is turned back into a position, or -1 when there is none.
  const int j = anchor_ == kNoRecord ? -1 : indexOf(anchor_);
  // Without multiSelect, an anchor or a held key, the press selects this row alone. Shift and
  // Control therefore need an earlier press to build on.
  if (!multiSelect || j < 0 || (!shift_ && !control_)) {
    selectOnly(index);
  } else if (shift_) {
    // The range works in both directions: with the anchor at row 5, a press on row 2 selects rows
    // 2 to 5. The anchor then moves to row 2, so a following Shift press on row 4 selects 2 to 4.
    const int lo = std::min(j, index), hi = std::max(j, index);
    // Shift alone replaces the selection with the range; with Control it is added.
    if (!control_)
      for (Record& r : records_) r.selected = false;
    for (int k = lo; k <= hi; ++k) records_[k].selected = true;
    anchor_ = records_[index].id;
  } else {
    Record& r = records_[index];
    r.selected = !r.selected;
    // A row toggled off cannot stay the anchor, so the next press starts afresh.
    anchor_ = r.selected ? r.id : kNoRecord;
  }
  refreshListBox();
}

// ---- Shift and Control

void ListBox::watchKeys() {
  Stage* s = stage();
  // A filled list means the keys are already watched; subscribing again would double the
  // listeners.
  if (!s || !stageSubs_.empty()) return;
  auto set = [this](unsigned code, bool down) {
    if (code == KeyCode::Shift) shift_ = down;
    if (code == KeyCode::Control) control_ = down;
  };
  stageSubs_.push_back(s->on(KeyboardEvent::KEY_DOWN, [set](Event& e) {
    set(static_cast<KeyboardEvent&>(e).keyCode, true);
  }));
  stageSubs_.push_back(s->on(KeyboardEvent::KEY_UP, [set](Event& e) {
    set(static_cast<KeyboardEvent&>(e).keyCode, false);
  }));
  // A key let go while the app is away never reports its release.
  stageSubs_.push_back(s->on(Event::DEACTIVATE, [this](Event&) { shift_ = control_ = false; }));
}

void ListBox::unwatchKeys() {
  stageSubs_.clear();
  // A release that happens off the stage is not heard, so a held key must not be remembered.
  shift_ = control_ = false;
}

void ListBox::destroy() {
  if (disposed()) return;
  // Holds the list until Win::destroy() returns, whoever lets go of it meanwhile.
  Ref<ListBox> self(this);
  unwatchKeys();
  listSubs_.clear();
  clearRows();
  rows_ = nullptr;
  listContent_ = nullptr;
  Win::destroy();
}

}  // namespace window
