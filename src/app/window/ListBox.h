#pragma once
// A scrolling list of one-line text rows in a border-only pane ("scrollPane" window, no
// owner), with single or multiple selection. With multiSelect, Shift extends the selection
// from the row pressed last to the row pressed, Control toggles one row, and both together
// add the range to what is selected.
//
// The face and the four colours are shared by every list box: writing one through any list
// refreshes that list, and the others show it at their own next refresh.

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "window/ListBoxRow.h"
#include "window/Win.h"

namespace window {

class ListBox : public Win {
 public:
  // The anchor's and the single selection's "none".
  static constexpr int kNoRecord = INT_MIN;
  static constexpr double kRecordHeight = 26;
  static constexpr double kPadding = 7;
  static constexpr const char* kDefaultFont = "Liberation Sans";

  // One entry of listBoxData: identifier and label, in display order.
  using Entry = std::pair<int, std::string>;

  ListBox();
  ~ListBox() override;

  // Writing the size lays the pane out and the rows again (rows are never narrower than
  // the inner width).
  void setWidth(double w) override;
  void setHeight(double h) override;

  double recordHeight() const { return recordHeight_; }
  void setRecordHeight(double h);
  double padding = kPadding;
  bool multiSelect = false;

  // Shared by every list box; each setter refreshes this list.
  static std::string font();
  static std::string defaultColor();
  static std::string selectedColor();
  static std::string defaultFontColor();
  static std::string selectedFontColor();
  void setFont(const std::string& face);
  void setDefaultColor(const std::string& hex);
  void setSelectedColor(const std::string& hex);
  void setDefaultFontColor(const std::string& hex);
  void setSelectedFontColor(const std::string& hex);

  // Replaces every row; nothing is selected afterwards and there is no anchor.
  void setListBoxData(const std::vector<Entry>& data);
  // Re-lays and recolours every row, then the scroll extent and bars follow the rows.
  void refreshListBox();

  // With multiSelect: the identifiers of the selected rows in display order. Otherwise one
  // element, selectedRecord().
  std::vector<int> selectedRecords() const;
  // The identifier of the row pressed into the selection last (kNoRecord when none).
  int selectedRecord() const { return anchor_; }

  // What a person sees, for those who lay out around the list.
  int recordCount() const { return static_cast<int>(records_.size()); }
  ListBoxRow* row(int index) const;
  bool isSelected(int index) const;
  const std::string& label(int index) const;
  // The group the rows live in (inside the pane's content).
  KVClip* rows() const { return rows_.get(); }
  bool shiftHeld() const { return shift_; }
  bool controlHeld() const { return control_; }

  void destroy() override;

 private:
  struct Record {
    int id = kNoRecord;
    std::string label;
    bool selected = false;
    platform::Ref<ListBoxRow> row;
    platform::Subscription press;
  };

  double recordHeight_ = kRecordHeight;
  std::vector<Record> records_;
  int anchor_ = kNoRecord;
  bool shift_ = false, control_ = false;
  platform::Ref<KVClip> listContent_, rows_;
  std::vector<platform::Subscription> stageSubs_;
  std::vector<platform::Subscription> listSubs_;

  void pressRow(int index);
  void selectOnly(int index);
  int indexOf(int id) const;
  void watchKeys();
  void unwatchKeys();
  void clearRows();
};

}  // namespace window
