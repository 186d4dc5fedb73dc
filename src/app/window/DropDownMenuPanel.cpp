/*
 * Stacks menu entries in a column and draws a frame around them. Entries go in through addItem,
 * then box() must run to measure, place and stretch them; its results stay until it runs again.
 * The panel owns its entries and destroys them with itself.
 */
#include "window/DropDownMenuPanel.h"

#include <algorithm>
#include <utility>

#include "window/DropDownMenuButton.h"

using namespace platform;

namespace window {

DropDownMenuPanel::DropDownMenuPanel() = default;

DropDownMenuPanel::~DropDownMenuPanel() = default;

void DropDownMenuPanel::addItem(Ref<DropDownMenuButton> item) {
  item->setParentClip(this);
  addChild(item);
  items_.push_back(std::move(item));
}

void DropDownMenuPanel::box() {
  double w = 0;
  for (const auto& item : items_) w = std::max(w, item->insideWidth());
  double y = 1;
  // A second pass, since the common width is known only after every item is measured.
  for (const auto& item : items_) {
    item->setPosition(1, y);
    item->setInsideWidth(w);
    y += DropDownMenuButton::kHeight;
  }
  // Adds the 1-wide frame on both sides. Three items with a widest of 100 leave y at 61, giving a
  // box of 102 × 62 and a face of 100 × 60.
  panelWidth_ = w + 2;
  panelHeight_ = y + 1;
  // The frame as two fills (outline, then face) so the panel's bounds are exactly its box.
  auto& g = graphics();
  g.clear();
  g.beginFill(kFrameColour);
  g.drawRect(0, 0, panelWidth_, panelHeight_);
  g.endFill();
  g.beginFill(kFillColour);
  g.drawRect(1, 1, panelWidth_ - 2, panelHeight_ - 2);
  g.endFill();
}

void DropDownMenuPanel::destroy() {
  if (disposed()) return;
  Ref<DropDownMenuPanel> self(this);
  auto items = std::move(items_);
  items_.clear();
  for (auto& item : items) item->destroy();
  graphics().clear();
  removeChildren();
  KVClip::destroy();
}

}  // namespace window
