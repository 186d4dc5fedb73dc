/*
 * Paints a text button whose size comes from its label. The constructor measures the label once
 * and keeps the size; the setters store a value and call draw(), which repaints the whole shape
 * from the stored state. The base class sets isOn and calls the same draw() on press and release.
 */
#include "ui/UIButton.h"

#include <cmath>
#include <utility>

#include "Utils.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace ui {

UIButton::UIButton(const std::string& label, double fontSize) {
  tf_ = make<KVTextField>(Utils::fontSizeConversion(fontSize), "000000");
  tf_->setText(label);
  addChild(tf_);
  // A label 81.6 wide gives 81.6 + 30 = 111.6, stored as 111. Later label changes do not pass
  // through here.
  drawnW_ = std::floor(tf_->width() + 2 * kPaddingX);
  drawnH_ = std::floor(tf_->height() + 2 * kPaddingY);
  draw();
}

UIButton::~UIButton() = default;

void UIButton::setWidth(double w) {
  drawnW_ = w;
  draw();
}

void UIButton::inverse() {
  std::swap(onColor, offColor);
  draw();
}

void UIButton::setRoundedSides(const std::string& sides) {
  roundedSides_ = sides;
  draw();
}

void UIButton::setShowRightLine(bool show) {
  showRightLine_ = show;
  draw();
}

void UIButton::draw() {
  const double w = drawnW_, h = drawnH_, r = kRadius;
  tf_->setX(w / 2 - tf_->width() / 2);
  tf_->setY(kPaddingY);

  // The colour strings are read on each draw, so one assigned directly shows only after the next
  // draw().
  const std::uint32_t line = Utils::colorValue(borderColor);
  const std::uint32_t fillColor = Utils::colorValue(isOn ? onColor : offColor);
  Graphics& g = graphics();
  g.clear();
  g.lineStyle(kLineThickness, line);
  g.beginFill(fillColor);
  if (roundedSides_ == "all") {
    if (showRightLine_) g.drawRoundRect(0, 0, w, h, r, r);
  } else if (roundedSides_ == "left") {
    g.moveTo(w, 0);
    g.lineTo(r, 0);
    g.curveTo(0, 0, 0, r);
    g.lineTo(0, h - r);
    g.curveTo(0, h, r, h);
    g.lineTo(w, h);
    // The right edge is closed in the fill colour: no outline where a neighbour joins.
    g.lineStyle(kLineThickness, fillColor);
    g.lineTo(w, 0);
  } else if (roundedSides_ == "right") {
    g.moveTo(0, 0);
    g.lineTo(w - r, 0);
    g.curveTo(w, 0, w, r);
    g.lineTo(w, h - r);
    g.curveTo(w, h, w - r, h);
    g.lineTo(0, h);
    g.lineTo(0, 0);
  } else {
    g.drawRect(0, 0, w, h);
  }
  g.endFill();
}

}  // namespace ui
