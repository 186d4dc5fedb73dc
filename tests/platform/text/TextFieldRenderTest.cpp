// What a text field looks like on the stage: text pixels inside the box, background and
// border, clipping, caret blinking, selection, password bullets, coloured runs.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/display/KeyCode.h"
#include "platform/testing/Driver.h"
#include "platform/text/TextField.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

// Checks what a text field puts on the stage by locating pixels of a given colour. field() places
// a field on the driver's stage, the test changes it directly or through clicks, keys and
// simulated time, and find() renders the stage and returns a Box around the pixels its predicate
// accepts. The bounds start inverted so that the first hit sets all four, which makes them
// meaningless while empty() holds; right and bottom are inclusive.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int count = 0;
  bool empty() const { return count == 0; }
};

// Pixels of the rendered stage for which pred(0xRRGGBB) holds, with their bounding box.
template <class Pred>
Box find(testing::Driver& d, Pred pred, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
  // Renders afresh on each call, so the result shows the state at that moment. x1 and y1 are
  // exclusive, and a negative value means the image edge.
  Ref<BitmapData> img = d.backend().render();
  if (x1 < 0) x1 = img->width();
  if (y1 < 0) y1 = img->height();
  Box b;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      std::uint32_t c = img->getPixel32(x, y) & 0xffffff;
      if (!pred(c)) continue;
      ++b.count;
      b.left = std::min(b.left, x);
      b.top = std::min(b.top, y);
      b.right = std::max(b.right, x);
      b.bottom = std::max(b.bottom, y);
    }
  return b;
}

bool dark(std::uint32_t c) {
  // All three channels must be low, so pure red or green does not count, nor do the light grey
  // edges of smoothed black glyphs.
  return ((c >> 16) & 0xff) < 100 && ((c >> 8) & 0xff) < 100 && (c & 0xff) < 100;
}
bool reddish(std::uint32_t c) {
  return ((c >> 16) & 0xff) > 180 && ((c >> 8) & 0xff) < 90 && (c & 0xff) < 90;
}
bool bluish(std::uint32_t c) {
  // White, grey and black have equal red and blue, so neither plain text nor an empty stage
  // passes, while a blue tint does.
  return (c & 0xff) > ((c >> 16) & 0xff) + 40;
}

Ref<TextField> field(testing::Driver& d, double x, double y, double size = 40) {
  auto tf = make<TextField>();
  tf->setDefaultTextFormat(TextFormat("Lato", size, 0x000000));
  tf->setPosition(x, y);
  d.stage().addChild(tf);
  return tf;
}

TEST(TextFieldRender, TextIsDrawnInsideItsBox) {
  testing::Driver d(300, 150);
  auto tf = field(d, 40, 30);
  tf->setAutoSize(TextFieldAutoSize::Left);
  tf->setText("HHH");
  Box ink = find(d, dark);
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, 40 + 2);
  EXPECT_GE(ink.top, 30);
  EXPECT_LE(ink.right, 40 + tf->width());
  EXPECT_LE(ink.bottom, 30 + tf->height());
  // Capital H: ink spans most of the text width and the cap height.
  EXPECT_GT(ink.right - ink.left, 0.8 * tf->textWidth());
  EXPECT_GT(ink.bottom - ink.top, 0.6 * 40);

  tf->setText("");
  EXPECT_TRUE(find(d, dark).empty());
}

TEST(TextFieldRender, BackgroundBorderAndClipping) {
  testing::Driver d(300, 150);
  auto tf = field(d, 20, 20);
  tf->setBackground(true);
  tf->setBackgroundColor(0x00ff00);
  tf->setBorder(true);
  tf->setBorderColor(0xff0000);
  tf->setWidth(60);
  tf->setHeight(50);
  tf->setText("WWWWWWWWWW");  // far wider than the box

  // The box covers columns 20 to 79 and rows 20 to 69, so 79 is its last column and the clipping
  // check starts at 80.
  EXPECT_EQ(d.rgb(20, 40), 0xff0000u);  // left border
  EXPECT_EQ(d.rgb(79, 40), 0xff0000u);  // right border
  EXPECT_EQ(d.rgb(50, 20), 0xff0000u);  // top border
  EXPECT_EQ(d.rgb(75, 65), 0x00ff00u);  // inside, below the ink
  EXPECT_FALSE(find(d, dark, 20, 20, 80, 70).empty());
  EXPECT_TRUE(find(d, dark, 80, 0).empty());  // clipped at the box
}

TEST(TextFieldRender, ColouredRunsFromMarkup) {
  testing::Driver d(300, 100);
  auto tf = field(d, 10, 10);
  tf->setAutoSize(TextFieldAutoSize::Left);
  tf->setHtmlText("MM<font color=\"#ff0000\">MM</font>");
  // Position 10 plus a gutter of 2, then half the text: both halves are MM in the same face, so
  // the colour changes there.
  double half = 10 + 2 + tf->textWidth() / 2;
  Box red = find(d, reddish);
  ASSERT_FALSE(red.empty());
  EXPECT_GE(red.left, half - 2);
  Box black = find(d, dark);
  EXPECT_LE(black.right, half + 2);
}

TEST(TextFieldRender, CaretBlinksInAFocusedInput) {
  testing::Driver d(300, 100);
  auto tf = field(d, 20, 20, 20);
  tf->setType(TextFieldType::Input);
  tf->setWidth(200);
  tf->setHeight(30);
  // A strip over the left end of the empty field, where the caret is the only thing that could be
  // dark.
  auto caretBox = [&] { return find(d, dark, 20, 20, 40, 50); };
  EXPECT_TRUE(caretBox().empty());  // not focused: no caret

  d.click(100, 30);
  Box caret = caretBox();
  ASSERT_FALSE(caret.empty());
  EXPECT_LE(caret.right - caret.left, 1);  // a thin line
  EXPECT_GT(caret.bottom - caret.top, 15);
  // The checks fall 600, 1100 and 1700 ms after the click, which fits half-second phases: hidden
  // from 500, shown from 1000, hidden from 1500.
  d.advance(600);
  EXPECT_TRUE(caretBox().empty());
  d.advance(500);
  EXPECT_FALSE(caretBox().empty());
  d.advance(600);
  EXPECT_TRUE(caretBox().empty());
  // The caret is hidden at this point, so seeing it next proves that typing brought it back. A
  // space has no ink, so the dark pixels are the caret, moved right of its start near 22.
  d.type(" ");  // typing shows the caret at once, after the space
  caret = caretBox();
  ASSERT_FALSE(caret.empty());
  EXPECT_GT(caret.left, 23);

  d.click(250, 80);  // focus elsewhere: no caret in any phase
  EXPECT_TRUE(caretBox().empty());
  d.advance(600);
  EXPECT_TRUE(caretBox().empty());
}

TEST(TextFieldRender, SelectionIsHighlightedWhileFocused) {
  testing::Driver d(300, 100);
  auto tf = field(d, 20, 20, 20);
  tf->setType(TextFieldType::Input);
  tf->setWidth(200);
  tf->setHeight(30);
  tf->setText("select me");
  d.click(100, 30);
  EXPECT_TRUE(find(d, bluish).empty());
  d.key(KeyCode::A, false, true);  // ctrl+A
  Box sel = find(d, bluish);
  ASSERT_FALSE(sel.empty());
  EXPECT_NEAR(sel.right - sel.left, tf->textWidth(), 3);
  d.click(250, 80);
  EXPECT_TRUE(find(d, bluish).empty());
}

TEST(TextFieldRender, PasswordDrawsTheSameForAnyLetters) {
  testing::Driver d(300, 100);
  auto a = field(d, 10, 10, 20), b = field(d, 10, 50, 20);
  for (auto& tf : {a, b}) {
    tf->setDisplayAsPassword(true);
    tf->setAutoSize(TextFieldAutoSize::Left);
  }
  // The letter counts match but the letter widths do not, so real glyphs or their spacing would
  // show up as a difference.
  a->setText("abc");
  b->setText("WiW");
  Ref<BitmapData> img = d.backend().render();
  int inked = 0, differ = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 300; ++x) {
      // The fields share the same x and sit 40 px apart, so these two reads hit matching pixels.
      std::uint32_t upper = img->getPixel32(x, y + 10), lower = img->getPixel32(x, y + 50);
      if (upper != lower) ++differ;
      if (dark(upper & 0xffffff)) ++inked;
    }
  EXPECT_EQ(differ, 0);
  // Two blank fields would also be identical, so some ink is required.
  EXPECT_GT(inked, 10);
}

}  // namespace
}  // namespace platform
