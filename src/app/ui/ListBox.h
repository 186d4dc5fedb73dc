#pragma once
// A scroll container holding a column of selectable rows (ListBoxRecord), one selected
// at a time unless multiselect is set. When a row becomes selected the list box raises
// KVEvent::CHANGE and then a plain "complete".

#include <string>
#include <vector>

#include "platform/core/Subscription.h"
#include "ui/ListBoxRecord.h"
#include "ui/ScrollContainer.h"
#include "platform/core/Ref.h"

namespace ui {

class ListBox : public ScrollContainer {
 public:
  ListBox();
  ~ListBox() override;

  bool multiselect = false;

  // A new row with the text, as wide as the list box was last made (the row default
  // while that is 0), added below the others.
  ListBoxRecord* addRecord(const std::string& text);
  // clear(), then one row per entry, showing its second element (an entry without one
  // gives an empty row, so the rows keep the entries' indexes).
  void setListBoxData(const std::vector<std::vector<std::string>>& rows);

  // Index of the first selected row, −1 when none.
  int selectedRecords() const;
  int selectedRecord() const { return selectedRecords(); }
  std::vector<std::string> selectedRecordStringArray() const;
  std::vector<int> selectedRecordIndexArray() const;

  // Removes and destroys every row; the content goes back to (0, 0).
  void clear();
  // Stacks the rows from the top, each directly below the one before.
  void resize();

  // Remembered for new rows, then the viewport's width; existing rows keep theirs.
  void setWidth(double w) override;

  // Accepted and ignored.
  void setSelectedRecord(int) {}
  void setScrollbarSize(double) {}
  void setRecordHeight(double) {}

  const std::vector<platform::Ref<ListBoxRecord>>& records() const { return records_; }

  // Destroys the rows, then the container's destroy.
  void destroy() override;

 private:
  std::vector<platform::Ref<ListBoxRecord>> records_;
  std::vector<platform::Subscription> recordSubs_;
  double newRecordWidth_ = 0;

  void doRecordChange(ListBoxRecord* record);
};

}  // namespace ui
