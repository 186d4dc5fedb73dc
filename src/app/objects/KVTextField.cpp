/*
 * Shows styled text and can cover it with bars drawn in a separate clip. That clip sits beside the
 * field in the parent, not inside it, so position, visibility and alpha have to be passed on to
 * it, and moving the field or changing its spacing redraws the bars. Once created, the bars stay
 * in use until dispose(), with the field itself hidden. In input mode the placeholder is ordinary
 * text in the field, told apart only by comparing strings.
 */
#include "objects/KVTextField.h"

#include "Utils.h"
#include "objects/KVClip.h"
#include "platform/display/Container.h"
#include "platform/display/InputEvents.h"
#include "platform/core/Ref.h"

using namespace platform;

KVTextField::KVTextField(double size, const std::string& colour, const std::string& align,
                         const std::string& font)
    : mTextColor(colour) {
  TextFormat f(font.empty() ? "Lato" : font, size, Utils::colorValue(colour));
  if (align == "center") f.align = TextFormatAlign::Center;
  setDefaultTextFormat(f);
  setAutoSize(align == "center"  ? TextFieldAutoSize::Center
              : align == "right" ? TextFieldAutoSize::Right
                                 : TextFieldAutoSize::Left);
  setMultiline(false);
  setSelectable(false);
}

KVTextField::~KVTextField() = default;

void KVTextField::setX(double v) {
  logicalX_ = v;
  TextField::setX(snapToPixel ? KVClip::snap(v) : v);
  refresh();
}

void KVTextField::setY(double v) {
  logicalY_ = v;
  TextField::setY(snapToPixel ? KVClip::snap(v) : v);
  refresh();
}

// The comparison is by content, so an input field whose text happens to equal the placeholder also
// reads as empty. Code that needs the characters really held uses rawText().
std::string KVTextField::text() const {
  std::string raw = rawText();
  if (isInput && raw == placeholder) return "";
  return raw;
}

void KVTextField::makeInput() {
  isInput = true;
  setType(TextFieldType::Input);
  setBorder(true);
  setBackground(true);
  setAutoSize(TextFieldAutoSize::None);
  setSelectable(true);
  setHeight(textHeight() + 4);
  setText(placeholder);
  refreshPlaceholder();
  // A repeated call applies the input settings again but must not add a second pair of focus
  // listeners.
  if (kvSubs_.empty()) {
    kvSubs_.push_back(on(FocusEvent::FOCUS_IN, [this](Event& e) {
      if (e.target() == this) doFocusIn();
    }));
    kvSubs_.push_back(on(FocusEvent::FOCUS_OUT, [this](Event& e) {
      if (e.target() == this) doFocusOut();
    }));
  }
}

void KVTextField::refreshPlaceholder() {
  setTextColor(Utils::colorValue(rawText() == placeholder ? mPlaceholderColor : mTextColor));
}

void KVTextField::doFocusIn() {
  if (rawText() == placeholder) setText("");
  refreshPlaceholder();
}

void KVTextField::doFocusOut() {
  if (rawText().empty()) setText(placeholder);
  refreshPlaceholder();
}

void KVTextField::setLineHeight(double px) {
  // The format is applied twice because one call covers the text already present and the other the
  // text set later. Spacing alters the line metrics, so the bars are redrawn afterwards.
  TextFormat f;
  f.leading = px;
  setTextFormat(f);
  setDefaultTextFormat(f);
  refresh();
}

void KVTextField::setLetterSpacing(double px) {
  TextFormat f;
  f.letterSpacing = px;
  setTextFormat(f);
  setDefaultTextFormat(f);
  refresh();
}

void KVTextField::refresh() {
  if (dummyHolder_) refreshDummyText();
}

void KVTextField::setDummyText(const std::string& s) {
  setText(s);
  refreshDummyText();
}

void KVTextField::setDummyHtmlText(const std::string& html) {
  setHtmlText(html);
  refreshDummyText();
}

void KVTextField::refreshDummyText() {
  if (!dummyHolder_) {
    dummyHolder_ = make<KVClip>();
    // Typing changes the lines' sizes.
    dummyChange_ = on(Event::CHANGE, [this](Event&) { refreshDummyText(); });
  }
  // The holder is taken out first so that the field's index is read without it, and index + 1 then
  // lies directly above the field. Without a parent the holder stays unplaced until a later
  // refresh.
  if (Container* p = parent()) {
    if (dummyHolder_->parent() == p) p->removeChild(dummyHolder_.get());
    p->addChildAt(dummyHolder_, p->getChildIndex(this) + 1);
  }
  dummyHolder_->setX(logicalX_);
  dummyHolder_->setY(logicalY_);
  // Goes to the base class because the override would hide the bars too.
  TextField::setVisible(false);

  Graphics& g = dummyHolder_->graphics();
  g.clear();
  const std::uint32_t colour = Utils::colorValue(dummyTextColor);
  for (int i = 0, n = numLines(); i < n; ++i) {
    TextLineMetrics m = getLineMetrics(i);
    if (m.width <= 0) continue;
    g.beginFill(colour);
    g.drawRect(m.x, m.height * i, m.width, m.ascent);
    g.endFill();
  }
}

void KVTextField::setVisible(bool v) {
  if (dummyHolder_) {
    dummyHolder_->setVisible(v);
    TextField::setVisible(false);
  } else {
    TextField::setVisible(v);
  }
}

void KVTextField::setAlpha(double v) {
  if (dummyHolder_) dummyHolder_->setAlpha(v);
  TextField::setAlpha(v);
}

// The holder belongs to the parent's child list, so it has to be removed here or the bars would
// outlive the field on screen.
void KVTextField::dispose() {
  kvSubs_.clear();
  dummyChange_.reset();
  if (dummyHolder_ && dummyHolder_->parent())
    dummyHolder_->parent()->removeChild(dummyHolder_.get());
  dummyHolder_ = nullptr;
  TextField::dispose();
}
