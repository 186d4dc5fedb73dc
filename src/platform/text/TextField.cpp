/*
 * Shows, scrolls and edits styled text with Pango and cairo. Content edits go through changed(),
 * which marks the layout dirty; ensureLayout() rebuilds it when a measurement, hit test or drawing
 * needs it. layoutNow() fills lines_ and byteOfChar_, which tie character indices to Pango's byte
 * offsets and to positions in the box. Keyboard and text input pass through userInsert() and
 * userDelete(), which apply the field's limits and report CHANGE, while the setters called by code
 * do neither. The Pango line pointers in lines_ belong to layout_ and must be read only while the
 * layout is current.
 */
#include "platform/text/TextField.h"

#include <pango/pangocairo.h>

#include <cmath>

#include "platform/core/AppLoop.h"
#include "platform/display/InputEvents.h"
#include "platform/display/KeyCode.h"
#include "platform/display/Stage.h"
#include "platform/system/Clipboard.h"
#include "platform/text/FontContext.h"
#include "platform/text/HtmlMarkup.h"
#include "platform/text/Utf8.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

// Length of one phase: the caret is shown for 530 ms and then hidden for 530 ms.
constexpr double kBlinkMs = 530;
constexpr char32_t kPasswordChar = U'\u2022';
// Drawn under selected text; light enough for dark text, dark enough for white text.
constexpr std::uint32_t kSelectionColor = 0x3875d7;
constexpr double kSelectionAlpha = 0.45;

// Both "\r\n" and a lone "\r" become a single "\n", so "a\r\nb" is three characters long and a
// line break takes exactly one index.
std::u32string toText(const std::string& s) {
  std::u32string in = utf8::decode(s), out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    if (c == U'\r') {
      if (i + 1 < in.size() && in[i + 1] == U'\n') ++i;
      c = U'\n';
    }
    out.push_back(c);
  }
  return out;
}

void setSourceRgb(cairo_t* cr, std::uint32_t rgb, double alpha = 1) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                        (rgb & 0xff) / 255.0, alpha);
}

constexpr double toPx(int pangoUnits) {
  return static_cast<double>(pangoUnits) / PANGO_SCALE;
}
// Rounds to the nearest Pango unit, of which a pixel has 1024: 2.5 px gives 2560.
int toPango(double px) {
  return static_cast<int>(std::lround(px * PANGO_SCALE));
}

}  // namespace

// The handlers capture this, so their subscriptions are kept in subs_ for dispose() to drop. The
// target checks ignore events that are meant for another object.
TextField::TextField() {
  subs_.push_back(on(MouseEvent::MOUSE_DOWN, [this](Event& e) {
    if (e.target() == this) onMouseDown(static_cast<MouseEvent&>(e));
  }));
  subs_.push_back(on(MouseEvent::MOUSE_WHEEL, [this](Event& e) {
    if (maxScrollV() > 1) setScrollV(scrollV() - static_cast<MouseEvent&>(e).delta);
  }));
  subs_.push_back(on(KeyboardEvent::KEY_DOWN, [this](Event& e) {
    if (e.target() == this) onKeyDown(static_cast<KeyboardEvent&>(e));
  }));
  subs_.push_back(on(TextEvent::TEXT_INPUT, [this](Event& e) {
    if (e.target() == this) onTextInput(static_cast<TextEvent&>(e).text);
  }));
  subs_.push_back(on(FocusEvent::FOCUS_IN, [this](Event& e) {
    if (e.target() == this) onFocus(true);
  }));
  subs_.push_back(on(FocusEvent::FOCUS_OUT, [this](Event& e) {
    if (e.target() == this) onFocus(false);
  }));
  // The outside watchers are registered on the stage, not on this field, so they have to go when
  // the field leaves it.
  subs_.push_back(on(Event::REMOVED_FROM_STAGE, [this](Event&) {
    endDrag();
    watchOutside(false);
  }));
}

TextField::~TextField() {
  if (layout_) g_object_unref(layout_);
}

// Drops the subscriptions whose handlers capture this, including the ones on the stage, before the
// base class disposes.
void TextField::dispose() {
  endDrag();
  watchOutside(false);
  tick_.reset();
  subs_.clear();
  DisplayObject::dispose();
}

// ---------------------------------------------------------------------------------------
// Content and formats

std::string TextField::text() const {
  return utf8::encode(content_.text());
}

void TextField::setText(const std::string& s) {
  std::u32string t = toText(s);
  // Writing the same text again (a clock, a counter) costs nothing.
  const auto& runs = content_.runs();
  // The format check matters as much as the text: the same characters in another format must still
  // be reset to the default. Runs are merged, so uniformly formatted text has exactly one run.
  if (t == content_.text() &&
      (runs.empty() || (runs.size() == 1 && runs[0].format == defaultFormat_)))
    return;
  content_.clear();
  content_.append(t, defaultFormat_);
  changed();
}

std::string TextField::htmlText() const {
  return HtmlMarkup::generate(content_);
}

void TextField::setHtmlText(const std::string& html) {
  StyledText st = HtmlMarkup::parse(html, defaultFormat_);
  if (st == content_) return;
  content_ = std::move(st);
  changed();
}

void TextField::appendText(const std::string& s) {
  std::u32string t = toText(s);
  if (t.empty()) return;
  content_.append(t, defaultFormat_);
  changed();
}

void TextField::replaceText(int begin, int end, const std::string& s) {
  int n = length();
  begin = std::clamp(begin, 0, n);
  end = std::clamp(end, begin, n);
  std::u32string t = toText(s);
  content_.replace(begin, end, t, defaultFormat_);
  // Keep the selection on the same characters where it can.
  auto shift = [&](int i) {
    // Replacing [2, 5) by one character moves index 7 to 7 - 3 + 1 = 5 and index 4 to 3, just
    // after the new text, while 2 stays. On a pure insertion, an index at begin stays in front of
    // the inserted text.
    if (i <= begin) return i;
    if (i >= end) return i - (end - begin) + static_cast<int>(t.size());
    return begin + static_cast<int>(t.size());
  };
  anchor_ = shift(anchor_);
  caret_ = shift(caret_);
  changed();
}

// Unlike userInsert(), this applies no character restriction or length limit, works whatever the
// field type, and dispatches no CHANGE.
void TextField::replaceSelectedText(const std::string& s) {
  int b = selectionBeginIndex(), e = selectionEndIndex();
  std::u32string t = toText(s);
  content_.replace(b, e, t, defaultFormat_);
  anchor_ = caret_ = b + static_cast<int>(t.size());
  changed();
}

void TextField::setDefaultTextFormat(const TextFormat& f) {
  CharFormat d = defaultFormat_.with(f);
  if (d == defaultFormat_) return;
  defaultFormat_ = d;
  // An empty field takes its line height from the default format.
  if (content_.empty()) changed();
}

// A negative begin means the whole text. A negative end with a valid begin means one character, so
// (3, -1) reads [3, 4).
TextFormat TextField::getTextFormat(int begin, int end) const {
  if (content_.empty()) return defaultFormat_.toTextFormat();
  int n = length();
  if (begin < 0)
    begin = 0, end = n;
  else if (end < 0)
    end = begin + 1;
  return content_.rangeFormat(begin, end);
}

void TextField::setTextFormat(const TextFormat& f, int begin, int end) {
  int n = length();
  if (begin < 0)
    begin = 0, end = n;
  else if (end < 0)
    end = begin + 1;
  begin = std::clamp(begin, 0, n);
  end = std::clamp(end, begin, n);
  if (begin == end) return;
  content_.applyFormat(begin, end, f);
  changed();
}

std::uint32_t TextField::textColor() const {
  const CharFormat* f = content_.formatAt(0);
  return f ? f->color : defaultFormat_.color;
}

void TextField::setTextColor(std::uint32_t rgb) {
  TextFormat f;
  f.color = rgb & 0xffffff;
  // The default format changes too, so text added later gets the same colour.
  defaultFormat_ = defaultFormat_.with(f);
  content_.applyFormatToAll(f);
  changed();
}

// ---------------------------------------------------------------------------------------
// Box and look

void TextField::setAutoSize(TextFieldAutoSize a) {
  if (a == autoSize_) return;
  autoSize_ = a;
  changed();
}

void TextField::setMultiline(bool v) {
  if (v == multiline_) return;
  multiline_ = v;
  changed();
}

void TextField::setWordWrap(bool v) {
  if (v == wordWrap_) return;
  wordWrap_ = v;
  changed();
}

void TextField::setBorder(bool v) {
  if (v == border_) return;
  border_ = v;
  invalidate();
}

void TextField::setBorderColor(std::uint32_t rgb) {
  borderColor_ = rgb & 0xffffff;
  invalidate();
}

void TextField::setBackground(bool v) {
  if (v == background_) return;
  background_ = v;
  invalidate();
}

void TextField::setBackgroundColor(std::uint32_t rgb) {
  backgroundColor_ = rgb & 0xffffff;
  invalidate();
}

void TextField::setWidth(double w) {
  ensureLayout();
  // An auto-sized single-line box is as wide as its text.
  if (autoWidth()) return;
  // The width is given in the parent's units and the box is kept in local ones: 200 at a scale of
  // 2 stores 100. The sign of a mirrored scale is dropped, and a zero scale takes the value as it
  // is.
  double s = std::abs(scaleX());
  double bw = std::max(0.0, s > 0 ? w / s : w);
  if (bw == boxW_) return;
  boxW_ = bw;
  changed();
}

void TextField::setHeight(double h) {
  ensureLayout();
  // An auto-sized box takes its height from layoutNow(), so a height set here would be
  // overwritten.
  if (autoSize_ != TextFieldAutoSize::None) return;
  double s = std::abs(scaleY());
  double bh = std::max(0.0, s > 0 ? h / s : h);
  if (bh == boxH_) return;
  boxH_ = bh;
  changed();
}

// ---------------------------------------------------------------------------------------
// Layout

void TextField::changed() {
  // Text set by code may be shorter than where the caret was.
  anchor_ = std::min(anchor_, length());
  caret_ = std::min(caret_, length());
  // Without auto-size the layout waits for the next caller of ensureLayout(), so several edits in
  // a row cost one layout.
  dirty_ = true;
  invalidate();
  if (autoSize_ == TextFieldAutoSize::None) return;
  // Auto-sized fields lay out at once so that the box keeps its anchor.
  double oldW = boxW_;
  layoutNow();
  // If the text grows the box from 100 to 120, a right-anchored field moves left by 20 and a
  // centred one by 10, each times the scale, so the right edge or the middle stays in place.
  double dw = boxW_ - oldW;
  if (dw == 0 || !autoWidth()) return;
  double shift = autoSize_ == TextFieldAutoSize::Center  ? dw / 2
                 : autoSize_ == TextFieldAutoSize::Right ? dw
                                                         : 0;
  if (shift != 0) setX(x() - shift * scaleX());
}

void TextField::ensureLayout() const {
  if (dirty_) layoutNow();
}

// Rebuilds everything derived from the content: the display string, its attributes, the line
// table, the text size and, for auto-sized fields, the box. It is const because getters trigger
// it. Pango gives even an empty text one line, so lines_ is never empty afterwards; scrollTop()
// and maxScrollV() index into it on that basis.
void TextField::layoutNow() const {
  if (!layout_) {
    layout_ = FontContext::instance().newLayout();
    // Lines are placed by the field itself (alignment, gutter, scrolling).
    pango_layout_set_auto_dir(layout_, FALSE);
    pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
  }
  const std::u32string& t = content_.text();
  std::string display;
  display.reserve(t.size());
  // One entry per character plus one for the end of the text. "aé" gives 0, 1, 3, so a range end
  // can be looked up like any other index.
  byteOfChar_.resize(t.size() + 1);
  for (std::size_t i = 0; i < t.size(); ++i) {
    byteOfChar_[i] = static_cast<int>(display.size());
    // Each character is replaced by exactly one bullet, so indices into the content still fit the
    // layout.
    char32_t c = password_ ? kPasswordChar : t[i];
    // Pango would end the text at a zero character, so U+FFFD is laid out in its place.
    utf8::append(display, c == 0 ? 0xfffd : c);
  }
  byteOfChar_[t.size()] = static_cast<int>(display.size());
  pango_layout_set_text(layout_, display.data(), static_cast<int>(display.size()));

  PangoAttrList* attrs = pango_attr_list_new();
  content_.forEachRun([&](std::size_t b, std::size_t e, const CharFormat& f) {
    // Attribute ranges are in bytes of the display string. The list takes ownership of each
    // attribute, so none is freed here.
    auto add = [&](PangoAttribute* a) {
      a->start_index = static_cast<guint>(byteOfChar_[b]);
      a->end_index = static_cast<guint>(byteOfChar_[e]);
      pango_attr_list_insert(attrs, a);
    };
    PangoFontDescription* d = FontContext::describe(f);
    add(pango_attr_font_desc_new(d));
    pango_font_description_free(d);
    auto ch = [&](int shiftBits) {
      // Widens 8 bits to 16: 0xff * 257 is 0xffff, so full intensity stays full.
      return static_cast<guint16>(((f.color >> shiftBits) & 0xff) * 257);
    };
    add(pango_attr_foreground_new(ch(16), ch(8), ch(0)));
    if (f.underline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (f.letterSpacing != 0) add(pango_attr_letter_spacing_new(toPango(f.letterSpacing)));
  });
  pango_layout_set_attributes(layout_, attrs);
  pango_attr_list_unref(attrs);

  // Leading and justification come from the first character (Pango has them per layout);
  // an empty line at the end takes its height from the last one, an empty field from the
  // default format.
  const CharFormat* first = content_.formatAt(0);
  const CharFormat& para = first ? *first : defaultFormat_;
  const CharFormat* last = content_.formatAt(content_.size());
  PangoFontDescription* base = FontContext::describe(last ? *last : defaultFormat_);
  pango_layout_set_font_description(layout_, base);
  pango_font_description_free(base);
  // Pango takes -1 as no wrapping, so the width of a wrapped field is kept at 1 or more, however
  // narrow the box.
  pango_layout_set_width(layout_, wordWrap_ ? std::max(1, toPango(viewWidth())) : -1);
  leading_ = para.leading;
  pango_layout_set_spacing(layout_, toPango(leading_));
  pango_layout_set_justify(layout_, wordWrap_ && para.align == TextFormatAlign::Justify);

  lines_.clear();
  textWidth_ = 0;
  PangoLayoutIter* it = pango_layout_get_iter(layout_);
  do {
    PangoLayoutLine* pl = pango_layout_iter_get_line_readonly(it);
    PangoRectangle logical, own;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    pango_layout_line_get_extents(pl, nullptr, &own);
    Line l;
    l.pango = pl;
    l.start = charOfByte(pl->start_index);
    // A hard line break belongs to no line, but the space at a soft wrap does. "ab\ncd" gives
    // starts 0 and 3 with length 2 each, while "ab cd" wrapped after the space gives [0, 3) and
    // [3, 5). Code below tells the two cases apart by whether a line's end equals the next line's
    // start.
    l.length = charOfByte(pl->start_index + pl->length) - l.start;
    l.top = toPx(logical.y);
    l.height = toPx(logical.height);
    l.baseline = toPx(pango_layout_iter_get_baseline(it));
    l.width = toPx(own.width);
    // Cancels the line's own left offset, so its logical left edge is at 0 before the gutter and
    // the alignment are added.
    l.originX = -toPx(own.x);
    textWidth_ = std::max(textWidth_, l.width);
    lines_.push_back(l);
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  PangoRectangle all;
  pango_layout_get_extents(layout_, nullptr, &all);
  textHeight_ = toPx(all.height);

  if (autoSize_ != TextFieldAutoSize::None) {
    // With word wrap the width stays as set and only the height follows the text.
    boxH_ = textHeight_ + 2 * kGutter;
    if (!wordWrap_) boxW_ = textWidth_ + 2 * kGutter;
  }
  // Each paragraph aligns by the format of its first character.
  double avail = autoWidth() ? textWidth_ : viewWidth();
  double f = 0;
  // f is the share of the free space put on the left. It is set only where a paragraph starts, so
  // soft-wrapped lines keep the alignment of the line before them.
  for (auto& l : lines_) {
    if (l.start == 0 || t[l.start - 1] == U'\n') {
      const CharFormat* pf = content_.formatAt(l.start);
      TextFormatAlign a = pf ? pf->align : para.align;
      f = a == TextFormatAlign::Center ? 0.5 : a == TextFormatAlign::Right ? 1 : 0;
    }
    l.originX += kGutter + std::max(0.0, avail - l.width) * f;
  }
  dirty_ = false;
}

int TextField::charOfByte(int byte) const {
  // Finds the first character that starts after the byte and steps back one. With offsets 0, 1, 3,
  // byte 2 lies inside character 1 and gives 1; byte 3 gives the end index 2.
  auto it = std::upper_bound(byteOfChar_.begin(), byteOfChar_.end(), byte);
  return std::max(0, static_cast<int>(it - byteOfChar_.begin()) - 1);
}

int TextField::lineOfIndex(int index) const {
  ensureLayout();
  int n = static_cast<int>(lines_.size());
  for (int i = 0; i < n; ++i) {
    const Line& l = lines_[i];
    int end = l.start + l.length;
    if (index > end) continue;
    // At a soft wrap the caret belongs to the start of the next line.
    if (index == end && i + 1 < n && lines_[i + 1].start == index) continue;
    return i;
  }
  return n - 1;
}

// Does not lay out by itself, so the caller must have a current layout and a valid line, as after
// lineOfIndex(). The index is held to that line's range.
double TextField::caretX(int index, int line) const {
  const Line& l = lines_[line];
  index = std::clamp(index, l.start, l.start + l.length);
  int x = 0;
  pango_layout_line_index_to_x(l.pango, byteOfChar_[index], FALSE, &x);
  return l.originX + toPx(x);
}

int TextField::indexAtPoint(double lx, double ly) const {
  ensureLayout();
  double y = ly - kGutter + scrollTop();
  std::size_t li = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (y >= lines_[i].top) li = i;
  const Line& l = lines_[li];
  int idx = 0, trailing = 0;
  pango_layout_line_x_to_index(l.pango, toPango(lx + scrollH() - l.originX), &idx, &trailing);
  // trailing is non-zero on the far half of a character, so a click there puts the caret after it.
  int c = charOfByte(idx) + trailing;
  return std::clamp(c, l.start, l.start + l.length);
}

double TextField::textWidth() const {
  ensureLayout();
  return textWidth_;
}

double TextField::textHeight() const {
  ensureLayout();
  return textHeight_;
}

int TextField::numLines() const {
  ensureLayout();
  return static_cast<int>(lines_.size());
}

TextLineMetrics TextField::getLineMetrics(int line) const {
  ensureLayout();
  // A line number out of range returns these default metrics. Otherwise ascent and descent
  // together make the line's own height, and leading is added on top in m.height.
  TextLineMetrics m;
  if (line < 0 || line >= static_cast<int>(lines_.size())) return m;
  const Line& l = lines_[line];
  m.x = l.originX;
  m.width = l.width;
  m.ascent = l.baseline - l.top;
  m.descent = l.top + l.height - l.baseline;
  m.leading = leading_;
  m.height = m.ascent + m.descent + m.leading;
  return m;
}

std::string TextField::getLineText(int line) const {
  ensureLayout();
  if (line < 0 || line >= static_cast<int>(lines_.size())) return "";
  const Line& l = lines_[line];
  return utf8::encode(std::u32string_view(content_.text()).substr(l.start, l.length));
}

int TextField::getLineOffset(int line) const {
  ensureLayout();
  if (line < 0 || line >= static_cast<int>(lines_.size())) return -1;
  return lines_[line].start;
}

int TextField::getLineLength(int line) const {
  ensureLayout();
  if (line < 0 || line >= static_cast<int>(lines_.size())) return 0;
  return lines_[line].length;
}

// Unlike lineOfIndex(), this needs an existing character, so length() gives -1. The scan from the
// end finds the last line that starts at or before the index, which puts a line break on the line
// it ends.
int TextField::getLineIndexOfChar(int index) const {
  if (index < 0 || index >= length()) return -1;
  ensureLayout();
  for (int i = static_cast<int>(lines_.size()) - 1; i >= 0; --i)
    if (index >= lines_[i].start) return i;
  return 0;
}

// Unlike indexAtPoint(), this does not snap to the nearest text: a point outside the lines gives
// -1, and the far half of a character still gives that character.
int TextField::getCharIndexAtPoint(double x, double y) const {
  ensureLayout();
  double ty = y - kGutter + scrollTop();
  for (const Line& l : lines_) {
    if (ty < l.top || ty >= l.top + l.height) continue;
    int idx = 0, trailing = 0;
    if (!pango_layout_line_x_to_index(l.pango, toPango(x + scrollH() - l.originX), &idx, &trailing))
      return -1;
    return charOfByte(idx);
  }
  return -1;
}

// ---------------------------------------------------------------------------------------
// Scrolling

double TextField::scrollTop() const {
  ensureLayout();
  // scrollV() counts lines from 1, while lines_ is indexed from 0.
  return lines_[scrollV() - 1].top;
}

int TextField::maxScrollV() const {
  ensureLayout();
  int n = static_cast<int>(lines_.size());
  double bottom = lines_.back().top + lines_.back().height;
  for (int s = 0; s < n; ++s)
    if (bottom - lines_[s].top <= viewHeight() + 0.01) return s + 1;
  return n;
}

int TextField::scrollV() const {
  // Clamped on reading, because scrollV_ may be out of range after the text or the box has
  // changed.
  return std::clamp(scrollV_, 1, maxScrollV());
}

void TextField::setScrollV(int line) {
  line = std::clamp(line, 1, maxScrollV());
  if (line == scrollV()) {
    // Nothing visible moves, so no event is sent, but the stored value is replaced by the clamped
    // one. Otherwise an old out-of-range value could take effect again once the text grows.
    scrollV_ = line;
    return;
  }
  scrollV_ = line;
  invalidate();
  dispatch(Event::SCROLL);
}

int TextField::bottomScrollV() const {
  int s = scrollV() - 1;
  double top = lines_[s].top;
  // The first visible line counts as the bottom one even when it is too tall to fit.
  int b = s;
  for (int k = s; k < static_cast<int>(lines_.size()); ++k) {
    if (lines_[k].top + lines_[k].height - top > viewHeight() + 0.01) break;
    b = k;
  }
  return b + 1;
}

double TextField::maxScrollH() const {
  ensureLayout();
  if (autoWidth() || wordWrap_) return 0;
  // One pixel more, so the caret after the last character stays in view.
  return std::max(0.0, textWidth_ + 1 - viewWidth());
}

double TextField::scrollH() const {
  return std::clamp(scrollH_, 0.0, maxScrollH());
}

void TextField::setScrollH(double px) {
  px = std::clamp(px, 0.0, maxScrollH());
  if (px == scrollH()) {
    scrollH_ = px;
    return;
  }
  scrollH_ = px;
  invalidate();
  dispatch(Event::SCROLL);
}

void TextField::scrollToCaret() {
  if (type_ != TextFieldType::Input) return;
  ensureLayout();
  int line = lineOfIndex(caret_);
  // Scroll positions count from 1 and line from 0, hence the + 1.
  if (line + 1 < scrollV()) {
    setScrollV(line + 1);
  } else if (line + 1 > bottomScrollV()) {
    // The first line from which the caret's line is shown whole.
    double bottom = lines_[line].top + lines_[line].height;
    int first = line;
    while (first > 0 && bottom - lines_[first - 1].top <= viewHeight() + 0.01) --first;
    setScrollV(first + 1);
  }
  if (maxScrollH() <= 0) return;
  double cx = caretX(caret_, line) - kGutter;
  double h = scrollH();
  // Scrolls only as far as needed. With a view of 100, a caret at 150 and no scrolling yet, h
  // becomes 51, which leaves the one-pixel caret at 99, just inside the right edge.
  if (cx - h > viewWidth() - 1) h = cx - viewWidth() + 1;
  if (cx < h) h = cx;
  setScrollH(h);
}

// ---------------------------------------------------------------------------------------
// Editing

bool TextField::focused() const {
  const Stage* s = stage();
  return s && s->focus() == this;
}

void TextField::setDisplayAsPassword(bool v) {
  if (v == password_) return;
  password_ = v;
  changed();
}

void TextField::setSelectable(bool v) {
  if (v == selectable_) return;
  selectable_ = v;
  if (!v) {
    endDrag();
    watchOutside(false);
  }
  invalidate();
}

void TextField::setType(TextFieldType t) {
  if (t == type_) return;
  type_ = t;
  // The blink timer runs only for an input field with focus. A field that already has the focus
  // when it becomes an input field gets no FOCUS_IN, so onFocus() is called directly.
  if (t != TextFieldType::Input)
    tick_.reset();
  else if (focused())
    onFocus(true);
  invalidate();
}

void TextField::setSelection(int begin, int end) {
  int n = length();
  // begin may be greater than end: anchor_ is the fixed side and caret_ the side that moves.
  anchor_ = std::clamp(begin, 0, n);
  caret_ = std::clamp(end, 0, n);
  preferredCaretX_ = -1;
  restartBlink();
  scrollToCaret();
  invalidate();
}

// preferredCaretX_ is left alone on purpose of its callers: horizontal moves reset it first, while
// Up and Down need it to survive from one key press to the next.
void TextField::setCaret(int index, bool extend) {
  caret_ = std::clamp(index, 0, length());
  if (!extend) anchor_ = caret_;
  restartBlink();
  scrollToCaret();
  invalidate();
}

int TextField::nextCursor(int index) const {
  ensureLayout();
  int n = 0, len = length();
  // The attributes are indexed by character and match the content, since the display string has
  // one character for each of its characters. Positions inside a cluster are skipped, so an "e"
  // followed by a combining accent is passed in one step.
  const PangoLogAttr* a = pango_layout_get_log_attrs_readonly(layout_, &n);
  for (int j = index + 1; j < len; ++j)
    if (j < n && a[j].is_cursor_position) return j;
  return len;
}

int TextField::prevCursor(int index) const {
  ensureLayout();
  int n = 0;
  const PangoLogAttr* a = pango_layout_get_log_attrs_readonly(layout_, &n);
  for (int j = std::min(index, length()) - 1; j > 0; --j)
    if (j < n && a[j].is_cursor_position) return j;
  return 0;
}

int TextField::nextWord(int index) const {
  // The layout of a password holds only bullets, which say nothing about words, so the whole text
  // counts as one.
  if (password_) return length();
  ensureLayout();
  int n = 0, len = length();
  const PangoLogAttr* a = pango_layout_get_log_attrs_readonly(layout_, &n);
  // Stops at word ends going forward, while prevWord() stops at word starts: in "one two", 0 leads
  // to 3 and 7 leads back to 4.
  for (int j = index + 1; j < len; ++j)
    if (j < n && a[j].is_word_end) return j;
  return len;
}

int TextField::prevWord(int index) const {
  if (password_) return 0;
  ensureLayout();
  int n = 0;
  const PangoLogAttr* a = pango_layout_get_log_attrs_readonly(layout_, &n);
  for (int j = std::min(index, length()) - 1; j > 0; --j)
    if (j < n && a[j].is_word_start) return j;
  return 0;
}

bool TextField::userInsert(std::u32string s) {
  // The text is cleaned first, then cut to the room left, and only then replaces the selection. A
  // return of false means that content and selection are unchanged.
  if (type_ != TextFieldType::Input) return false;
  std::u32string clean;
  clean.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c == U'\r') {
      if (i + 1 < s.size() && s[i + 1] == U'\n') ++i;
      c = U'\n';
    }
    // Line breaks depend on multiline_ alone and skip the character restriction, so a pattern such
    // as "0-9" does not block them.
    if (c == U'\n') {
      // A single-line field keeps pasted lines on its one line.
      if (multiline_) clean.push_back(c);
      continue;
    }
    // Control characters are dropped except the tab, which still has to pass the restriction.
    if ((c < 0x20 && c != U'\t') || c == 0x7f) continue;
    if (restrict_.allows(c)) clean.push_back(c);
  }
  if (clean.empty()) return false;
  int b = selectionBeginIndex(), e = selectionEndIndex();
  if (maxChars_ > 0) {
    // The selected text is about to go, so its length counts as free. With a limit of 10, a length
    // of 8 and 3 characters selected, 5 may be inserted.
    int room = maxChars_ - (length() - (e - b));
    if (room <= 0) return false;
    if (static_cast<int>(clean.size()) > room) clean.resize(room);
  }
  content_.replace(b, e, clean, defaultFormat_);
  anchor_ = caret_ = b + static_cast<int>(clean.size());
  afterUserEdit();
  return true;
}

void TextField::userDelete(int begin, int end) {
  if (type_ != TextFieldType::Input || begin >= end) return;
  content_.replace(begin, end, U"", defaultFormat_);
  anchor_ = caret_ = begin;
  afterUserEdit();
}

void TextField::afterUserEdit() {
  // A listener may release the last outside reference to this field, so one is held until the
  // function ends.
  Ref<TextField> keep(this);
  preferredCaretX_ = -1;
  // changed() comes first because scrolling measures the new layout. CHANGE goes out last, when
  // text, caret and scroll position agree.
  changed();
  scrollToCaret();
  restartBlink();
  dispatch(Event::CHANGE);
}

// Starts a new visible phase, so the caret does not vanish while the user types or moves it. A
// redraw is requested only if it was hidden.
void TextField::restartBlink() {
  blinkStartMs_ = AppLoop::instance().now();
  if (!caretShown_) invalidate();
  caretShown_ = true;
}

void TextField::copySelection() const {
  // A password never leaves its field.
  if (password_ || selectionBeginIndex() == selectionEndIndex()) return;
  std::u32string_view t(content_.text());
  Clipboard::setText(
      utf8::encode(t.substr(selectionBeginIndex(), selectionEndIndex() - selectionBeginIndex())));
}

// ---------------------------------------------------------------------------------------
// Events

void TextField::onMouseDown(MouseEvent& e) {
  bool input = type_ == TextFieldType::Input;
  if (!selectable_ && !input) return;
  Point lp = globalToLocal({e.stageX, e.stageY});
  preferredCaretX_ = -1;
  setCaret(indexAtPoint(lp.x, lp.y), e.shiftKey && selectable_);
  // An input field that is not selectable still takes the caret from a click but starts no drag.
  if (!selectable_) return;
  if (!stage()) return;
  // The stage sends the pressed field every move and the release until the button is up.
  dragging_ = true;
  dragMove_ = on(MouseEvent::MOUSE_MOVE, [this](Event& ev) {
    auto& me = static_cast<MouseEvent&>(ev);
    // A move without the button held means the release was missed, so the drag ends here.
    if (!me.buttonDown)
      endDrag();
    else
      onDrag(me.stageX, me.stageY);
  });
  dragUp_ = on(MouseEvent::MOUSE_UP, [this](Event&) { endDrag(); });
  if (!input) watchOutside(true);
}

void TextField::onDrag(double stageX, double stageY) {
  if (!dragging_) return;
  Point lp = globalToLocal({stageX, stageY});
  int idx = indexAtPoint(lp.x, lp.y);
  // Extending keeps anchor_ at the pressed position, and moves within the same index cause no
  // redraw.
  if (idx != caret_) setCaret(idx, true);
}

void TextField::endDrag() {
  dragging_ = false;
  dragMove_.reset();
  dragUp_.reset();
}

// A dynamic field cannot take the focus, so while it shows a selection it watches the
// stage itself: a press elsewhere clears the selection, ctrl+C copies it.
void TextField::watchOutside(bool on) {
  if (!on) {
    // Must run before the subscription is reset: showsSelection() depends on it for a dynamic
    // field, so a visible selection is about to disappear.
    if (outsidePress_.active() && selectionBeginIndex() != selectionEndIndex()) invalidate();
    outsidePress_.reset();
    outsideKey_.reset();
    return;
  }
  Stage* st = stage();
  // A second press inside the field keeps the watchers that are already there.
  if (!st || outsidePress_.active()) return;
  outsidePress_ = st->on(MouseEvent::MOUSE_DOWN, [this](Event& ev) {
    if (ev.target() == this) return;
    // The selection is collapsed first, so watchOutside(false) sees none and does not redraw; the
    // call to invalidate() below does.
    anchor_ = caret_;
    watchOutside(false);
    invalidate();
  });
  outsideKey_ = st->on(KeyboardEvent::KEY_DOWN, [this](Event& ev) {
    auto& ke = static_cast<KeyboardEvent&>(ev);
    const Stage* s = stage();
    // Acts only while nothing has the focus, so a focused object keeps its own ctrl+C and ctrl+A.
    if (!s || s->focus() || !ke.ctrlKey) return;
    if (ke.keyCode == KeyCode::C) copySelection();
    if (ke.keyCode == KeyCode::A) setSelection(0, length());
  });
}

bool TextField::showsSelection() const {
  if (selectionBeginIndex() == selectionEndIndex()) return false;
  return focused() || (type_ == TextFieldType::Dynamic && outsidePress_.active());
}

void TextField::onKeyDown(KeyboardEvent& e) {
  bool input = type_ == TextFieldType::Input;
  // Without selectable_, shift is ignored and the keys only move the caret.
  bool shift = e.shiftKey && selectable_;
  int b = selectionBeginIndex(), en = selectionEndIndex();
  bool hasSel = b != en;
  switch (e.keyCode) {
    case KeyCode::Left:
      preferredCaretX_ = -1;
      // Without shift, an arrow key collapses the selection to its edge instead of moving by one:
      // with [2, 5) selected, Left goes to 2 and Right to 5.
      if (hasSel && !shift)
        setCaret(b, false);
      else
        setCaret(e.ctrlKey ? prevWord(caret_) : prevCursor(caret_), shift);
      break;
    case KeyCode::Right:
      preferredCaretX_ = -1;
      if (hasSel && !shift)
        setCaret(en, false);
      else
        setCaret(e.ctrlKey ? nextWord(caret_) : nextCursor(caret_), shift);
      break;
    case KeyCode::Home:
    case KeyCode::End: {
      preferredCaretX_ = -1;
      bool home = e.keyCode == KeyCode::Home;
      if (e.ctrlKey) {
        setCaret(home ? 0 : length(), shift);
      } else {
        std::size_t li = static_cast<std::size_t>(lineOfIndex(caret_));
        const Line& l = lines_[li];
        int end = l.start + l.length;
        // A soft-wrapped line ends before its trailing space, not at the next line's start.
        if (li + 1 < lines_.size() && lines_[li + 1].start == end && end > l.start)
          end = prevCursor(end);
        setCaret(home ? l.start : end, shift);
      }
      break;
    }
    case KeyCode::Up:
    case KeyCode::Down: {
      ensureLayout();
      int line = lineOfIndex(caret_);
      int target = line + (e.keyCode == KeyCode::Up ? -1 : 1);
      // Up on the first line goes to the start of the text, and Down on the last line to its end.
      if (target < 0 || target >= static_cast<int>(lines_.size())) {
        setCaret(target < 0 ? 0 : length(), shift);
        break;
      }
      // The x position from which the vertical movement began is reused, so passing through a
      // short line does not pull the caret left for good. It is stored again after setCaret(), and
      // -1 means there is none.
      double x = preferredCaretX_ >= 0 ? preferredCaretX_ : caretX(caret_, line);
      const Line& l = lines_[target];
      int idx = 0, trailing = 0;
      pango_layout_line_x_to_index(l.pango, toPango(x - l.originX), &idx, &trailing);
      // The result is held to the target line. If it is also the start of the next line, the caret
      // would show there, so the code below steps back one position.
      int c = std::clamp(charOfByte(idx) + trailing, l.start, l.start + l.length);
      if (target + 1 < static_cast<int>(lines_.size()) && c == lines_[target + 1].start)
        c = prevCursor(c);
      setCaret(c, shift);
      preferredCaretX_ = x;
      break;
    }
    case KeyCode::Backspace:
      if (!input) break;
      if (hasSel)
        userDelete(b, en);
      else if (caret_ > 0)
        userDelete(prevCursor(caret_), caret_);
      break;
    case KeyCode::Delete:
      if (!input) break;
      if (hasSel)
        userDelete(b, en);
      else if (caret_ < length())
        userDelete(caret_, nextCursor(caret_));
      break;
    case KeyCode::Enter:
      if (input && multiline_) userInsert(U"\n");
      break;
    case KeyCode::A:
      if (e.ctrlKey && selectable_) setSelection(0, length());
      break;
    case KeyCode::C:
      if (e.ctrlKey) copySelection();
      break;
    case KeyCode::X:
      // copySelection() copies nothing for a password, so cutting is refused as well; otherwise
      // the text would be deleted without reaching the clipboard.
      if (e.ctrlKey && input && !password_ && hasSel) {
        copySelection();
        userDelete(b, en);
      }
      break;
    case KeyCode::V:
      if (e.ctrlKey && input) userInsert(utf8::decode(Clipboard::text().value_or("")));
      break;
    default:
      break;
  }
}

void TextField::onTextInput(const std::string& utf8Text) {
  userInsert(utf8::decode(utf8Text));
}

void TextField::onFocus(bool in) {
  if (in && type_ == TextFieldType::Input) {
    restartBlink();
    // onFocus(true) can also come from setType(), so a running subscription is kept.
    if (!tick_.active()) tick_ = on(Event::ENTER_FRAME, [this](Event&) { onTick(); });
  } else {
    tick_.reset();
  }
  invalidate();
}

void TextField::onTick() {
  double t = AppLoop::instance().now() - blinkStartMs_;
  // The full cycle is 1060 ms: at 600 ms the caret is hidden, and at 1100 ms it is 40 ms into the
  // next cycle and shown. A negative time counts as 0.
  bool shown = std::fmod(std::max(0.0, t), 2 * kBlinkMs) < kBlinkMs;
  if (shown == caretShown_) return;
  caretShown_ = shown;
  // Only a caret that is on screen needs the frame redrawn.
  if (focused() && selectionBeginIndex() == selectionEndIndex()) invalidate();
}

// ---------------------------------------------------------------------------------------
// Drawing and hit tests

std::optional<Rect> TextField::contentBounds() const {
  ensureLayout();
  return Rect{0, 0, boxW_, boxH_};
}

bool TextField::hitTestContent(double lx, double ly) const {
  ensureLayout();
  // The whole box is hit, not just the glyphs. The right and bottom edges are outside.
  return lx >= 0 && ly >= 0 && lx < boxW_ && ly < boxH_;
}

void TextField::drawContent(RenderContext& ctx) {
  // Paints from back to front: background, selection, text, caret, border. The selection lies
  // under the glyphs, so the translucent colour does not tint them.
  ensureLayout();
  cairo_t* cr = ctx.cr;
  if (!cr) return;
  cairo_save(cr);
  if (background_) {
    setSourceRgb(cr, backgroundColor_);
    cairo_rectangle(cr, 0, 0, boxW_, boxH_);
    cairo_fill(cr);
  }
  bool clip = autoSize_ == TextFieldAutoSize::None;
  if (clip) {
    cairo_rectangle(cr, 0, 0, boxW_, boxH_);
    cairo_clip(cr);
  }
  double top = scrollTop();
  // Adding oy to a layout position gives the position in the box: the first visible line starts at
  // the gutter.
  double oy = kGutter - top, ox = -scrollH();
  double viewBottom = clip ? top + viewHeight() + kGutter : 1e300;
  auto visible = [&](const Line& l) {
    return l.top + l.height > top - kGutter && l.top < viewBottom;
  };

  if (showsSelection()) {
    int sb = selectionBeginIndex(), se = selectionEndIndex();
    setSourceRgb(cr, kSelectionColor, kSelectionAlpha);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const Line& l = lines_[i];
      int lb = std::max(sb, l.start), le = std::min(se, l.start + l.length);
      if (!visible(l) || lb > le || (lb == le && se <= l.start + l.length)) continue;
      // The leading is added to all but the last line, so the highlights of neighbouring lines
      // meet without a gap.
      double y = oy + l.top, h = l.height + (i + 1 < lines_.size() ? leading_ : 0);
      int* ranges = nullptr;
      int n = 0;
      // One line can give several ranges, because text of mixed direction may be selected in
      // separate pieces. They come as start and end pairs, and the caller frees the array.
      pango_layout_line_get_x_ranges(l.pango, byteOfChar_[lb], byteOfChar_[le], &ranges, &n);
      for (int k = 0; k < n; ++k)
        cairo_rectangle(cr, ox + l.originX + toPx(ranges[2 * k]), y,
                        toPx(ranges[2 * k + 1] - ranges[2 * k]), h);
      g_free(ranges);
      // A selected line break shows as a little space after the line.
      if (se > l.start + l.length && i + 1 < lines_.size() &&
          content_.text()[l.start + l.length] == U'\n')
        cairo_rectangle(cr, ox + caretX(l.start + l.length, static_cast<int>(i)), y, 4, h);
    }
    // The rectangles are filled as one path, so the translucent colour is not laid twice where
    // they overlap.
    cairo_fill(cr);
  }

  setSourceRgb(cr, defaultFormat_.color);
  for (const Line& l : lines_) {
    if (!visible(l)) continue;
    cairo_move_to(cr, ox + l.originX, oy + l.baseline);
    pango_cairo_show_layout_line(cr, l.pango);
  }

  if (type_ == TextFieldType::Input && caretShown_ && focused() &&
      selectionBeginIndex() == selectionEndIndex()) {
    int line = lineOfIndex(caret_);
    const Line& l = lines_[line];
    // The caret takes the colour of the character before it, or of the first one at index 0.
    const CharFormat* f = content_.formatAt(caret_ > 0 ? caret_ - 1 : 0);
    setSourceRgb(cr, f ? f->color : defaultFormat_.color);
    cairo_rectangle(cr, ox + caretX(caret_, line), oy + l.top, 1, l.height);
    cairo_fill(cr);
  }
  cairo_restore(cr);

  if (border_) {
    cairo_save(cr);
    setSourceRgb(cr, borderColor_);
    cairo_set_line_width(cr, 1);
    // Half a pixel inward puts the one-pixel line on whole pixels: a box 100 wide is stroked from
    // 0.5 to 99.5 and covers exactly 0 to 100 at scale 1.
    cairo_rectangle(cr, 0.5, 0.5, std::max(0.0, boxW_ - 1), std::max(0.0, boxH_ - 1));
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

}  // namespace platform
