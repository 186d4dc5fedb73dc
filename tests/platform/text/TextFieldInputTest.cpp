// Input fields driven as a person would: press to focus, type, edit with keys, select
// with the pointer and shift, cut, copy and paste through the clipboard.

#include <gtest/gtest.h>

#include <string>

#include "platform/display/KeyCode.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/Driver.h"
#include "platform/text/TextField.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

// Puts one input field on a driven stage, covering x 20 to 320 and y 20 to 46, so the pointer
// positions in the tests can be read against it. changes counts the CHANGE events. changeSub is
// declared after tf and changes because its initialiser uses tf and its handler writes to changes.
class TextInput : public ::testing::Test {
 protected:
  testing::Driver d{400, 300};
  Ref<TextField> tf = make<TextField>();
  int changes = 0;
  Subscription changeSub = tf->on(Event::CHANGE, [this](Event&) { ++changes; });

  void SetUp() override {
    tf->setType(TextFieldType::Input);
    tf->setDefaultTextFormat(TextFormat("Lato", 16, 0x000000));
    tf->setBorder(true);
    tf->setBackground(true);
    tf->setPosition(20, 20);
    tf->setWidth(300);
    tf->setHeight(26);
    d.stage().addChild(tf);
  }
  void TearDown() override { tf->dispose(); }

  void focus() { d.click(30, 30); }
  // The second argument of key() is shift and the third is control.
  void ctrl(unsigned key) { d.key(key, false, true); }
  // Stage x of the gap before character i of a left-aligned first line.
  double xOf(int i) {
    // Measures the first i characters in a separate field that sizes itself to its text, then adds
    // the field's x and the gutter. substr counts bytes, so i is a character index only while the
    // text before it is ASCII.
    auto probe = make<TextField>();
    probe->setDefaultTextFormat(tf->defaultTextFormat());
    probe->setAutoSize(TextFieldAutoSize::Left);
    probe->setText(tf->text().substr(0, i));
    return tf->x() + TextField::kGutter + probe->textWidth();
  }
};

TEST_F(TextInput, TypingAndEditingKeys) {
  focus();
  EXPECT_EQ(d.stage().focus(), tf.get());
  d.type("Hello");
  EXPECT_EQ(tf->text(), "Hello");
  EXPECT_EQ(tf->caretIndex(), 5);
  // Key codes alone type nothing: text comes from text input.
  d.key(KeyCode::A);
  EXPECT_EQ(tf->text(), "Hello");

  // Two steps left take the caret from 5 to 3, so XY lands between "Hel" and "lo".
  d.key(KeyCode::Left);
  d.key(KeyCode::Left);
  d.type("XY");
  EXPECT_EQ(tf->text(), "HelXYlo");
  d.key(KeyCode::Backspace);
  EXPECT_EQ(tf->text(), "HelXlo");
  d.key(KeyCode::Delete);
  EXPECT_EQ(tf->text(), "HelXo");
  d.key(KeyCode::Home);
  d.type("\xC3\xA9");  // é, two bytes, one character
  EXPECT_EQ(tf->text(), "\xC3\xA9HelXo");
  // From behind the é at index 1 the caret moves to 2, so Backspace removes the H. A caret
  // counting bytes would end up elsewhere.
  d.key(KeyCode::Right);
  d.key(KeyCode::Backspace);
  EXPECT_EQ(tf->text(),
            "\xC3\xA9"
            "elXo");
  d.key(KeyCode::End);
  // The text now has five characters. Two shifted steps back from the end select 3 to 5, the "Xo"
  // that the next typing replaces.
  d.key(KeyCode::Left, true);
  d.key(KeyCode::Left, true);
  EXPECT_EQ(tf->selectionBeginIndex(), 3);
  EXPECT_EQ(tf->selectionEndIndex(), 5);
  d.type("!");
  EXPECT_EQ(tf->text(),
            "\xC3\xA9"
            "el!");
  // One change for each call that altered the text: Hello, XY, Backspace, Delete, é, Backspace and
  // the exclamation mark. A call to type() counts once, however many letters it enters.
  EXPECT_EQ(changes, 7);

  ctrl(KeyCode::A);
  d.key(KeyCode::Backspace);
  EXPECT_EQ(tf->text(), "");
  d.key(KeyCode::Backspace);  // nothing left: no change
  d.key(KeyCode::Left);
  EXPECT_EQ(changes, 8);

  // Shorter text from code: typing continues at its end.
  d.type("a longer text");
  // The caret stood at 13, beyond the new text, and has to be brought back to 2 before the next
  // letter goes in.
  tf->setText("ab");
  d.type("c");
  EXPECT_EQ(tf->text(), "abc");
  EXPECT_EQ(tf->caretIndex(), 3);
}

TEST_F(TextInput, ClipboardCutCopyPaste) {
  focus();
  d.type("copy me");
  ctrl(KeyCode::A);
  ctrl(KeyCode::C);
  EXPECT_EQ(Clipboard::text().value_or(""), "copy me");
  EXPECT_EQ(tf->text(), "copy me");
  ctrl(KeyCode::X);
  EXPECT_EQ(tf->text(), "");
  ctrl(KeyCode::V);
  // The first paste leaves the caret behind what it inserted, so the second one follows it.
  ctrl(KeyCode::V);
  EXPECT_EQ(tf->text(), "copy mecopy me");
  EXPECT_EQ(changes, 4);  // the typing, the cut, two pastes
}

TEST_F(TextInput, LineBreaksOnlyInMultilineFields) {
  focus();
  Clipboard::setText("one\r\ntwo");
  d.type("a");
  d.key(KeyCode::Enter);
  ctrl(KeyCode::V);
  // In a single-line field Enter adds nothing, and both the carriage return and the line feed are
  // dropped from pasted text.
  EXPECT_EQ(tf->text(), "aonetwo");

  tf->setText("");
  tf->setMultiline(true);
  tf->setHeight(200);
  d.type("a");
  d.key(KeyCode::Enter);
  ctrl(KeyCode::V);
  // In a multiline field the pasted "\r\n" becomes a single line feed, which makes three lines and
  // not four.
  EXPECT_EQ(tf->text(), "a\none\ntwo");
  EXPECT_EQ(tf->numLines(), 3);
  // Up and down keep to the lines.
  d.key(KeyCode::Up);
  EXPECT_EQ(tf->getLineIndexOfChar(tf->caretIndex()), 1);
  d.key(KeyCode::Up);
  // This press starts on the first line: with no line above, the caret goes to the start of the
  // text.
  d.key(KeyCode::Up);
  EXPECT_EQ(tf->caretIndex(), 0);
  d.key(KeyCode::Down);
  EXPECT_EQ(tf->getLineIndexOfChar(tf->caretIndex()), 1);
}

TEST_F(TextInput, MaxCharsAndRestrictLimitWhatTheUserEnters) {
  focus();
  tf->setMaxChars(5);
  // The eight letters arrive as one entry, cut to the five that fit, and so count as one change.
  d.type("abcdefgh");
  EXPECT_EQ(tf->text(), "abcde");
  EXPECT_EQ(changes, 1);
  d.type("z");
  EXPECT_EQ(changes, 1);  // nothing fitted, nothing changed
  ctrl(KeyCode::A);
  Clipboard::setText("123456789");
  // The paste replaces all five selected characters, so their room is free again and five of the
  // nine digits fit.
  ctrl(KeyCode::V);
  EXPECT_EQ(tf->text(), "12345");
  // Code may still set longer text.
  tf->setText("longer than five");
  EXPECT_EQ(tf->text(), "longer than five");

  struct Case {
    const char* pattern;
    const char* typed;
    const char* result;
  };
  // A hyphen between two characters makes a range and is not itself allowed, so "0-9" turns
  // "a1b2-3" into "123"; a backslash makes it an ordinary character. A caret switches to
  // excluding: "a-z^q" allows the small letters except q, which leaves "uick" of "quick QUICK".
  const Case cases[] = {
      {"0-9", "a1b2-3", "123"},     {"^<>", "<b>x</b>", "bx/b"}, {"a-z^q", "quick QUICK", "uick"},
      {"0-9\\-", "12-34", "12-34"}, {"", "any <&>", "any <&>"},
  };
  // Zero means no limit. With the limit of five still set, the seven characters of "any <&>" would
  // be cut.
  tf->setMaxChars(0);
  for (const Case& c : cases) {
    tf->setText("");
    tf->setRestrict(c.pattern);
    d.type(c.typed);
    EXPECT_EQ(tf->text(), c.result) << c.pattern;
  }
}

TEST_F(TextInput, PasswordShowsNoLettersAndNeverLeavesTheField) {
  tf->setDisplayAsPassword(true);
  focus();
  d.type("iiii");
  double narrow = tf->textWidth();
  tf->setText("WWWW");
  // In Lato an i is much narrower than a W, so equal widths show that the field measures a mask
  // and not the letters, while text() still gives the real ones.
  EXPECT_DOUBLE_EQ(tf->textWidth(), narrow);
  EXPECT_EQ(tf->text(), "WWWW");

  Clipboard::setText("before");
  ctrl(KeyCode::A);
  ctrl(KeyCode::C);
  // Cut must not delete either, since the text could not be pasted back. The selection stays, and
  // the x typed below replaces all of it.
  ctrl(KeyCode::X);
  EXPECT_EQ(Clipboard::text().value_or(""), "before");
  EXPECT_EQ(tf->text(), "WWWW");
  d.type("x");  // typing over the selection still works
  EXPECT_EQ(tf->text(), "x");
}

TEST_F(TextInput, FocusComesFromThePointer) {
  auto label = make<TextField>();
  label->setText("a label");
  label->setPosition(20, 100);
  d.stage().addChild(label);
  int ins = 0, outs = 0;
  auto in = tf->on(FocusEvent::FOCUS_IN, [&](Event&) { ++ins; });
  auto out = tf->on(FocusEvent::FOCUS_OUT, [&](Event&) { ++outs; });

  focus();
  EXPECT_EQ(ins, 1);
  d.type("x");
  d.click(30, 110);  // a dynamic field takes no focus
  EXPECT_EQ(d.stage().focus(), nullptr);
  EXPECT_EQ(outs, 1);
  // With nothing in focus, typed text reaches neither field.
  d.type("y");
  EXPECT_EQ(tf->text(), "x");
  EXPECT_EQ(label->text(), "a label");
  label->dispose();
}

TEST_F(TextInput, PointerPlacesTheCaretAndDragSelects) {
  tf->setText("hello world");
  focus();
  d.click(310, 30);  // past the end
  EXPECT_EQ(tf->caretIndex(), 11);
  // One unit to the right puts the pointer on the w, nearer to gap 6 than to gap 7.
  d.click(xOf(6) + 1, 30);  // just right of the gap before "world"
  EXPECT_EQ(tf->caretIndex(), 6);

  d.press(21, 30);
  d.move(150, 30);
  // The field ends at x 320, so the drag has to be followed outside it until the button is
  // released.
  d.move(390, 40);  // beyond the field: the selection runs to the end
  d.release();
  EXPECT_EQ(tf->selectionBeginIndex(), 0);
  EXPECT_EQ(tf->selectionEndIndex(), 11);
  d.move(30, 30);  // after the release moving selects nothing more
  EXPECT_EQ(tf->selectionEndIndex(), 11);
  d.type("new");
  EXPECT_EQ(tf->text(), "new");
}

TEST_F(TextInput, LongTextScrollsToKeepTheCaretInView) {
  tf->setWidth(80);
  focus();
  d.type("a rather long line of text");
  EXPECT_GT(tf->scrollH(), 0);
  // With the caret at the end, the field is scrolled as far as it goes.
  EXPECT_NEAR(tf->scrollH(), tf->maxScrollH(), 1e-9);
  d.key(KeyCode::Home);
  EXPECT_EQ(tf->scrollH(), 0);

  tf->setText("");
  tf->setMultiline(true);
  tf->setWidth(300);
  for (int i = 0; i < 6; ++i) {
    d.type("row");
    d.key(KeyCode::Enter);
  }
  // Six rows, each ended by Enter, leave an empty seventh line with the caret on it. Vertical
  // scroll positions count lines from 1, so 7 is the last line and 1 the top.
  EXPECT_EQ(tf->numLines(), 7);
  EXPECT_EQ(tf->bottomScrollV(), 7);
  EXPECT_GT(tf->scrollV(), 1);
  // With control held, Home goes to the start of the whole text, not of the line.
  ctrl(KeyCode::Home);
  EXPECT_EQ(tf->scrollV(), 1);
}

TEST_F(TextInput, DynamicTextCanBeSelectedAndCopiedButNotEdited) {
  tf->setType(TextFieldType::Dynamic);
  tf->setText("fixed text");
  d.press(21, 30);
  d.move(390, 30);
  d.release();
  // Selecting gives a dynamic field no focus, yet the copy below still works on its selection.
  EXPECT_EQ(d.stage().focus(), nullptr);
  EXPECT_EQ(tf->selectionEndIndex(), 10);
  ctrl(KeyCode::C);
  EXPECT_EQ(Clipboard::text().value_or(""), "fixed text");
  d.type("x");
  d.key(KeyCode::Backspace);
  ctrl(KeyCode::V);
  EXPECT_EQ(tf->text(), "fixed text");
  // Setting the text from code raises no CHANGE, and the refused typing, Backspace and paste raise
  // none either.
  EXPECT_EQ(changes, 0);
  d.click(200, 200);  // a press elsewhere drops the selection
  EXPECT_EQ(tf->selectionBeginIndex(), tf->selectionEndIndex());

  tf->setSelectable(false);
  d.press(21, 30);
  d.move(390, 30);
  d.release();
  EXPECT_EQ(tf->selectionBeginIndex(), tf->selectionEndIndex());
}

}  // namespace
}  // namespace platform
