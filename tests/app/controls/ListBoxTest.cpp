// The list box as a person uses it: clicking rows on and off, single and multiple
// selection, what it reports, and replacing its rows.

#include <gtest/gtest.h>

#include <cmath>

#include "ControlsTestUtil.h"
#include "assets/KVEvent.h"
#include "ui/ListBox.h"
#include "platform/core/Ref.h"

using controls_test::ControlsStage;
using controls_test::EventLog;
using platform::make;
using platform::Ref;

namespace {
constexpr std::uint32_t kOff = 0xaa0000, kOn = 0x00aa00;

Ref<ui::ListBox> threeRows(ControlsStage& s) {
  auto lb = make<ui::ListBox>();
  lb->setWidth(400);
  lb->setHeight(300);
  lb->setPosition(100, 100);
  for (const char* t : {"First song", "Second song", "Third song"}) lb->addRecord(t);
  s.stage().addChild(lb);
  return lb;
}

// A point of the row's background, clear of its text.
std::uint32_t rowColour(ControlsStage& s, ui::ListBoxRecord& r) {
  auto b = r.getBounds(&s.stage());
  return s.driver.rgb(static_cast<int>(b.x + b.width - 3), static_cast<int>(b.y + b.height / 2));
}
}  // namespace

// Selecting row 2 while row 1 is selected turns row 1 off and row 2 on with one
// "kv_change" and then one "complete"; clicking row 2 again turns it off without any event.
TEST(ListBox, SingleSelectionAndDeselection) {
  ControlsStage s;
  auto lb = threeRows(s);
  auto& rows = lb->records();
  EventLog log(*lb, {KVEvent::CHANGE, KVEvent::COMPLETE});
  EXPECT_EQ(lb->selectedRecords(), -1);
  EXPECT_EQ(rowColour(s, *rows[0]), kOff);

  s.driver.click(*rows[0]);
  EXPECT_EQ(lb->selectedRecords(), 0);
  EXPECT_EQ(rowColour(s, *rows[0]), kOn);
  s.driver.click(*rows[1]);
  EXPECT_EQ(lb->selectedRecords(), 1);
  EXPECT_EQ(rowColour(s, *rows[0]), kOff);
  EXPECT_EQ(rowColour(s, *rows[1]), kOn);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"kv_change", "complete", "kv_change", "complete"}));

  s.driver.click(*rows[1]);
  EXPECT_EQ(lb->selectedRecords(), -1);
  EXPECT_EQ(lb->selectedRecord(), -1);
  EXPECT_EQ(rowColour(s, *rows[1]), kOff);
  EXPECT_EQ(log.seen.size(), 4u) << "turning a row off raises nothing";
  EXPECT_TRUE(lb->selectedRecordIndexArray().empty());
  lb->destroy();
}

TEST(ListBox, MultiselectKeepsEveryRowClicked) {
  ControlsStage s;
  auto lb = threeRows(s);
  lb->multiselect = true;
  s.driver.click(*lb->records()[2]);
  s.driver.click(*lb->records()[0]);
  EXPECT_EQ(lb->selectedRecordIndexArray(), (std::vector<int>{0, 2}));
  EXPECT_EQ(lb->selectedRecordStringArray(),
            (std::vector<std::string>{"First song", "Third song"}));
  EXPECT_EQ(lb->selectedRecords(), 0) << "the first selected row";
  lb->destroy();
}

// New data replaces every row (each shows its entry's second element) and puts the content
// back at the top; an entry without a second element still takes its place.
TEST(ListBox, ListBoxDataReplacesTheRows) {
  ControlsStage s;
  auto lb = threeRows(s);
  for (int i = 0; i < 10; ++i) lb->addRecord("More " + std::to_string(i));
  lb->scrollTo(0, -100);
  ASSERT_DOUBLE_EQ(lb->mcContent()->y(), -100);
  Ref<ui::ListBoxRecord> old = lb->records()[0];

  lb->setListBoxData({{"a.mp3", "Alpha", "x"}, {"b.mp3"}, {"c.mp3", "Gamma"}});
  ASSERT_EQ(lb->records().size(), 3u);
  EXPECT_EQ(lb->records()[0]->text, "Alpha");
  EXPECT_EQ(lb->records()[1]->text, "");
  EXPECT_EQ(lb->records()[2]->text, "Gamma");
  EXPECT_DOUBLE_EQ(lb->mcContent()->y(), 0);
  EXPECT_EQ(old->parent(), nullptr) << "the old rows are gone";
  EXPECT_EQ(lb->mcContent()->numChildren(), 3);
  // Stacked from the top, each below the one before.
  EXPECT_DOUBLE_EQ(lb->records()[1]->y(), lb->records()[0]->height());
  EXPECT_DOUBLE_EQ(lb->records()[2]->y(), lb->records()[0]->height() + lb->records()[1]->height());

  s.driver.click(*lb->records()[2]);
  EXPECT_EQ(lb->selectedRecordStringArray(), (std::vector<std::string>{"Gamma"}));
  lb->destroy();
}

// A row made with width 0 is the default 100 wide with its label 92 wide at (4, 4); the
// row is as high as the label and the padding, in whole pixels. New rows take the list
// box's width; rows made before keep theirs.
TEST(ListBox, RowGeometry) {
  ControlsStage s;
  auto row = make<ui::ListBoxRecord>("A title long enough to wrap onto more lines");
  EXPECT_EQ(row->width(), 100);
  EXPECT_DOUBLE_EQ(row->label()->x(), 4);
  EXPECT_DOUBLE_EQ(row->label()->y(), 4);
  EXPECT_DOUBLE_EQ(row->label()->width(), 92);
  EXPECT_DOUBLE_EQ(row->height(), 8 + std::ceil(row->label()->height()));
  EXPECT_GT(row->label()->numLines(), 1) << "the label wraps";
  EXPECT_EQ(row->label()->defaultTextFormat().size.value_or(0), Utils::fontSizeConversion(20));

  auto lb = make<ui::ListBox>();
  lb->addRecord("made at width 0");
  lb->setWidth(250);
  lb->addRecord("made at 250");
  EXPECT_EQ(lb->records()[0]->width(), 100);
  EXPECT_EQ(lb->records()[1]->width(), 250);
  row->destroy();
  lb->destroy();
}
