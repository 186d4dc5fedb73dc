/*
 * Puts a ListBox where a placeholder drawing stood, at the same size, and forwards settings and
 * data to it. The constructor measures the placeholder and swaps it for the list; replacing() does
 * this for an object already in a parent, and registerClass() for pieces the symbol library
 * creates by class name. Once destroyed it holds no list, and the forwarding setters do nothing.
 */
#include "window/ListBoxGraphic.h"

#include <utility>

#include "Utils.h"
#include "platform/display/Container.h"
#include "platform/symbols/PlaceholderSpec.h"
#include "platform/symbols/SymbolLibrary.h"

using namespace platform;

namespace window {

ListBoxGraphic::ListBoxGraphic(Ref<DisplayObject> holderGraphics) {
  if (holderGraphics) {
    holderGraphics->setName(kHolderName);
    addChild(holderGraphics);
  }
  // The size as placed, whether the drawing scaled the piece or this graphic.
  const double w = width(), h = height();
  // Reset only after measuring: the list gets the size itself, and a remaining scale would stretch
  // it a second time.
  setScaleX(1);
  setScaleY(1);
  listBox_ = make<ListBox>();
  listBox_->setWidth(w);
  listBox_->setHeight(h);
  if (holderGraphics) removeChild(holderGraphics.get());
  addChild(listBox_);
}

ListBoxGraphic::~ListBoxGraphic() = default;

Ref<ListBoxGraphic> ListBoxGraphic::replacing(DisplayObject& holderGraphics) {
  // Keeps the object alive while it is out of its parent.
  Ref<DisplayObject> holder(&holderGraphics);
  Container* parent = holder->parent();
  // Read before the removal, so the graphic takes the same place among its siblings.
  const int at = parent ? parent->getChildIndex(holder.get()) : -1;
  const double x = holder->x(), y = holder->y();
  if (parent) parent->removeChild(holder.get());
  // The offset passes from the holder to the graphic.
  holder->setPosition(0, 0);
  auto graphic = make<ListBoxGraphic>(holder);
  graphic->setPosition(x, y);
  if (parent) parent->addChildAt(graphic, at);
  return graphic;
}

void ListBoxGraphic::registerClass() {
  SymbolLibrary& lib = SymbolLibrary::instance();
  // A repeated call keeps the first registration.
  if (lib.factory().hasClass(kClassName)) return;
  lib.registerClass(kClassName, [](const PlaceholderSpec& spec) -> Ref<DisplayObject> {
    // The fill only carries the size: the constructor reads it back and then drops the fill.
    auto holder = Utils::fill("d4d0c8");
    holder->setWidth(spec.width);
    holder->setHeight(spec.height);
    return make<ListBoxGraphic>(std::move(holder));
  });
}

void ListBoxGraphic::setRecordHeight(double h) {
  if (listBox_) listBox_->setRecordHeight(h);
}
void ListBoxGraphic::setFont(const std::string& face) {
  if (listBox_) listBox_->setFont(face);
}
void ListBoxGraphic::setDefaultColor(const std::string& hex) {
  if (listBox_) listBox_->setDefaultColor(hex);
}
void ListBoxGraphic::setSelectedColor(const std::string& hex) {
  if (listBox_) listBox_->setSelectedColor(hex);
}
void ListBoxGraphic::setDefaultFontColor(const std::string& hex) {
  if (listBox_) listBox_->setDefaultFontColor(hex);
}
void ListBoxGraphic::setSelectedFontColor(const std::string& hex) {
  if (listBox_) listBox_->setSelectedFontColor(hex);
}
void ListBoxGraphic::setListBoxData(const std::vector<ListBox::Entry>& data) {
  if (listBox_) listBox_->setListBoxData(data);
}
std::vector<int> ListBoxGraphic::selectedRecords() const {
  // Matches what a single-selection list returns with nothing selected.
  if (!listBox_) return {ListBox::kNoRecord};
  return listBox_->selectedRecords();
}

void ListBoxGraphic::destroy() {
  if (disposed()) return;
  Ref<ListBoxGraphic> self(this);
  if (listBox_) {
    listBox_->destroy();
    listBox_ = nullptr;
  }
  KVClip::destroy();
}

}  // namespace window
