/*
 * The value is the master and the handle's position follows from it: setValue() clamps, places the
 * handle and raises the event. Dragging works the other way, turning pointer movement into a
 * handle position and that into a value, which goes through setValue() too. draw() rebuilds the
 * shapes from the drawn size and the public fields, then applies the value again because the track
 * may have moved.
 */
#include "objects/HorizontalValueSlider.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "Utils.h"
#include "assets/KVEvent.h"
#include "platform/display/InputEvents.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace {

// Default stream formatting keeps six significant digits: 2.0 shows as 2 and 0.1234567 as
// 0.123457.
std::string numberText(double n) {
  std::ostringstream s;
  s << n;
  return s.str();
}
}  // namespace

HorizontalValueSlider::HorizontalValueSlider(const std::string& title) {
  face_ = make<Shape>();
  addChild(face_);
  title_ = make<KVTextField>(fontSize, textColor);
  title_->setText(title);
  addChild(title_);
  numberTf_ = make<KVTextField>(fontSize, textColor, "right");
  addChild(numberTf_);
  handle_ = make<KVClip>();
  handle_->snapToPixel = false;
  handle_->setButtonMode(true);
  addChild(handle_);
  pressSub_ = handle_->on(MouseEvent::MOUSE_DOWN, [this](Event&) { doHandleDown(); });
  draw();
  setNumber(0);
}

HorizontalValueSlider::~HorizontalValueSlider() = default;

// Seven tenths of the width, cut to whole units: a width of 205 gives 143, and the centred track
// then starts at 102.5 - 71.5 = 31.
double HorizontalValueSlider::trackLength() const {
  return std::trunc(0.7 * drawnW_);
}
double HorizontalValueSlider::trackLeft() const {
  return drawnW_ / 2 - trackLength() / 2;
}

void HorizontalValueSlider::draw() {
  const double W = drawnW_, H = drawnH_, b = borderWidth;
  Graphics& g = face_->graphics();
  g.clear();
  g.lineStyle(1, Utils::colorValue(borderLineColor));
  g.beginFill(Utils::colorValue(backgroundColor));
  g.drawRect(0, 0, W, H);
  g.endFill();
  // The frame: four trapezoids from the outer corners to the inner ones.
  const Point sides[4][4] = {
      {{0, 0}, {b, b}, {b, H - b}, {0, H}},          // left
      {{0, 0}, {W, 0}, {W - b, b}, {b, b}},          // top
      {{W, 0}, {W, H}, {W - b, H - b}, {W - b, b}},  // right
      {{0, H}, {b, H - b}, {W - b, H - b}, {W, H}},  // bottom
  };
  // The outline style set above still applies, so each side gets its own edge line.
  for (const auto& q : sides) {
    g.beginFill(Utils::colorValue(borderColor));
    g.moveTo(q[0].x, q[0].y);
    for (int i = 1; i < 4; ++i) g.lineTo(q[i].x, q[i].y);
    g.lineTo(q[0].x, q[0].y);
    g.endFill();
  }
  // The track with a tick at its middle.
  const double left = trackLeft(), len = trackLength(), ty = trackY();
  g.lineStyle(1, Utils::colorValue(valueLineColor));
  g.moveTo(left, ty);
  g.lineTo(left + len, ty);
  // Turns the outline off, so the tick is a plain filled 2 by 6 rectangle.
  g.lineStyle();
  g.beginFill(Utils::colorValue(valueLineColor));
  g.drawRect(W / 2 - 1, ty - 3, 2, 6);
  g.endFill();

  Utils::textfieldColor(*title_, textColor);
  Utils::fontSize(*title_, fontSize);
  title_->setX(b);
  title_->setY(b);
  Utils::textfieldColor(*numberTf_, textColor);
  Utils::fontSize(*numberTf_, fontSize);
  placeNumber();
  drawHandle();
  // This raises the change event, so a listener that calls draw() or assigns a size would recurse
  // without end.
  setValue(value_);
}

void HorizontalValueSlider::drawHandle() {
  const std::uint32_t c1 = Utils::colorValue(handleGradientColor1);
  const std::uint32_t c2 = Utils::colorValue(handleGradientColor2);
  const double down = std::numbers::pi / 2;  // the gradients run top to bottom
  // Two discs with opposite gradients leave a rim 2 units wide. Both are centred on the origin, so
  // the handle's x is its middle.
  Graphics& g = handle_->graphics();
  g.clear();
  g.beginGradientFill(GradientType::Linear, {c1, c2}, {1, 1}, {0, 255},
                      Graphics::createGradientBox(20, 20, down, -10, -10));
  g.drawCircle(0, 0, 10);
  g.endFill();
  g.beginGradientFill(GradientType::Linear, {c2, c1}, {1, 1}, {0, 255},
                      Graphics::createGradientBox(16, 16, down, -8, -8));
  g.drawCircle(0, 0, 8);
  g.endFill();
}

void HorizontalValueSlider::placeNumber() {
  numberTf_->setY(title_->y());
  // The field's right edge meets the inside of the frame, so x depends on the text's width and
  // must be set again after a text or font change.
  numberTf_->setX(drawnW_ - borderWidth - numberTf_->width());
}

void HorizontalValueSlider::setNumber(double n) {
  number_ = n;
  numberTf_->setText(numberText(n));
  placeNumber();
}

void HorizontalValueSlider::setValue(double v) {
  // NaN is caught first because std::clamp would pass it through. With width 200 the track runs
  // from 30 to 170, and 0.5 puts the handle at 100.
  value_ = std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
  handle_->setX(trackLeft() + value_ * trackLength());
  handle_->setY(trackY());
  dispatchEvent(KVEvent(KVEvent::CHANGE));
}

void HorizontalValueSlider::setWidth(double w) {
  drawnW_ = w;
  draw();
}

void HorizontalValueSlider::setHeight(double h) {
  drawnH_ = h;
  draw();
}

void HorizontalValueSlider::doHandleDown() {
  lastPointerX_ = mouseX();
  // The stage sends the held handle every move and the release, wherever the pointer is.
  moveSub_ = handle_->on(MouseEvent::MOUSE_MOVE, [this](Event&) { doDrag(); });
  releaseSub_ = handle_->on(MouseEvent::MOUSE_UP, [this](Event&) { doMouseUp(); });
}

void HorizontalValueSlider::doDrag() {
  Ref<HorizontalValueSlider> self(this);
  const double px = mouseX();
  const double left = trackLeft(), len = trackLength();
  // The handle moves by the pointer's change, so a press off its centre does not make it jump. On
  // a track from 30 to 170, a handle at 100 and a pointer going from 102 to 116 give 114, and the
  // value is 84 / 140 = 0.6.
  const double hx = std::min(std::max(handle_->x() + px - lastPointerX_, left), left + len);
  lastPointerX_ = px;
  // A very narrow slider has a track cut to length 0; the test avoids dividing by it.
  setValue(len > 0 ? (hx - left) / len : 0);
}

void HorizontalValueSlider::doMouseUp() {
  moveSub_.reset();
  releaseSub_.reset();
}

void HorizontalValueSlider::destroy() {
  if (disposed()) return;
  Ref<HorizontalValueSlider> self(this);
  pressSub_.reset();
  // Only drops the two drag subscriptions and raises no event, so it serves here as well.
  doMouseUp();
  KVClip::destroy();
}
