// Text field layout: wrapping, metrics, auto-size anchors, box sizing and line scrolling.

#include <gtest/gtest.h>

#include <string>

#include "platform/text/TextField.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

// Exercises how a text field breaks text into lines, measures them, and then sizes, aligns or
// scrolls its box. Each test makes its own field through field(), sets the box or mode it needs,
// gives it text and reads the layout straight back. Glyph widths depend on the font, so widths are
// compared with earlier measurements, the box and the gutter, while offsets, line counts and
// scroll positions are exact. kLong has no line break of its own, so extra lines can come from
// wrapping alone.
const char* kLong =
    "The quick brown fox jumps over the lazy dog while the band plays on and on until dawn.";

// The format is set while the field is still empty, so text a test adds starts in Lato 16; the
// later checks against sizes 32 and 30 rely on that.
Ref<TextField> field(double size = 16) {
  auto tf = make<TextField>();
  tf->setDefaultTextFormat(TextFormat("Lato", size, 0x000000));
  return tf;
}

TEST(TextFieldLayout, LongTextWrapsInsideANarrowBox) {
  auto tf = field();
  tf->setWordWrap(true);
  tf->setMultiline(true);
  tf->setWidth(100);
  tf->setText(kLong);

  ASSERT_GT(tf->numLines(), 3);
  std::string joined;
  for (int i = 0; i < tf->numLines(); ++i) {
    TextLineMetrics m = tf->getLineMetrics(i);
    EXPECT_LE(m.x + m.width, 100 - TextField::kGutter + 0.5) << "line " << i;
    EXPECT_GT(m.height, 0);
    EXPECT_NEAR(m.height, m.ascent + m.descent + m.leading, 1e-9);
    // A wrapped line keeps the space it broke at, or the joined lines could not equal the source
    // again.
    joined += tf->getLineText(i);
  }
  // Wrapping moves words to new lines without losing or repeating any text.
  EXPECT_EQ(joined, kLong);
  EXPECT_EQ(tf->width(), 100);
  EXPECT_EQ(tf->scaleX(), 1);

  // A wider box needs fewer lines.
  int narrowLines = tf->numLines();
  tf->setWidth(300);
  EXPECT_LT(tf->numLines(), narrowLines);
  EXPECT_EQ(tf->scaleX(), 1);
}

TEST(TextFieldLayout, WithoutWordWrapOnlyLineBreaksMakeLines) {
  auto tf = field();
  tf->setWidth(100);
  tf->setText(kLong);
  EXPECT_EQ(tf->numLines(), 1);
  EXPECT_GT(tf->textWidth(), 100);

  tf->setText("one\r\ntwo\rthree\nfour");
  EXPECT_EQ(tf->text(), "one\ntwo\nthree\nfour");
  ASSERT_EQ(tf->numLines(), 4);
  EXPECT_EQ(tf->getLineText(2), "three");
  EXPECT_EQ(tf->getLineOffset(3), 14);
  EXPECT_EQ(tf->getLineIndexOfChar(5), 1);
}

TEST(TextFieldLayout, TextWidthGrowsWithTextAndAutoSizeFollows) {
  auto tf = field();
  tf->setAutoSize(TextFieldAutoSize::Left);
  tf->setText("");
  EXPECT_EQ(tf->textWidth(), 0);
  EXPECT_EQ(tf->numLines(), 1);
  double lineH = tf->textHeight();
  EXPECT_GT(lineH, 10);  // an empty field is still one line high

  double last = 0;
  for (const char* s : {"a", "ab", "abc word", "abc word and more"}) {
    tf->setText(s);
    EXPECT_GT(tf->textWidth(), last) << s;
    last = tf->textWidth();
    EXPECT_DOUBLE_EQ(tf->width(), tf->textWidth() + 2 * TextField::kGutter);
    EXPECT_DOUBLE_EQ(tf->height(), tf->textHeight() + 2 * TextField::kGutter);
  }
  // A bigger size is a bigger text.
  double small = tf->textWidth();
  tf->setTextFormat(TextFormat("Lato", 32, 0));
  EXPECT_GT(tf->textWidth(), 1.8 * small);
  EXPECT_GT(tf->textHeight(), 1.8 * lineH);
}

TEST(TextFieldLayout, AutoSizeKeepsItsAnchor) {
  struct Case {
    TextFieldAutoSize mode;
    double anchor;  // 0 left edge, 0.5 centre, 1 right edge
  };
  for (Case c : {Case{TextFieldAutoSize::Left, 0}, Case{TextFieldAutoSize::Center, 0.5},
                 Case{TextFieldAutoSize::Right, 1}}) {
    auto tf = field();
    tf->setAutoSize(c.mode);
    tf->setText("short");
    tf->setX(200);
    // Only the anchor point has to stay put. A centred field 40 wide at x 200 has its anchor at
    // 220, so growing to 160 must move x to 140.
    double before = tf->x() + c.anchor * tf->width();
    tf->setText("a considerably longer text");
    EXPECT_GT(tf->width(), 100);
    EXPECT_NEAR(tf->x() + c.anchor * tf->width(), before, 1e-6) << c.anchor;
    tf->setText("x");
    EXPECT_NEAR(tf->x() + c.anchor * tf->width(), before, 1e-6) << c.anchor;
  }
}

TEST(TextFieldLayout, AlignmentPlacesLinesInTheBox) {
  auto tf = field();
  tf->setWidth(200);
  tf->setText("mid");
  double w = tf->getLineMetrics(0).width;
  EXPECT_DOUBLE_EQ(tf->getLineMetrics(0).x, TextField::kGutter);

  // Only align is set, so face and size stay as they are and w remains valid for the checks that
  // follow.
  TextFormat f;
  f.align = TextFormatAlign::Center;
  tf->setTextFormat(f);
  EXPECT_NEAR(tf->getLineMetrics(0).x, 100 - w / 2, 1e-6);
  f.align = TextFormatAlign::Right;
  tf->setTextFormat(f);
  EXPECT_NEAR(tf->getLineMetrics(0).x + w, 200 - TextField::kGutter, 1e-6);

  // Paragraphs align on their own.
  tf->setHtmlText("<p align=\"center\">mid</p><p>left</p><p align=\"right\">mid</p>");
  EXPECT_NEAR(tf->getLineMetrics(0).x, 100 - w / 2, 1e-6);
  // The whole field was right-aligned just before, so this also shows that a paragraph with no
  // align attribute does not inherit it.
  EXPECT_DOUBLE_EQ(tf->getLineMetrics(1).x, TextField::kGutter);
  EXPECT_NEAR(tf->getLineMetrics(2).x + w, 200 - TextField::kGutter, 1e-6);
}

TEST(TextFieldLayout, LeadingAndLetterSpacing) {
  auto tf = field();
  tf->setAutoSize(TextFieldAutoSize::Left);
  tf->setText("one\ntwo\nthree");
  double h = tf->textHeight(), w = tf->textWidth();
  TextFormat f;
  f.leading = 10;
  f.letterSpacing = 2;
  tf->setTextFormat(f);
  // Leading adds height between lines only: three lines have two gaps, which makes 20 and not 30.
  EXPECT_NEAR(tf->textHeight(), h + 2 * 10, 0.5);
  EXPECT_NEAR(tf->getLineMetrics(1).leading, 10, 1e-9);
  EXPECT_NEAR(tf->textWidth(), w + 4 * 2, 0.5);  // "three": 2 px between its five letters
}

TEST(TextFieldLayout, LineScrollingOfATextArea) {
  auto tf = field();
  tf->setMultiline(true);
  tf->setWordWrap(true);
  std::string text;
  for (int i = 1; i <= 10; ++i) text += "line " + std::to_string(i) + (i < 10 ? "\n" : "");
  tf->setText(text);
  double lineH = tf->getLineMetrics(0).height;
  tf->setHeight(3 * lineH + 2 * TextField::kGutter + 1);  // room for three lines

  EXPECT_EQ(tf->numLines(), 10);
  EXPECT_EQ(tf->scrollV(), 1);
  EXPECT_EQ(tf->bottomScrollV(), 3);
  // Scroll positions count from 1 and the last page stays full: 10 lines with 3 visible give 10 -
  // 3 + 1 = 8.
  EXPECT_EQ(tf->maxScrollV(), 8);

  int scrolls = 0;
  auto sub = tf->on(Event::SCROLL, [&](Event&) { ++scrolls; });
  tf->setScrollV(5);
  EXPECT_EQ(tf->scrollV(), 5);
  EXPECT_EQ(tf->bottomScrollV(), 7);
  tf->setScrollV(99);
  EXPECT_EQ(tf->scrollV(), 8);
  EXPECT_EQ(tf->bottomScrollV(), 10);
  // 99 is clamped to 8 and still counts as one change, so the two calls give two events, for 1 to
  // 5 and 5 to 8.
  EXPECT_EQ(scrolls, 2);

  // Less text: the scroll position comes back into range.
  tf->setText("only\ntwo");
  EXPECT_EQ(tf->maxScrollV(), 1);
  EXPECT_EQ(tf->scrollV(), 1);
}

TEST(TextFieldLayout, BadIndicesGiveEmptyAnswers) {
  auto tf = field();
  tf->setText("abc");
  EXPECT_EQ(tf->getLineText(5), "");
  EXPECT_EQ(tf->getLineOffset(-1), -1);
  EXPECT_EQ(tf->getLineMetrics(7).height, 0);
  EXPECT_EQ(tf->getLineIndexOfChar(3), -1);
  tf->setTextFormat(TextFormat("Lato", 30, 0), 10, 20);  // outside: nothing happens
  EXPECT_EQ(tf->getTextFormat().size, 16);
  // The range is clamped to the text, here 0 to 3, so everything is replaced.
  tf->replaceText(-5, 99, "new");
  EXPECT_EQ(tf->text(), "new");
}

}  // namespace
}  // namespace platform
