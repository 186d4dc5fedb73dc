/*
 * Creates the named symbol as its child and looks parts up inside it; without the symbol, part()
 * returns null.
 */
#include "objects/AntiAliasPicker.h"

#include "platform/symbols/SymbolLibrary.h"

using namespace platform;

AntiAliasPicker::AntiAliasPicker(const std::string& symbolName) {
  art_ = SymbolLibrary::instance().create(symbolName);
  if (art_) addChild(art_);
}

AntiAliasPicker::~AntiAliasPicker() = default;

DisplayObject* AntiAliasPicker::part(const std::string& name) const {
  return art_ ? art_->findByName(name) : nullptr;
}
