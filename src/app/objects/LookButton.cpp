/*
 * Wraps a library symbol as a single pointer target starting at look 1; without the symbol, look
 * changes do nothing.
 */
#include "objects/LookButton.h"

#include "platform/symbols/SymbolLibrary.h"

using namespace platform;

LookButton::LookButton(const std::string& symbolName) {
  art_ = SymbolLibrary::instance().create(symbolName);
  if (art_) addChild(art_);
  setMouseChildren(false);
  setButtonMode(true);
  showLook(1);
}

int LookButton::look() const {
  return art_ ? art_->currentLook() : 0;
}

void LookButton::showLook(int n) {
  if (art_) art_->gotoLook(n);
}
