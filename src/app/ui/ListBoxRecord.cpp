/*
 * Draws one row and flips its selection on a click. Layout and selection changes both end in
 * showState(), which repaints from rowW_, rowH_ and selected, so these must be set before it runs.
 * The row knows nothing of its neighbours: switching them off is left to the listener of its
 * change event.
 */
#include "ui/ListBoxRecord.h"

#include <cmath>

#include "Utils.h"
#include "assets/KVEvent.h"
#include "platform/display/InputEvents.h"
#include "platform/display/Shape.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace ui {

ListBoxRecord::ListBoxRecord(const std::string& recordText, double width) : text(recordText) {
  if (font.empty()) font = "Lato";
  background_ = make<Shape>();
  addChild(background_);
  label_ = make<KVTextField>(Utils::fontSizeConversion(fontSize), offTextColor, "left", font);
  label_->setMultiline(true);
  label_->setWordWrap(true);
  label_->setText(text);
  addChild(label_);
  // The row is the target of every press on it, its text included.
  setMouseChildren(false);
  setWidth(width == 0 ? defaultWidth : width);
  clickSub_ = on(MouseEvent::CLICK, [this](Event&) { doClick(); });
}

ListBoxRecord::~ListBoxRecord() = default;

void ListBoxRecord::setWidth(double w) {
  rowW_ = w;
  label_->setX(defaultPadding);
  label_->setY(defaultPadding);
  label_->setWidth(w - 2 * defaultPadding);
  // Read after the label's width is set, since wrapping decides its height: 50.2 with a padding of
  // 4 gives 8 + 51 = 59.
  rowH_ = 2 * defaultPadding + std::ceil(label_->height());
  showState();
}

void ListBoxRecord::showState() {
  Graphics& g = background_->graphics();
  g.clear();
  g.beginFill(Utils::colorValue(selected ? onColor : offColor));
  g.drawRect(0, 0, rowW_, rowH_);
  g.endFill();
  Utils::textfieldColor(*label_, selected ? onTextColor : offTextColor);
}

void ListBoxRecord::deselect() {
  selected = false;
  showState();
}

void ListBoxRecord::doClick() {
  // A listener may clear the list and release this row during the dispatch.
  Ref<ListBoxRecord> self(this);
  selected = !selected;
  showState();
  if (selected) dispatchEvent(KVEvent(KVEvent::CHANGE));
}

void ListBoxRecord::destroy() {
  if (disposed()) return;
  Ref<ListBoxRecord> self(this);
  clickSub_.reset();
  KVClip::destroy();
}

}  // namespace ui
