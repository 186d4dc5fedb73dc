/*
 * Puts working repeat buttons in place of the pictures in the art and turns their clicks into
 * steps of a stored number. Each step passes through setNumber(), which cuts, clamps and shows the
 * value, and then raises the event, so listeners read the new number. Art lacking a button or the
 * text field leaves that part out.
 */
#include "objects/NumberSelector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/symbols/SymbolLibrary.h"
#include "platform/core/Ref.h"

using namespace platform;

NumberSelector::NumberSelector(const std::string& symbolName) {
  art_ = SymbolLibrary::instance().create(symbolName);
  if (art_) {
    addChild(art_);
    tf_ = dynamic_cast<TextField*>(art_->findByName("txtNumber"));
  }
  btnUp_ = takeButton("btnUp");
  btnDown_ = takeButton("btnDown");
  if (btnUp_) upSub_ = btnUp_->on(RapidFireButton::BTN_CLICKED, [this](Event&) { step(kUpStep); });
  if (btnDown_)
    downSub_ = btnDown_->on(RapidFireButton::BTN_CLICKED, [this](Event&) { step(-kDownStep); });
  show();
}

NumberSelector::~NumberSelector() = default;

// The art places a picture of each button; a working button with the same picture takes
// its place.
Ref<RapidFireButton> NumberSelector::takeButton(const std::string& name) {
  if (!art_) return nullptr;
  auto* placed = dynamic_cast<Symbol*>(art_->findByName(name));
  if (!placed || !placed->parent()) return nullptr;
  Container* holder = placed->parent();
  auto button = make<RapidFireButton>(placed->symbolName().empty() ? "RapidFireButton"
                                                                   : placed->symbolName());
  button->setName(name);
  button->setPosition(placed->x(), placed->y());
  button->setScaleX(placed->scaleX());
  button->setScaleY(placed->scaleY());
  // The index is read before the picture is removed, so the button takes over its exact depth
  // among its siblings.
  int index = holder->getChildIndex(placed);
  holder->removeChild(placed);
  holder->addChildAt(button, index);
  return button;
}

void NumberSelector::setNumber(double n) {
  if (std::isnan(n)) return;
  // The uneven steps suit this cut: 1 + 0.19 becomes 1.1, and 1.1 − 0.09 = 1.01 becomes 1. Both
  // land clear of a tenth's edge, where a rounding error could lose a whole step.
  n = std::floor(n * 10) / 10;
  number_ = std::clamp(n, minimum(), maximum());
  show();
}

void NumberSelector::setHexMode(bool hex) {
  hex_ = hex;
  // Applies the new range to the present number, so 40 becomes 15 on entering hexadecimal mode.
  setNumber(number_);
}

void NumberSelector::step(double delta) {
  if (disposed()) return;
  Ref<NumberSelector> self(this);
  setNumber(number_ + delta);
  dispatch(BTN_CLICKED);
}

std::string NumberSelector::text() const {
  const double n = number_;
  if (n == std::floor(n)) {
    const int whole = static_cast<int>(n);
    // The clamp to 15 keeps this to one letter: 12 gives 'c'. Fractions are written in decimal in
    // either mode.
    if (hex_ && whole >= 10) return std::string(1, static_cast<char>('a' + whole - 10));
    return std::to_string(whole);
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", n);
  return buf;
}

void NumberSelector::show() {
  if (tf_) tf_->setText(text());
}

void NumberSelector::destroy() {
  if (disposed()) return;
  Ref<NumberSelector> self(this);
  // The listeners go first, so nothing the buttons raise while being destroyed can cause a step.
  upSub_.reset();
  downSub_.reset();
  if (btnUp_) btnUp_->destroy();
  if (btnDown_) btnDown_->destroy();
  KVClip::destroy();
}
