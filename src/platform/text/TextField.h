#pragma once
// A text display object on Pango: plain text or the markup subset of HtmlMarkup, formats
// per character, auto-size anchored left, centre or right, multi-line and word wrap,
// border and background, text and line metrics, line scrolling, and an input mode with
// caret, selection, keyboard editing, clipboard and focus.
//
// The field is a box (100 × 100 until sized) with a 2-pixel gutter around the text.
// Writing width or height resizes the box; it does not scale the field. With auto-size
// the box follows the text: its height always, its width too unless words wrap.
//
// Indices are character (code point) indices into text(). Line breaks are "\n"; "\r\n"
// and "\r" given as text become "\n". The text is laid out once per change, when it is
// next measured or drawn (auto-sized fields at once, so that their anchor holds).

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Subscription.h"
#include "platform/display/DisplayObject.h"
#include "platform/text/CharRestriction.h"
#include "platform/text/StyledText.h"
#include "platform/text/TextFormat.h"
#include "platform/text/TextLineMetrics.h"

// Pango stays out of the field's users.
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoLayoutLine PangoLayoutLine;

namespace platform {

class KeyboardEvent;
class MouseEvent;

enum class TextFieldAutoSize { None, Left, Center, Right };
enum class TextFieldType { Dynamic, Input };

class TextField : public DisplayObject {
 public:
  static constexpr double kGutter = 2;

  TextField();
  ~TextField() override;

  // Content. text() is the plain text; setting it gives every character the default format.
  std::string text() const;
  void setText(const std::string& s);
  // Markup (see HtmlMarkup). Every tag is read as markup, every other character as text.
  std::string htmlText() const;
  void setHtmlText(const std::string& html);
  void appendText(const std::string& s);
  // Replaces [begin, end) by s in the default format. No change event (that is for the user).
  void replaceText(int begin, int end, const std::string& s);
  void replaceSelectedText(const std::string& s);
  int length() const { return static_cast<int>(content_.size()); }

  // Formats. The default format is what setText, typing and pasting use.
  TextFormat defaultTextFormat() const { return defaultFormat_.toTextFormat(); }
  // The set fields of f replace those of the default format.
  void setDefaultTextFormat(const TextFormat& f);
  // The fields shared by every character of [begin, end); -1 means the whole text.
  TextFormat getTextFormat(int begin = -1, int end = -1) const;
  void setTextFormat(const TextFormat& f, int begin = -1, int end = -1);
  // The colour of the first character (of the default format when empty); setting it
  // colours all text and the default format.
  std::uint32_t textColor() const;
  void setTextColor(std::uint32_t rgb);

  // Box and look.
  TextFieldAutoSize autoSize() const { return autoSize_; }
  void setAutoSize(TextFieldAutoSize a);
  bool multiline() const { return multiline_; }
  void setMultiline(bool v);
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool v);
  bool border() const { return border_; }
  void setBorder(bool v);
  std::uint32_t borderColor() const { return borderColor_; }
  void setBorderColor(std::uint32_t rgb);
  bool background() const { return background_; }
  void setBackground(bool v);
  std::uint32_t backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::uint32_t rgb);
  void setWidth(double w) override;
  void setHeight(double h) override;

  // Measurements, in the field's own pixels.
  double textWidth() const;
  double textHeight() const;
  int numLines() const;
  // All zero for a line that does not exist.
  TextLineMetrics getLineMetrics(int line) const;
  // The line's text without its line break; "" for a line that does not exist.
  std::string getLineText(int line) const;
  int getLineOffset(int line) const;        // index of the line's first character, -1 if none
  int getLineLength(int line) const;        // characters, without the line break
  int getLineIndexOfChar(int index) const;  // -1 outside the text
  // The character under a point in the field's own coordinates, or -1.
  int getCharIndexAtPoint(double x, double y) const;

  // Line scrolling: scrollV is the first line shown (from 1).
  int scrollV() const;
  void setScrollV(int line);
  int maxScrollV() const;
  int bottomScrollV() const;  // the last line shown whole (at least scrollV)
  // Horizontal scrolling in pixels, for text wider than the box.
  double scrollH() const;
  void setScrollH(double px);
  double maxScrollH() const;

  // Input.
  TextFieldType type() const { return type_; }
  void setType(TextFieldType t);
  // Most characters the user can enter (0: no limit). Text set by code is not cut.
  int maxChars() const { return maxChars_; }
  void setMaxChars(int n) { maxChars_ = n < 0 ? 0 : n; }
  // Characters the user may enter (see CharRestriction); "" allows all.
  const std::string& restrict() const { return restrict_.pattern(); }
  void setRestrict(const std::string& pattern) { restrict_ = CharRestriction(pattern); }
  bool displayAsPassword() const { return password_; }
  void setDisplayAsPassword(bool v);
  bool selectable() const { return selectable_; }
  void setSelectable(bool v);
  int caretIndex() const { return caret_; }
  int selectionBeginIndex() const { return std::min(anchor_, caret_); }
  int selectionEndIndex() const { return std::max(anchor_, caret_); }
  // Selects [begin, end); the caret goes to end.
  void setSelection(int begin, int end);
  // True while the stage's focus is this field.
  bool focused() const;

  // DisplayObject.
  bool isInteractive() const override { return true; }
  bool acceptsFocus() const override { return type_ == TextFieldType::Input; }
  std::optional<Rect> contentBounds() const override;
  bool hitTestContent(double lx, double ly) const override;
  void drawContent(RenderContext& ctx) override;
  void dispose() override;

 private:
  struct Line {
    int start = 0, length = 0;                 // characters, without the line break
    double originX = 0;                        // where the Pango line is drawn, field units
    double top = 0, baseline = 0, height = 0;  // layout units (pixels), from the text's top
    double width = 0;
    PangoLayoutLine* pango = nullptr;  // valid until the next layout
  };

  StyledText content_;
  CharFormat defaultFormat_;
  TextFieldAutoSize autoSize_ = TextFieldAutoSize::None;
  TextFieldType type_ = TextFieldType::Dynamic;
  bool multiline_ = false, wordWrap_ = false;
  bool border_ = false, background_ = false;
  std::uint32_t borderColor_ = 0x000000, backgroundColor_ = 0xffffff;
  bool password_ = false, selectable_ = true;
  int maxChars_ = 0;
  CharRestriction restrict_;
  int anchor_ = 0, caret_ = 0;
  int scrollV_ = 1;
  double scrollH_ = 0;
  double preferredCaretX_ = -1;  // kept while moving up and down

  // Layout cache.
  mutable PangoLayout* layout_ = nullptr;
  mutable bool dirty_ = true;
  mutable double boxW_ = 100, boxH_ = 100;
  mutable std::vector<Line> lines_;
  mutable std::vector<int> byteOfChar_;  // size length() + 1
  mutable double textWidth_ = 0, textHeight_ = 0, leading_ = 0;

  // Input state.
  bool dragging_ = false;
  double blinkStartMs_ = 0;
  bool caretShown_ = true;
  std::vector<Subscription> subs_;
  Subscription dragMove_, dragUp_, tick_;
  Subscription outsidePress_, outsideKey_;

  // Layout.
  void changed();  // text or layout inputs changed
  void ensureLayout() const;
  void layoutNow() const;
  bool autoWidth() const { return autoSize_ != TextFieldAutoSize::None && !wordWrap_; }
  double viewWidth() const { return boxW_ - 2 * kGutter; }
  double viewHeight() const { return boxH_ - 2 * kGutter; }
  double scrollTop() const;
  int lineOfIndex(int index) const;
  int charOfByte(int byte) const;
  double caretX(int index, int line) const;
  int indexAtPoint(double lx, double ly) const;
  void clampScroll();

  // Editing.
  void setCaret(int index, bool extend);
  int nextCursor(int index) const;
  int prevCursor(int index) const;
  int nextWord(int index) const;
  int prevWord(int index) const;
  bool userInsert(std::u32string s);
  void userDelete(int begin, int end);
  void afterUserEdit();
  void scrollToCaret();
  void restartBlink();
  void copySelection() const;

  // Events.
  void onMouseDown(MouseEvent& e);
  void onDrag(double stageX, double stageY);
  void endDrag();
  void onKeyDown(KeyboardEvent& e);
  void onTextInput(const std::string& utf8);
  void onFocus(bool in);
  void onTick();
  void watchOutside(bool on);
  bool showsSelection() const;
};

}  // namespace platform
