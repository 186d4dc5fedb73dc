// Markup in text fields: plain text shows as typed, the tag subset formats runs, and
// malformed markup still shows something sensible.

#include <gtest/gtest.h>

#include <string>

#include "platform/text/FontContext.h"
#include "platform/text/HtmlMarkup.h"
#include "platform/text/TextField.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

// Checks how markup becomes plain text plus formatted runs, and how that is written out as markup
// again. Most tests go through a TextField built by field() and read text() and getTextFormat()
// over character ranges; two call HtmlMarkup and FontContext directly. Expectations rest on the
// defaults set here, Lato 20 in 0x222222, wherever a tag says nothing else. Ranges are half open
// and index the text left after tags are removed and entities decoded.
Ref<TextField> field() {
  auto tf = make<TextField>();
  tf->setAutoSize(TextFieldAutoSize::Left);
  tf->setDefaultTextFormat(TextFormat("Lato", 20, 0x222222));
  return tf;
}

TEST(TextFieldMarkup, PlainTextIsNeverMarkup) {
  auto tf = field();
  const std::string name = "Rock <b>&amp; Roll</b> & <3 \"live\"";
  tf->setText(name);
  EXPECT_EQ(tf->text(), name);
  EXPECT_EQ(tf->getTextFormat().bold, false);
  // Written as markup and read back, the text is the same characters.
  auto copy = field();
  // Ampersands in the text must be escaped as well, or the literal &amp; would read back as a bare
  // &.
  copy->setHtmlText(tf->htmlText());
  EXPECT_EQ(copy->text(), name);
  EXPECT_EQ(copy->getTextFormat(), tf->getTextFormat());
}

TEST(TextFieldMarkup, TagsFormatRuns) {
  auto tf = field();
  tf->setHtmlText("plain <b>bold</b> <i>it</i> <u>un</u> <bi>both</bi>");
  EXPECT_EQ(tf->text(), "plain bold it un both");
  // Finds the first occurrence, so a word must not also appear inside an earlier one. For "it" the
  // match is at 11 and the range is 11 to 13.
  auto at = [&](const char* word) {
    int i = static_cast<int>(tf->text().find(word));
    return tf->getTextFormat(i, i + static_cast<int>(std::string(word).size()));
  };
  EXPECT_EQ(at("plain").bold, false);
  EXPECT_EQ(at("bold").bold, true);
  EXPECT_EQ(at("bold").italic, false);
  EXPECT_EQ(at("it").italic, true);
  EXPECT_EQ(at("un").underline, true);
  EXPECT_EQ(at("both").bold, true);
  EXPECT_EQ(at("both").italic, true);
  // Mixed ranges leave the mixed property unset.
  EXPECT_FALSE(tf->getTextFormat().bold.has_value());
  EXPECT_EQ(tf->getTextFormat().size, 20);
}

TEST(TextFieldMarkup, BoldRunIsDrawnInTheBoldFace) {
  auto regular = field(), bold = field();
  regular->setHtmlText("Heavy Metal");
  bold->setHtmlText("<b>Heavy Metal</b>");
  EXPECT_GT(bold->textWidth(), regular->textWidth() + 1);
  // The app's face names select the same faces as the tags.
  auto face = field();
  face->setHtmlText("<font face=\"Lato Bold\">Heavy Metal</font>");
  EXPECT_DOUBLE_EQ(face->textWidth(), bold->textWidth());
}

TEST(TextFieldMarkup, FontAttributesParagraphsAndBreaks) {
  auto tf = field();
  tf->setHtmlText(
      "<font color=\"#FF0000\" size=\"30\">big</font><font size=\"+4\">more</font>"
      "<br><p align=\"center\">para</p><p>next</p>");
  // The br ends the first line and the p after it adds no second break, so one newline stands
  // before "para"; the last paragraph leaves none behind it.
  EXPECT_EQ(tf->text(), "bigmore\npara\nnext");
  EXPECT_EQ(tf->getTextFormat(0, 3).color, 0xff0000u);
  EXPECT_EQ(tf->getTextFormat(0, 3).size, 30);
  // The +4 is relative to the field's 20, not to the 30 of the font tag closed just before.
  EXPECT_EQ(tf->getTextFormat(3, 7).size, 24);
  EXPECT_EQ(tf->getTextFormat(3, 7).color, 0x222222u);
  EXPECT_EQ(tf->getTextFormat(8, 12).align, TextFormatAlign::Center);
  EXPECT_EQ(tf->numLines(), 3);
}

TEST(TextFieldMarkup, MalformedMarkupShowsSensibly) {
  struct Case {
    const char* html;
    const char* text;
  };
  // What cannot be read as a tag stays as text, unknown tags vanish but keep their content, and an
  // unfinished comment swallows the rest. Undecodable input becomes U+FFFD (bytes EF BF BD): once
  // for the lone surrogate D800 and once for each of the two broken bytes.
  const Case cases[] = {
      {"a < b and c > d", "a < b and c > d"},
      {"Go to File->New", "Go to File->New"},
      {"AT&T &amp; &bogus; &#65;&#x42; &#xD800; &lt;", "AT&T & &bogus; AB \xEF\xBF\xBD <"},
      {"<b>never closed", "never closed"},
      {"stray </i>close", "stray close"},
      {"<b><i>crossed</b> tags</i>", "crossed tags"},
      {"<font color=\"#zzz\" size=\"huge\">bad values</font>", "bad values"},
      {"<font face='Lato' color=#00ff00>unquoted</font>", "unquoted"},
      {"<unknown attr=1>kept</unknown> <span class=\"x\">too</span>", "kept too"},
      {"<!-- note -->seen<!-- open", "seen"},
      {"<b", "<b"},
      {"<font face=\"open", "<font face=\"open"},
      {"<>x</>", "<>x</>"},
      {"line\r\nend<br/>", "line\nend\n"},
      {"\xff\xfe broken utf-8", "\xEF\xBF\xBD\xEF\xBF\xBD broken utf-8"},
  };
  for (const Case& c : cases) {
    auto tf = field();
    tf->setHtmlText(c.html);
    EXPECT_EQ(tf->text(), c.text) << c.html;
    EXPECT_GE(tf->numLines(), 1);
  }
  // "<b><i>crossed</b> tags</i>": closing b also ends the i opened inside it.
  auto tf = field();
  tf->setHtmlText("<b><i>crossed</b> tags</i>");
  EXPECT_EQ(tf->getTextFormat(0, 7).italic, true);
  EXPECT_EQ(tf->getTextFormat(8, 12).italic, false);
}

TEST(TextFieldMarkup, GeneratedMarkupReadsBackTheSame) {
  CharFormat base;
  base.size = 14;
  // These strain the writer with empty text, an empty paragraph, double and trailing breaks, and
  // numbers that need many digits. Six significant digits would turn 4444444 into 4.44444e+06, a
  // different size.
  const char* inputs[] = {
      "",
      "plain",
      "<b>x &lt; y</b>\n<i>second</i>",
      "<p align=\"right\">r</p><p></p>",
      "a\n\nb\n",
      "<font face=\"Lato Italic\" color=\"#123456\" letterSpacing=\"2\">f</font>",
      "<font size=\"4444444\" letterSpacing=\"0.1234567\">big</font>"};
  for (const char* in : inputs) {
    StyledText first = HtmlMarkup::parse(in, base);
    // Parsed results are compared, not markup, as one text can be written in several ways. Both
    // parses need the same base, which supplies what the tags leave open.
    StyledText again = HtmlMarkup::parse(HtmlMarkup::generate(first), base);
    EXPECT_TRUE(again == first) << in << " → " << HtmlMarkup::generate(first);
  }
}

TEST(TextFieldMarkup, FaceNamesCarryTheirStyle) {
  struct Case {
    const char* name;
    const char* family;
    bool bold, italic;
  };
  // Style words are split off the family, and an empty name means Lato. An unknown face keeps its
  // name, with Lato listed after it as the fallback.
  const Case cases[] = {
      {"Lato", "Lato", false, false},         {"Lato Bold", "Lato", true, false},
      {"Lato Italic", "Lato", false, true},   {"Lato Bold Italic", "Lato", true, true},
      {"lato regular", "Lato", false, false}, {"", "Lato", false, false},
      {"Font1", "Font1,Lato", false, false},
  };
  for (const Case& c : cases) {
    FontContext::Face f = FontContext::resolveFace(c.name);
    EXPECT_EQ(f.family, c.family) << c.name;
    EXPECT_EQ(f.bold, c.bold) << c.name;
    EXPECT_EQ(f.italic, c.italic) << c.name;
  }
}

TEST(TextFieldMarkup, TextColorAppliesToTextAndLaterText) {
  auto tf = field();
  tf->setHtmlText("<font color=\"#00ff00\">green</font> text");
  tf->setTextColor(0x0000ff);
  // Mixed colours would leave this unset, so a value here means the green run was recoloured too.
  EXPECT_EQ(tf->getTextFormat().color, 0x0000ffu);
  tf->appendText(" more");
  EXPECT_EQ(tf->getTextFormat().color, 0x0000ffu);
  EXPECT_EQ(tf->textColor(), 0x0000ffu);
}

}  // namespace
}  // namespace platform
