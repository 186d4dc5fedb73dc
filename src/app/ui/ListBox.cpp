/*
 * Builds a scrolling column of rows and turns a row's change into events of the list itself.
 * addRecord() enters each row in the scrolled content and in records_, and keeps its subscription
 * in recordSubs_; clear() lets go of the subscriptions first, then destroys the rows. Selection is
 * held only in the rows' own flags, which the queries scan in order.
 */
#include "ui/ListBox.h"

#include "assets/KVEvent.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace ui {

ListBox::ListBox() : ScrollContainer("000000", 0) {
  bottomMargin_ = 0;
}

ListBox::~ListBox() = default;

ListBoxRecord* ListBox::addRecord(const std::string& text) {
  auto record = make<ListBoxRecord>(text, newRecordWidth_);
  ListBoxRecord* r = record.get();
  recordSubs_.push_back(r->on(KVEvent::CHANGE, [this, r](Event&) { doRecordChange(r); }));
  mcContent()->addChild(record);
  records_.push_back(std::move(record));
  resize();
  return r;
}

void ListBox::setListBoxData(const std::vector<std::vector<std::string>>& rows) {
  clear();
  for (const auto& row : rows) addRecord(row.size() > 1 ? row[1] : std::string());
}

int ListBox::selectedRecords() const {
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (records_[i]->selected) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> ListBox::selectedRecordStringArray() const {
  std::vector<std::string> texts;
  for (const auto& r : records_)
    if (r->selected) texts.push_back(r->text);
  return texts;
}

std::vector<int> ListBox::selectedRecordIndexArray() const {
  std::vector<int> indexes;
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (records_[i]->selected) indexes.push_back(static_cast<int>(i));
  return indexes;
}

void ListBox::clear() {
  recordSubs_.clear();
  // Emptied before the rows are destroyed, so code reached from destroy() finds no half-dead rows
  // in records_.
  auto rows = std::move(records_);
  records_.clear();
  for (auto& r : rows) r->destroy();
  mcContent()->setX(0);
  mcContent()->setY(0);
}

void ListBox::resize() {
  double y = 0;
  for (auto& r : records_) {
    r->setY(y);
    y += r->height();
  }
}

void ListBox::setWidth(double w) {
  newRecordWidth_ = w;
  ScrollContainer::setWidth(w);
}

void ListBox::doRecordChange(ListBoxRecord* record) {
  // Keeps the list alive through both events, even if a listener drops the last other reference.
  Ref<ListBox> self(this);
  // deselect() raises no event, so this loop cannot re-enter the handler.
  if (!multiselect)
    for (auto& r : records_)
      if (r.get() != record) r->deselect();
  dispatchEvent(KVEvent(KVEvent::CHANGE));
  dispatch(KVEvent::COMPLETE);
}

void ListBox::destroy() {
  if (disposed()) return;
  Ref<ListBox> self(this);
  clear();
  ScrollContainer::destroy();
}

}  // namespace ui
