/*
 * Builds a row as two layers, a fill below and a label group above, which the owner drives in two
 * steps. layOut sets the label's font and place from the row height; paint sizes the fill and
 * tints both layers. Neither calls the other, so a new row height needs both calls.
 */
#include "window/ListBoxRow.h"

#include <algorithm>
#include <cmath>

#include "Utils.h"
#include "platform/text/TextFormat.h"

using namespace platform;

namespace window {

namespace {
// 12 px text in the standard 26 px row; other row heights scale it.
constexpr double kFontPerRowHeight = 12.0 / 26.0;
}  // namespace

ListBoxRow::ListBoxRow(const std::string& label) {
  fill_ = Utils::fill("ffffff");
  fill_->setName("fill");
  addChild(fill_);
  textGroup_ = make<KVClip>();
  textGroup_->setName("text");
  field_ = make<TextField>();
  field_->setMultiline(false);
  field_->setSelectable(false);
  field_->setText(label);
  textGroup_->addChild(field_);
  addChild(textGroup_);
  // A press on the label is a press on the row.
  setMouseChildren(false);
}

ListBoxRow::~ListBoxRow() = default;

void ListBoxRow::layOut(const std::string& font, double recordHeight, double padding) {
  TextFormat f;
  f.font = font;
  f.bold = true;
  // A 26 px row gives 12 px text and a 39 px row 18 px. The floor of 1 keeps very low rows from
  // rounding down to size 0.
  f.size = std::max(1.0, std::round(recordHeight * kFontPerRowHeight));
  f.color = 0x000000;
  field_->setDefaultTextFormat(f);
  field_->setTextFormat(f);
  field_->setAutoSize(TextFieldAutoSize::None);
  field_->setHeight(0.6 * recordHeight);
  field_->setAutoSize(TextFieldAutoSize::Left);
  field_->setPosition(padding, 0.2 * recordHeight);
}

double ListBoxRow::textGroupWidth() const {
  return textGroup_->width();
}

void ListBoxRow::paint(double width, double height, const std::string& background,
                       const std::string& text) {
  fill_->setWidth(width);
  fill_->setHeight(height);
  Utils::mcColor(*fill_, background);
  Utils::mcColor(*textGroup_, text);
}

}  // namespace window
