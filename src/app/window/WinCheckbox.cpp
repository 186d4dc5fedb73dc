/*
 * Draws a check box whose state is checked_ and whose two looks are set separately: the art shows
 * checked or not, its inside piece shows the pointer. Clicks are subscribed for the object's whole
 * life, while the over, out, press and release handlers exist only between attach() and detach().
 * An invisible rectangle drawn in the box's own graphics joins the box and the label into one
 * target, and is redrawn whenever the label changes.
 */
#include "window/WinCheckbox.h"

#include <algorithm>

#include "platform/core/Event.h"
#include "platform/display/MouseEvent.h"
#include "platform/symbols/PlaceholderSpec.h"
#include "platform/symbols/SymbolLibrary.h"
#include "platform/text/TextFormat.h"

using namespace platform;

namespace window {

WinCheckbox::WinCheckbox() {
  art_ = SymbolLibrary::instance().create("WinCheckbox");
  if (art_) {
    addChild(art_);
    inside_ = dynamic_cast<Symbol*>(art_->findByName("inside"));
  }
  // The box and the label answer the pointer as one.
  setMouseChildren(false);
  uncheck();
  updateHitArea();

  clickSub_ = on(MouseEvent::CLICK, [this](Event&) { doClick(); });
  addedSub_ = on(Event::ADDED_TO_STAGE, [this](Event& e) {
    if (e.target() == this) attach();
  });
  removedSub_ = on(Event::REMOVED_FROM_STAGE, [this](Event& e) {
    if (e.target() == this) detach();
  });
  if (stage()) attach();
}

WinCheckbox::~WinCheckbox() = default;

void WinCheckbox::attach() {
  if (disposed()) return;
  // A roll-out does not end the press, so coming back with the button held shows 3 again.
  overSub_ = on(MouseEvent::ROLL_OVER, [this](Event&) { showInside(pressed_ ? 3 : 2); });
  outSub_ = on(MouseEvent::ROLL_OUT, [this](Event&) { showInside(1); });
  downSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) {
    pressed_ = true;
    showInside(3);
  });
  // The stage hands the release to the pressed box wherever it happens.
  upSub_ = on(MouseEvent::MOUSE_UP, [this](Event& e) {
    auto& m = static_cast<MouseEvent&>(e);
    doMouseUp(m.stageX, m.stageY);
  });
}

// Forgets a press in progress and returns the inside to normal; checked_ is left alone, so the
// tick survives leaving the stage.
void WinCheckbox::detach() {
  overSub_.reset();
  outSub_.reset();
  downSub_.reset();
  upSub_.reset();
  pressed_ = false;
  showInside(1);
}

void WinCheckbox::doMouseUp(double stageX, double stageY) {
  pressed_ = false;
  showInside(hitTestPoint(stageX, stageY, false) ? 2 : 1);
}

void WinCheckbox::showInside(int n) {
  if (inside_) inside_->gotoLook(n);
}

// Also puts the inside back to look 1, so after a toggle it looks normal, even under the pointer,
// until the next pointer event.
void WinCheckbox::check() {
  checked_ = true;
  if (art_) art_->gotoLook(2);
  showInside(1);
}

void WinCheckbox::uncheck() {
  checked_ = false;
  if (art_) art_->gotoLook(1);
  showInside(1);
}

void WinCheckbox::doClick() {
  if (checked_)
    uncheck();
  else
    check();
}

// The label is created on the first call and reused afterwards. The hit area must follow the text,
// since a longer label would otherwise reach past it.
void WinCheckbox::setText(const std::string& label) {
  if (!label_) {
    label_ = make<TextField>();
    label_->setName("label");
    label_->setSelectable(false);
    label_->setDefaultTextFormat(TextFormat("Lato", kLabelSize, 0x1b1f24));
    label_->setAutoSize(TextFieldAutoSize::Left);
    label_->setPosition(kLabelX, kLabelY);
    addChild(label_);
  }
  label_->setText(label);
  updateHitArea();
}

std::string WinCheckbox::text() const {
  return label_ ? label_->text() : std::string();
}

// Takes the union of both bounds in this object's coordinates. A box at 0, 0 of 16 by 16 with a
// label at 30, -2 of 50 by 17 gives a rectangle at 0, -2 of 80 by 18. The left edge is the box's
// own, as the label sits to its right.
void WinCheckbox::updateHitArea() {
  // An invisible face under the box and the label, so the gap between them answers too.
  Rect r = art_ ? art_->getBounds(this) : Rect{};
  if (label_) {
    Rect l = label_->getBounds(this);
    const double right = std::max(r.x + r.width, l.x + l.width);
    const double top = std::min(r.y, l.y);
    const double bottom = std::max(r.y + r.height, l.y + l.height);
    r = Rect{r.x, top, right - r.x, bottom - top};
  }
  // Without the clear, each new label would add another rectangle over the old ones.
  graphics().clear();
  if (r.width <= 0 || r.height <= 0) return;
  graphics().beginFill(0xffffff, 0);
  graphics().drawRect(r.x, r.y, r.width, r.height);
  graphics().endFill();
}

int WinCheckbox::boxLook() const {
  return art_ ? art_->currentLook() : 0;
}

int WinCheckbox::insideLook() const {
  return inside_ ? inside_->currentLook() : 0;
}

// detach() still sets the inside's look, so it comes before inside_ and the art that owns it are
// let go.
void WinCheckbox::destroy() {
  if (disposed()) return;
  Ref<WinCheckbox> self(this);
  clickSub_.reset();
  addedSub_.reset();
  removedSub_.reset();
  detach();
  graphics().clear();
  removeChildren();
  inside_ = nullptr;
  art_ = nullptr;
  label_ = nullptr;
  KVClip::destroy();
}

void WinCheckbox::registerClass() {
  SymbolLibrary& lib = SymbolLibrary::instance();
  if (lib.factory().hasClass(kClassName)) return;
  lib.registerClass(
      kClassName, [](const PlaceholderSpec&) -> Ref<DisplayObject> { return make<WinCheckbox>(); });
}

}  // namespace window
