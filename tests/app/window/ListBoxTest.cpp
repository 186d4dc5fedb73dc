// The window list box as a person uses it: clicking rows with and without Shift and
// Control, what the rows and the scroll bars look like for a given list, scrolling to a
// row and clicking it, the shared colours, and the drawing's placeholder that becomes a
// list box of its size.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "WindowTestUtil.h"
#include "platform/display/KeyCode.h"
#include "platform/symbols/PlaceholderSpec.h"
#include "platform/symbols/SymbolLibrary.h"
#include "window/ListBox.h"
#include "window/ListBoxGraphic.h"
#include "window/ListBoxRow.h"
#include "window/ScrollBars.h"
#include "window/XPwinBtn.h"

using namespace window;
using platform::KeyCode;
using platform::make;
using platform::Ref;
using window_test::WindowStage;

namespace {

constexpr std::uint32_t kBlue = 0x0000ff;

// Identifiers are 100 + the row's index, so that an index is never mistaken for one.
std::vector<ListBox::Entry> entries(int n, const std::string& prefix = "Row ") {
  std::vector<ListBox::Entry> e;
  for (int k = 0; k < n; ++k) e.push_back({100 + k, prefix + std::to_string(k)});
  return e;
}

Ref<ListBox> addList(WindowStage& s, double x, double y, double w, double h, int rows,
                     bool multi = false) {
  auto lb = make<ListBox>();
  lb->setPosition(x, y);
  lb->setWidth(w);
  lb->setHeight(h);
  lb->multiSelect = multi;
  lb->setListBoxData(entries(rows));
  s.driver.stage().addChild(lb);
  s.frame();
  return lb;
}

// A point of row k on the stage, in the padding left of its label, where only the fill shows.
platform::Point onRow(ListBox& lb, int k, double x = 3) {
  return lb.row(k)->localToGlobal({x, lb.recordHeight() / 2});
}

enum Mods { kPlain = 0, kShift = 1, kCtrl = 2 };

void clickRow(WindowStage& s, ListBox& lb, int k, int mods = kPlain) {
  if (mods & kShift) s.driver.keyDown(KeyCode::Shift);
  if (mods & kCtrl) s.driver.keyDown(KeyCode::Control);
  const platform::Point p = onRow(lb, k);
  s.driver.click(p.x, p.y);
  if (mods & kCtrl) s.driver.keyUp(KeyCode::Control);
  if (mods & kShift) s.driver.keyUp(KeyCode::Shift);
  s.frame();
}

// The rows whose fill shows the selected colour on screen.
std::set<int> shownSelected(WindowStage& s, ListBox& lb, std::uint32_t selected = kBlue) {
  std::set<int> rows;
  for (int k = 0; k < lb.recordCount(); ++k) {
    const platform::Point p = onRow(lb, k);
    if (s.driver.rgb(static_cast<int>(p.x), static_cast<int>(p.y)) == selected) rows.insert(k);
  }
  return rows;
}

std::vector<int> ids(std::initializer_list<int> rows) {
  std::vector<int> v;
  for (int k : rows) v.push_back(100 + k);
  return v;
}

}  // namespace

TEST(WindowListBox, SingleSelectionFollowsTheLastClick) {
  WindowStage s;
  auto lb = addList(s, 100, 100, 200, 200, 6);
  EXPECT_EQ(lb->selectedRecords(), std::vector<int>{ListBox::kNoRecord});
  EXPECT_TRUE(shownSelected(s, *lb).empty());

  clickRow(s, *lb, 2);
  EXPECT_EQ(shownSelected(s, *lb), (std::set<int>{2}));
  EXPECT_EQ(lb->selectedRecords(), ids({2}));
  // The text of the selected row turns white on blue; the others stay black on white.
  // Edges are smoothed, so a pixel counts by which side of the midpoint its red lies.
  const auto textPixels = [&](int k, bool light) {
    int n = 0;
    for (int x = 7; x < 60; ++x)
      for (int y = 5; y < 21; ++y) {
        const platform::Point p = lb->row(k)->localToGlobal({double(x), double(y)});
        const std::uint32_t red = s.driver.rgb(int(p.x), int(p.y)) >> 16;
        n += light ? red > 0x80 : red < 0x80;
      }
    return n;
  };
  EXPECT_GT(textPixels(2, true), 10);
  EXPECT_GT(textPixels(3, false), 10);

  clickRow(s, *lb, 4);
  EXPECT_EQ(shownSelected(s, *lb), (std::set<int>{4}));
  // Clicking the selected row keeps it selected.
  clickRow(s, *lb, 4);
  EXPECT_EQ(shownSelected(s, *lb), (std::set<int>{4}));
  EXPECT_EQ(lb->selectedRecords(), ids({4}));

  // Without multiSelect, Shift and Control change nothing about a click.
  clickRow(s, *lb, 1, kShift);
  clickRow(s, *lb, 3, kCtrl);
  EXPECT_EQ(shownSelected(s, *lb), (std::set<int>{3}));
  EXPECT_EQ(lb->selectedRecord(), 103);
}

TEST(WindowListBox, ShiftAndControlBuildAMultipleSelection) {
  struct Step {
    int mods, row;
    std::set<int> selected;
    int anchorRow;  // -1: none
  };
  const Step steps[] = {
      {kPlain, 2, {2}, 2},
      // A range down from the anchor, then up from the row pressed last.
      {kShift, 5, {2, 3, 4, 5}, 5},
      {kShift, 3, {3, 4, 5}, 3},
      // Control takes row 4 out and leaves no anchor, so Shift acts as a plain click.
      {kCtrl, 4, {3, 5}, -1},
      {kShift, 0, {0}, 0},
      {kCtrl, 8, {0, 8}, 8},
      // Both keys add the range to what is selected.
      {kShift | kCtrl, 6, {0, 6, 7, 8}, 6},
      {kShift, 4, {4, 5, 6}, 4},
      {kPlain, 9, {9}, 9},
      {kCtrl, 9, {}, -1},
      // Control without an anchor is a plain click too.
      {kCtrl, 1, {1}, 1},
  };
  WindowStage s;
  auto lb = addList(s, 100, 100, 240, 300, 10, true);
  for (const Step& st : steps) {
    SCOPED_TRACE(testing::Message() << "mods " << st.mods << " row " << st.row);
    clickRow(s, *lb, st.row, st.mods);
    EXPECT_EQ(shownSelected(s, *lb), st.selected);
    std::vector<int> expected;
    for (int k : st.selected) expected.push_back(100 + k);
    EXPECT_EQ(lb->selectedRecords(), expected);
    EXPECT_EQ(lb->selectedRecord(), st.anchorRow < 0 ? ListBox::kNoRecord : 100 + st.anchorRow);
  }

  // Shift held while the app loses the focus is not held any more afterwards.
  s.driver.keyDown(KeyCode::Shift);
  s.driver.deactivate();
  clickRow(s, *lb, 3);
  EXPECT_EQ(shownSelected(s, *lb), (std::set<int>{3}));
  s.driver.keyUp(KeyCode::Shift);

  // Off the stage the list does not watch the keys.
  s.driver.stage().removeChild(lb.get());
  s.driver.keyDown(KeyCode::Shift);
  EXPECT_FALSE(lb->shiftHeld());
  s.driver.stage().addChild(lb);
  s.driver.keyUp(KeyCode::Shift);
  s.driver.keyDown(KeyCode::Control);
  EXPECT_TRUE(lb->controlHeld());
  s.driver.keyUp(KeyCode::Control);
}

TEST(WindowListBox, RowsAreAsWideAsTheWidestLabelOrTheInnerWidth) {
  WindowStage s;
  // Short labels: every row fills the inner width (200 − 4), nothing scrolls across.
  auto shortRows = addList(s, 100, 100, 200, 200, 5);
  for (int k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(shortRows->row(k)->fill()->width(), 196);
  EXPECT_FALSE(shortRows->scrollBars()->horizontalShown());

  // One long label widens every row to its text width and 3 paddings.
  auto longRows = addList(s, 400, 100, 200, 200, 0);
  auto data = entries(4);
  data[2].second = "A label far too long to fit into two hundred pixels of row";
  longRows->setListBoxData(data);
  s.frame();
  const double text = longRows->row(2)->textGroupWidth();
  ASSERT_GT(text + 21, 196);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(longRows->row(k)->fill()->width(), text + 21, 1e-9);
  ScrollBars& bars = *longRows->scrollBars();
  EXPECT_TRUE(bars.horizontalShown());
  EXPECT_FALSE(bars.verticalShown());
  EXPECT_NEAR(bars.overflowX(), text + 21 - 196, 1e-9);
  // Scrolled to the end, the long label's last letters show inside the pane.
  longRows->horizontalScrollTo(1);
  s.frame();
  EXPECT_NEAR(longRows->contentX(), -(text + 21 - 196), 1e-9);
}

TEST(WindowListBox, ScrollBarsAppearWhenTheRowsOverflow) {
  struct Case {
    int rows;
    bool vertical, horizontal;
    double overflowY, overflowX;
  };
  // 200 × 200: the inner area is 196 × 196. Ten rows are 260 high; rows are never
  // narrower than 196, which no longer fits beside the vertical bar.
  const Case cases[] = {{0, false, false, 0, 0}, {7, false, false, 0, 0}, {10, true, true, 80, 16}};
  WindowStage s;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows");
    auto lb = addList(s, 100, 100, 200, 200, c.rows);
    ScrollBars& bars = *lb->scrollBars();
    EXPECT_EQ(bars.verticalShown(), c.vertical);
    EXPECT_EQ(bars.horizontalShown(), c.horizontal);
    if (c.vertical) {
      EXPECT_DOUBLE_EQ(bars.overflowY(), c.overflowY);
    }
    if (c.horizontal) {
      EXPECT_DOUBLE_EQ(bars.overflowX(), c.overflowX);
    }
    lb->destroy();
  }

  // Scrolling down with the arrow brings the last row into view, where a click selects it.
  auto lb = addList(s, 100, 100, 200, 200, 10);
  const platform::Point down = s.driver.centreOf(*lb->scrollBars()->downBtn());
  for (int i = 0; i < 3; ++i) {
    s.driver.press(down.x, down.y);
    s.driver.release();
    s.frame();
  }
  EXPECT_DOUBLE_EQ(lb->contentY(), -80);
  // The pane's content starts at (102, 102); row 9 now spans 154 to 180 of the 180 shown.
  s.driver.click(150, 102 + 154 + 13);
  s.frame();
  EXPECT_EQ(lb->selectedRecords(), ids({9}));
  EXPECT_EQ(shownSelected(s, *lb), (std::set<int>{9}));
}

TEST(WindowListBox, NewDataStartsWithoutSelection) {
  WindowStage s;
  auto lb = addList(s, 100, 100, 240, 300, 6, true);
  clickRow(s, *lb, 1);
  clickRow(s, *lb, 3, kShift);
  ASSERT_EQ(lb->selectedRecords(), ids({1, 2, 3}));

  lb->setListBoxData(entries(5, "Song "));
  s.frame();
  EXPECT_EQ(lb->recordCount(), 5);
  EXPECT_EQ(lb->label(4), "Song 4");
  EXPECT_TRUE(shownSelected(s, *lb).empty());
  EXPECT_TRUE(lb->selectedRecords().empty());
  EXPECT_EQ(lb->selectedRecord(), ListBox::kNoRecord);
  // No anchor survives: Shift acts as a plain click.
  clickRow(s, *lb, 4, kShift);
  EXPECT_EQ(shownSelected(s, *lb), (std::set<int>{4}));
  lb->multiSelect = false;
  EXPECT_EQ(lb->selectedRecords(), ids({4}));
}

TEST(WindowListBox, ColoursAreSharedAndShowAtEachListsNextRefresh) {
  WindowStage s;
  auto a = addList(s, 100, 100, 200, 200, 3);
  auto b = addList(s, 400, 100, 200, 200, 3);
  clickRow(s, *a, 1);
  clickRow(s, *b, 1);
  a->setSelectedColor("00aa00");
  s.frame();
  EXPECT_EQ(shownSelected(s, *a, 0x00aa00), (std::set<int>{1}));
  EXPECT_EQ(shownSelected(s, *b), (std::set<int>{1}));
  // The other list takes the colour when it refreshes, here on the next click.
  clickRow(s, *b, 2);
  EXPECT_EQ(shownSelected(s, *b, 0x00aa00), (std::set<int>{2}));
  b->setDefaultColor("eeeeee");
  s.frame();
  const platform::Point p = onRow(*b, 0);
  EXPECT_EQ(s.driver.rgb(int(p.x), int(p.y)), 0xeeeeeeu);
  EXPECT_EQ(ListBox::defaultColor(), "eeeeee");
}

TEST(WindowListBox, RecordHeightLaysTheRowsOutAgain) {
  WindowStage s;
  auto lb = addList(s, 100, 100, 240, 300, 4);
  lb->setRecordHeight(40);
  s.frame();
  EXPECT_DOUBLE_EQ(lb->row(3)->y(), 120);
  EXPECT_DOUBLE_EQ(lb->row(3)->fill()->height(), 40);
  EXPECT_DOUBLE_EQ(lb->rows()->height(), 160);
  clickRow(s, *lb, 3);
  EXPECT_EQ(shownSelected(s, *lb), (std::set<int>{3}));
}

TEST(ListBoxGraphic, BecomesAListBoxOfThePlaceholdersSize) {
  WindowStage s;
  // A drawing with its placeholder piece stretched to 250 × 180 at (40, 30), under a label.
  auto drawing = make<KVClip>();
  drawing->setPosition(100, 100);
  auto holder = Utils::fill("cccccc");
  holder->setPosition(40, 30);
  holder->setWidth(250);
  holder->setHeight(180);
  drawing->addChild(holder);
  drawing->addChild(window_test::block(50, 20));
  s.driver.stage().addChild(drawing);

  auto graphic = ListBoxGraphic::replacing(*holder);
  ASSERT_TRUE(graphic->listBox());
  EXPECT_EQ(holder->parent(), nullptr);
  EXPECT_EQ(graphic->parent(), drawing.get());
  EXPECT_EQ(drawing->getChildIndex(graphic.get()), 0);
  EXPECT_DOUBLE_EQ(graphic->x(), 40);
  EXPECT_DOUBLE_EQ(graphic->scaleX(), 1);
  EXPECT_DOUBLE_EQ(graphic->scaleY(), 1);
  EXPECT_DOUBLE_EQ(graphic->listBox()->width(), 250);
  EXPECT_DOUBLE_EQ(graphic->listBox()->height(), 180);
  EXPECT_EQ(graphic->getChildByName(ListBoxGraphic::kHolderName), nullptr);

  // Data, looks and the selection go through to the list box.
  graphic->setListBoxData(entries(3));
  graphic->setSelectedColor("aa0000");
  s.frame();
  clickRow(s, *graphic->listBox(), 2);
  EXPECT_EQ(graphic->selectedRecords(), ids({2}));
  EXPECT_EQ(shownSelected(s, *graphic->listBox(), 0xaa0000), (std::set<int>{2}));
  // Placed inside a drawing that is already on the stage, the list watches Shift too.
  graphic->listBox()->multiSelect = true;
  clickRow(s, *graphic->listBox(), 0, kShift);
  EXPECT_EQ(graphic->selectedRecords(), ids({0, 1, 2}));
  drawing->removeChild(graphic.get());
  graphic->destroy();

  // Placed by class in a drawing: the placeholder's box gives the size.
  ListBoxGraphic::registerClass();
  platform::PlaceholderSpec spec;
  spec.kind = "instance";
  spec.className = ListBoxGraphic::kClassName;
  spec.width = 320;
  spec.height = 140;
  const auto* fn = platform::SymbolLibrary::instance().factory().find(spec);
  ASSERT_TRUE(fn);
  auto placed = (*fn)(spec);
  auto* made = dynamic_cast<ListBoxGraphic*>(placed.get());
  ASSERT_TRUE(made);
  EXPECT_DOUBLE_EQ(made->listBox()->width(), 320);
  EXPECT_DOUBLE_EQ(made->listBox()->height(), 140);
  made->destroy();
}

// A picture for a person to look at: a multiple selection in a list whose rows overflow
// both ways, beside a short single-selection list.
TEST(WindowListBox, Picture) {
  WindowStage s(1280, 800);
  auto backdrop = window_test::block(1280, 800, "3a6ea5");
  s.driver.stage().addChild(backdrop);
  auto lb = make<ListBox>();
  lb->setPosition(80, 60);
  lb->setWidth(360);
  lb->setHeight(300);
  lb->multiSelect = true;
  std::vector<ListBox::Entry> data;
  const char* songs[] = {"Blue Harbour - Evening Tide",
                         "The Lanterns - Paper Kites",
                         "Morning Reel",
                         " - untitled take 3",
                         "Orchestra of the Quiet Valley - Slow Movement in D minor, second part",
                         "Rain on Tin",
                         "Sparrow Lane - Home Again"};
  for (int k = 0; k < 24; ++k)
    data.push_back({k, songs[k % 7] + std::string(" #") + std::to_string(k + 1)});
  lb->setListBoxData(data);
  s.driver.stage().addChild(lb);
  s.frame();
  clickRow(s, *lb, 1);
  clickRow(s, *lb, 4, kShift);
  clickRow(s, *lb, 7, kCtrl);
  clickRow(s, *lb, 3, kCtrl);

  auto single = addList(s, 520, 60, 240, 200, 5);
  clickRow(s, *single, 2);
  s.frame();

  const char* env = std::getenv("KV_LISTBOX_PNG");
  const std::string path = env ? env : ::testing::TempDir() + "/listbox.png";
  if (auto dir = std::filesystem::path(path).parent_path(); !dir.empty())
    std::filesystem::create_directories(dir);
  ASSERT_TRUE(s.driver.writePng(path));

  EXPECT_EQ(lb->selectedRecords(), (std::vector<int>{1, 2, 4, 7}));
  EXPECT_EQ(shownSelected(s, *lb), (std::set<int>{1, 2, 4, 7}));
  EXPECT_TRUE(lb->scrollBars()->verticalShown() && lb->scrollBars()->horizontalShown());
}
