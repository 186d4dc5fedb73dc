#include "window/DropDownMenuButton.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/display/ColorTransform.h"
#include "platform/symbols/SymbolLibrary.h"
#include "window/DropDownMenuPanel.h"

using namespace platform;

namespace window {
namespace {

// Beyond the label's end: the gap to the arrow, and the margin past the arrow.
constexpr double kArrowGap = 10;
constexpr double kArrowMargin = 10;

}  // namespace

DropDownMenuButton::DropDownMenuButton(const std::string& label) {
  art_ = SymbolLibrary::instance().create(kSymbol);
  if (art_) {
    addChild(art_);
    theText_ = dynamic_cast<TextField*>(art_->findByName("theText"));
    inside_ = dynamic_cast<Symbol*>(art_->findByName("inside"));
    theArrow_ = dynamic_cast<Symbol*>(art_->findByName("theArrow"));
  }
  if (theText_) {
    theText_->setSelectable(false);
    theText_->setMouseEnabled(false);
    theText_->setText(label);
    theText_->setAutoSize(TextFieldAutoSize::Left);
  }
  // Hidden, it still counts in the entry's bounds: keep it inside the background.
  if (theArrow_) {
    theArrow_->setVisible(false);
    theArrow_->setX(0);
  }
  setMouseChildren(false);
  setHighlighted(false);
  setInsideWidth(labelExtent());
}

DropDownMenuButton::~DropDownMenuButton() = default;

std::string DropDownMenuButton::label() const {
  return theText_ ? theText_->text() : std::string();
}

double DropDownMenuButton::labelExtent() const {
  if (!theText_) return kInsideArtWidth;
  // Whole pixels, so the entries and the highlight's edges fall on pixel boundaries.
  return std::ceil(theText_->width() + 2 * theText_->x());
}

void DropDownMenuButton::setHighlighted(bool on) {
  highlighted_ = on;
  if (inside_) inside_->gotoLook(on ? 2 : 1);
  const std::uint32_t colour = on ? kHighlightColour : kPlainColour;
  if (theText_) theText_->setTextColor(colour);
  // The arrow follows the label's colour so it stays readable on the highlight.
  if (theArrow_) theArrow_->setColorTransform(ColorTransform::solid(colour));
}

void DropDownMenuButton::setInsideWidth(double w) {
  insideWidth_ = std::max(0.0, w);
  if (inside_) inside_->setScaleX(insideWidth_ / kInsideArtWidth);
  drawHitArea();
}

void DropDownMenuButton::drawHitArea() {
  // The plain background draws nothing, so the whole entry is made a target here.
  graphics().clear();
  graphics().beginFill(0xffffff, 0);
  graphics().drawRect(0, 0, insideWidth_, kHeight);
  graphics().endFill();
}

void DropDownMenuButton::showArrow() {
  if (!theArrow_) return;
  theArrow_->setVisible(true);
  const double labelEnd = theText_ ? std::ceil(theText_->x() + theText_->width()) : 0;
  theArrow_->setX(labelEnd + kArrowGap);
  setInsideWidth(theArrow_->x() + theArrow_->width() + kArrowMargin);
}

void DropDownMenuButton::setChildClip(Ref<DropDownMenuPanel> panel) {
  childClip_ = std::move(panel);
}

void DropDownMenuButton::destroy() {
  if (disposed()) return;
  Ref<DropDownMenuButton> self(this);
  children_.clear();
  childClip_ = nullptr;
  parentClip_ = nullptr;
  theText_ = nullptr;
  inside_ = theArrow_ = nullptr;
  removeChildren();
  art_ = nullptr;
  KVClip::destroy();
}

}  // namespace window
