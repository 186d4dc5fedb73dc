#include "platform/controls/NumericStepper.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/Ref.h"
#include "platform/display/InputEvents.h"
#include "platform/display/KeyCode.h"
#include "platform/display/Stage.h"

namespace platform {
namespace {

constexpr std::uint32_t kEdge = 0x9a9a9a;
constexpr std::uint32_t kFieldFace = 0xffffff;
constexpr std::uint32_t kFieldShade = 0xe2e2e2;  // inner top line: a slight inset
constexpr std::uint32_t kTextColor = 0x1e1e1e;
constexpr std::uint32_t kArrowTop = 0xfcfcfc;
constexpr std::uint32_t kArrowBottom = 0xdedede;
constexpr std::uint32_t kArrowPressedTop = 0xcfcfcf;
constexpr std::uint32_t kArrowPressedBottom = 0xe4e4e4;
constexpr std::uint32_t kArrowSeparator = 0xbdbdbd;
constexpr std::uint32_t kGlyph = 0x444444;
constexpr std::uint32_t kGlyphDisabled = 0xb4b4b4;
constexpr double kFontSize = 13;
constexpr double kTextPadding = 3;

constexpr int kMaxDecimals = 15;

// The fewest decimals that write x exactly (within rounding noise); -1 when x needs more
// than kMaxDecimals.
int decimalsOf(double x) {
  if (x == 0 || !std::isfinite(x)) return 0;
  double p = 1;
  for (int d = 0; d <= kMaxDecimals; ++d, p *= 10) {
    double s = x * p, r = std::round(s);
    if (r != 0 && std::abs(s - r) <= 1e-12 * std::abs(s)) return d;
  }
  return -1;
}

// A number as the user would type it: blanks around it, an optional sign, a decimal point
// or comma. Nothing else may follow.
bool parseNumber(std::string s, double& out) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  std::size_t b = 0;
  while (b < s.size() && blank(s[b])) ++b;
  s = s.substr(b);
  if (!s.empty() && s[0] == '+') s = s.substr(1);
  std::replace(s.begin(), s.end(), ',', '.');
  if (s.empty()) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}
}  // namespace

NumericStepper::NumericStepper() {
  field_ = make<TextField>();
  upArrow_ = make<Container>();
  downArrow_ = make<Container>();
  clampFrame_ = make<Shape>();
  clampFrame_->setVisible(false);
  clampFrame_->setMouseEnabled(false);
  field_->setType(TextFieldType::Input);
  field_->setDefaultTextFormat(TextFormat("Lato", kFontSize, kTextColor));
  field_->setRestrict("0-9.,+\\-");
  field_->setMaxChars(32);
  addChild(field_);
  addChild(upArrow_);
  addChild(downArrow_);
  addChild(clampFrame_);

  subs_.push_back(upArrow_->on(MouseEvent::MOUSE_DOWN, [this](Event&) { pressArrow(1); }));
  subs_.push_back(downArrow_->on(MouseEvent::MOUSE_DOWN, [this](Event&) { pressArrow(-1); }));
  subs_.push_back(field_->on(FocusEvent::FOCUS_OUT, [this](Event& e) {
    if (e.target() == field_.get()) commitText();
  }));
  // The field's own edits are not the stepper's change.
  subs_.push_back(field_->on(Event::CHANGE, [](Event& e) { e.stopPropagation(); }));
  subs_.push_back(on<KeyboardEvent>(KeyboardEvent::KEY_DOWN, [this](KeyboardEvent& e) {
    if (e.target() != field_.get()) return;
    Ref<NumericStepper> keep(this);
    switch (e.keyCode) {
      case KeyCode::Enter:
        commitText();
        break;
      case KeyCode::Escape:
        showValue();
        break;
      case KeyCode::Up:
      case KeyCode::Down:
        commitText();
        if (disposed()) return;
        userRequest(value_ + (e.keyCode == KeyCode::Up ? stepSize_ : -stepSize_));
        break;
      default:
        break;
    }
  }));
  subs_.push_back(on<MouseEvent>(MouseEvent::MOUSE_WHEEL, [this](MouseEvent& e) { onWheel(e); }));
  subs_.push_back(on(Event::REMOVED_FROM_STAGE, [this](Event&) { releaseArrow(); }));
  gridChanged();
  layout();
}

NumericStepper::~NumericStepper() = default;

void NumericStepper::dispose() {
  releaseArrow();
  clampEnd_.cancel();
  subs_.clear();
  Container::dispose();
}

// ---------------------------------------------------------------------------------------
// Value

double NumericStepper::tidy(double v) const {
  if (decimals_ < 0) return v;
  double p = std::pow(10.0, decimals_);
  double s = v * p;
  if (!(std::abs(s) < 9007199254740992.0)) return v;  // beyond exact integers: already coarse
  // Dividing a whole number by an exact power of ten gives the double nearest the decimal;
  // adding zero turns -0 into 0.
  return std::round(s) / p + 0.0;
}

double NumericStepper::lastGridIndex() const {
  double hi = std::max(minimum_, maximum_);
  // The last grid point not above the maximum (a little slack for 0.1-type steps).
  return std::floor((hi - minimum_) / stepSize_ + 1e-9);
}

double NumericStepper::snap(double v) const {
  if (std::isnan(v)) return value_;
  double hi = std::max(minimum_, maximum_);
  v = std::clamp(v, minimum_, hi);
  double k = std::round((v - minimum_) / stepSize_);
  double kMax = lastGridIndex();
  if (std::isfinite(kMax)) k = std::min(k, kMax);
  k = std::max(k, 0.0);
  return std::clamp(tidy(minimum_ + k * stepSize_), minimum_, hi);
}

bool NumericStepper::beyondLimits(double v) const {
  if (std::isnan(v)) return false;
  if (v < minimum_ || v > std::max(minimum_, maximum_)) return true;
  // Inside the range, but nearer a grid point past an off-grid maximum than the last one.
  double kMax = lastGridIndex();
  return std::isfinite(kMax) && std::round((v - minimum_) / stepSize_) > kMax;
}

std::string NumericStepper::format(double v) const {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

void NumericStepper::setValue(double v) {
  if (std::isnan(v)) return;
  value_ = snap(v);
  showValue();
}

void NumericStepper::setMinimum(double v) {
  if (!std::isfinite(v)) return;
  minimum_ = v;
  gridChanged();
}

void NumericStepper::setMaximum(double v) {
  if (!std::isfinite(v)) return;
  maximum_ = v;
  gridChanged();
}

void NumericStepper::setStepSize(double v) {
  if (!std::isfinite(v) || v <= 0) return;
  stepSize_ = v;
  gridChanged();
}

void NumericStepper::gridChanged() {
  int dm = decimalsOf(minimum_), ds = decimalsOf(stepSize_);
  decimals_ = (dm < 0 || ds < 0) ? -1 : std::max(dm, ds);
  value_ = snap(value_);
  showValue();
}

void NumericStepper::showValue() {
  field_->setText(format(value_));
  // While the user works the stepper the caret waits after the number.
  if (field_->focused()) field_->setSelection(field_->length(), field_->length());
  // The arrows grey out at the ends of the range.
  drawArrow(*upArrow_, 1);
  drawArrow(*downArrow_, -1);
}

void NumericStepper::userSetValue(double v) {
  if (v == value_ || std::isnan(v)) {
    showValue();
    return;
  }
  Ref<NumericStepper> keep(this);
  value_ = v;
  showValue();
  dispatch(CHANGE);
}

void NumericStepper::userRequest(double v) {
  if (std::isnan(v)) return;
  Ref<NumericStepper> keep(this);
  bool clamped = beyondLimits(v);
  userSetValue(snap(v));
  if (clamped && !disposed()) showClamp();
}

void NumericStepper::commitText() {
  std::string t = field_->text();
  if (t == format(value_)) return;
  double typed = 0;
  if (parseNumber(t, typed))
    userRequest(typed);  // shows the value as it was taken
  else
    showValue();
}

void NumericStepper::onWheel(MouseEvent& e) {
  if (e.delta == 0) return;
  // The stepper under the pointer takes the wheel, so a pane around it does not scroll.
  e.stopPropagation();
  // Fractions of a notch (touchpads) add up; turning the other way starts afresh.
  if ((wheelLines_ > 0 && e.delta < 0) || (wheelLines_ < 0 && e.delta > 0)) wheelLines_ = 0;
  wheelLines_ += e.delta;
  int steps = wheelLines_ / kWheelLinesPerStep;
  wheelLines_ -= steps * kWheelLinesPerStep;
  if (steps == 0) return;
  Ref<NumericStepper> keep(this);
  // Text being typed is taken first, as the arrow keys do.
  if (field_->focused()) {
    commitText();
    if (disposed()) return;
  }
  userRequest(value_ + steps * stepSize_);
}

// ---------------------------------------------------------------------------------------
// Arrows

void NumericStepper::pressArrow(int dir) {
  Stage* s = stage();
  if (!s) return;
  Ref<NumericStepper> keep(this);
  // The stepper takes the keyboard, so the arrow keys go on from here.
  s->setFocus(field_.get());
  if (disposed()) return;
  field_->setSelection(field_->length(), field_->length());
  pressedArrow_ = dir;
  drawArrow(dir > 0 ? *upArrow_ : *downArrow_, dir);
  // The stage gives the pressed stepper the release wherever it happens.
  releaseSub_ = on(MouseEvent::MOUSE_UP, [this](Event&) { releaseArrow(); });
  repeater_.start(*this, [this, dir] {
    Ref<NumericStepper> keep(this);
    userRequest(value_ + dir * stepSize_);
  });
}

void NumericStepper::releaseArrow() {
  repeater_.stop();
  releaseSub_.reset();
  if (pressedArrow_ == 0) return;
  int dir = pressedArrow_;
  pressedArrow_ = 0;
  drawArrow(dir > 0 ? *upArrow_ : *downArrow_, dir);
}

// ---------------------------------------------------------------------------------------
// Look

void NumericStepper::setSize(double w, double h) {
  w = std::isfinite(w) ? std::max(w, 0.0) : 0;
  h = std::isfinite(h) ? std::max(h, 0.0) : 0;
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  layout();
}

void NumericStepper::setWidth(double w) {
  setSize(scaleX() != 0 ? w / scaleX() : w, height_);
}
void NumericStepper::setHeight(double h) {
  setSize(width_, scaleY() != 0 ? h / scaleY() : h);
}

double NumericStepper::arrowWidth() const {
  return std::min(std::clamp(std::round(height_ * 0.75), 12.0, 18.0), std::floor(width_ / 2));
}

void NumericStepper::layout() {
  drawFrame();
  drawClampFrame();
  double aw = arrowWidth();
  double inner = std::max(0.0, height_ - 2);
  double upH = std::floor(inner / 2);
  upArrow_->setPosition(width_ - aw, 1);
  downArrow_->setPosition(width_ - aw, 1 + upH);
  drawArrow(*upArrow_, 1);
  drawArrow(*downArrow_, -1);
  // The field fills the text area. Figures have no descenders, so it is their height
  // (about 0.72 of the font size in Lato) that is centred, with the baseline on a pixel.
  TextLineMetrics m = field_->getLineMetrics(0);
  double baseline = std::round(height_ / 2 + kFontSize * 0.72 / 2);
  double top = std::max(1.0, baseline - m.ascent - TextField::kGutter);
  double fieldH = m.height + 2 * TextField::kGutter;
  field_->setWidth(std::max(0.0, width_ - aw - 1 - 2 * kTextPadding + 2 * TextField::kGutter));
  field_->setHeight(std::max(0.0, std::min(fieldH, height_ - 1 - top)));
  field_->setPosition(1 + kTextPadding - TextField::kGutter, top);
}

void NumericStepper::drawFrame() {
  Graphics& g = graphics();
  g.clear();
  if (width_ <= 2 || height_ <= 2) return;
  double aw = arrowWidth();
  g.beginFill(kEdge);
  g.drawRect(0, 0, width_, height_);
  g.drawRect(1, 1, width_ - 2, height_ - 2);
  g.endFill();
  double fw = std::max(0.0, width_ - aw - 2);
  g.beginFill(kFieldFace);
  g.drawRect(1, 1, fw, height_ - 2);
  g.endFill();
  g.beginFill(kFieldShade);
  g.drawRect(1, 1, fw, 1);
  g.endFill();
  // The line between the text and the arrows.
  g.beginFill(kEdge);
  g.drawRect(1 + fw, 1, 1, height_ - 2);
  g.endFill();
}

// Two pixels deep along the edge of the box, over the field and the arrows, so showing it
// moves nothing.
void NumericStepper::drawClampFrame() {
  Graphics& g = clampFrame_->graphics();
  g.clear();
  if (width_ <= 4 || height_ <= 4) return;
  g.beginFill(kClampColor);
  g.drawRect(0, 0, width_, height_);
  g.drawRect(2, 2, width_ - 4, height_ - 4);
  g.endFill();
}

void NumericStepper::showClamp() {
  clampFrame_->setVisible(true);
  // Held against the limit (an arrow repeating, a wheel turning on) keeps it showing.
  clampEnd_ = Delay(kClampFlashMs, [this] { clampFrame_->setVisible(false); });
}

void NumericStepper::drawArrow(Container& arrow, int dir) {
  Graphics& g = arrow.graphics();
  g.clear();
  double aw = arrowWidth() - 1;
  double inner = std::max(0.0, height_ - 2);
  double upH = std::floor(inner / 2);
  double h = dir > 0 ? upH : inner - upH;
  if (aw <= 0 || h <= 0) return;
  bool pressed = pressedArrow_ == dir;
  g.beginGradientFill(
      GradientType::Linear,
      {pressed ? kArrowPressedTop : kArrowTop, pressed ? kArrowPressedBottom : kArrowBottom},
      {1, 1}, {0, 255}, Graphics::createGradientBox(aw, h, M_PI / 2));
  g.drawRect(0, 0, aw, h);
  g.endFill();
  if (dir < 0) {
    g.beginFill(kArrowSeparator);
    g.drawRect(0, 0, aw, 1);
    g.endFill();
  }
  bool atEnd = dir > 0 ? nextValue() == value_ : previousValue() == value_;
  double s = std::max(1.0, std::min(4.0, std::min(aw, h) / 3));
  double cx = std::round(aw / 2), cy = (dir < 0 ? 1 : 0) + (h - (dir < 0 ? 1 : 0)) / 2;
  g.beginFill(atEnd ? kGlyphDisabled : kGlyph);
  g.moveTo(cx - s, cy + dir * s / 2);
  g.lineTo(cx + s, cy + dir * s / 2);
  g.lineTo(cx, cy - dir * s / 2);
  g.endFill();
}

}  // namespace platform
