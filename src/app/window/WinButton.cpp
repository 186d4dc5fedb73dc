/*
 * Builds a push button from library art and a label, and turns pointer events into one look number
 * that the three pieces show together. The constructors go through build(), which lays the pieces
 * out and subscribes to stage arrival and removal; attach() and detach() then add and drop the
 * four pointer subscriptions. The pointer handlers store their result in pointerLook_ and call
 * refreshLook(), which passes it through lookFor(), where a subclass can replace it.
 */
#include "window/WinButton.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Event.h"
#include "platform/display/MouseEvent.h"
#include "platform/symbols/PlaceholderSpec.h"
#include "platform/symbols/SymbolLibrary.h"
#include "platform/text/TextFormat.h"

using namespace platform;

namespace window {
namespace {

Symbol* piece(Symbol* art, const char* name) {
  return art ? dynamic_cast<Symbol*>(art->findByName(name)) : nullptr;
}

}  // namespace

WinButton::WinButton(double width) {
  build("WinButton", width);
}

WinButton::WinButton(const std::string& symbolName, double width) {
  build(symbolName, width);
}

WinButton::~WinButton() = default;

void WinButton::build(const std::string& symbolName, double width) {
  art_ = SymbolLibrary::instance().create(symbolName);
  if (art_) addChild(art_);
  left_ = piece(art_.get(), "left");
  middle_ = piece(art_.get(), "middle");
  right_ = piece(art_.get(), "right");

  tf_ = make<TextField>();
  tf_->setName("tf");
  tf_->setSelectable(false);
  tf_->setDefaultTextFormat(TextFormat("Lato", kLabelSize, 0x1b1f24));
  tf_->setAutoSize(TextFieldAutoSize::Left);
  addChild(tf_);
  tf_->setX(kLabelX);

  // The whole button is the one pointer target, label included.
  setMouseChildren(false);

  // The drawing's placed width becomes the pieces' layout at scale 1.
  if (width <= 0 && right_) width = right_->x() + kCapWidth;
  // The caps must keep their drawn width, so only the middle takes up the difference: width 75
  // gives a middle of 67 and a right cap at 71, and buttonWidth() reads back 75.
  setScale(1);
  if (middle_) middle_->setWidth(std::max(0.0, width - 2 * kCapWidth));
  if (right_) right_->setX(width - kCapWidth);
  placeLabel("");
  showLook(1);

  addedSub_ = on(Event::ADDED_TO_STAGE, [this](Event& e) {
    if (e.target() == this) attach();
  });
  removedSub_ = on(Event::REMOVED_FROM_STAGE, [this](Event& e) {
    if (e.target() == this) detach();
  });
  if (stage()) attach();
}

void WinButton::attach() {
  if (disposed()) return;
  overSub_ = on(MouseEvent::ROLL_OVER, [this](Event&) { doRollOver(); });
  outSub_ = on(MouseEvent::ROLL_OUT, [this](Event&) { doRollOut(); });
  downSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) { doMouseDown(); });
  // The stage hands the release to the pressed button wherever it happens.
  upSub_ = on(MouseEvent::MOUSE_UP, [this](Event& e) {
    auto& m = static_cast<MouseEvent&>(e);
    doMouseUp(m.stageX, m.stageY);
  });
}

// Clears the press as well, so a button removed while held down does not come back looking
// pressed.
void WinButton::detach() {
  overSub_.reset();
  outSub_.reset();
  downSub_.reset();
  upSub_.reset();
  pressed_ = false;
  pointerLook_ = 1;
  refreshLook();
}

// Rolling out leaves pressed_ set, so a pointer that returns with the button still held shows look
// 3 again, not 2.
void WinButton::doRollOver() {
  pointerLook_ = pressed_ ? 3 : 2;
  refreshLook();
}

void WinButton::doRollOut() {
  pointerLook_ = 1;
  refreshLook();
}

void WinButton::doMouseDown() {
  pressed_ = true;
  pointerLook_ = 3;
  refreshLook();
}

void WinButton::doMouseUp(double stageX, double stageY) {
  pressed_ = false;
  pointerLook_ = hitTestPoint(stageX, stageY, false) ? 2 : 1;
  refreshLook();
}

void WinButton::showLook(int n) {
  for (Symbol* p : {left_, middle_, right_})
    if (p) p->gotoLook(n);
}

double WinButton::buttonWidth() const {
  // The pieces' extent: a label wider than the button does not count.
  if (right_) return right_->x() + kCapWidth;
  return width();
}

int WinButton::look() const {
  if (middle_) return middle_->currentLook();
  return 0;
}

// The text goes in first because the height used for centring is the auto-sized one: a 17 high
// label on a 22 high face gives 2.5, rounded to y 3.
void WinButton::placeLabel(const std::string& label) {
  tf_->setText(label);
  tf_->setAutoSize(TextFieldAutoSize::Left);
  // Vertically in the middle of the face.
  const double faceH = middle_ ? middle_->height() : tf_->height();
  tf_->setY(std::round((faceH - tf_->height()) / 2));
}

// Resizes the pieces from the measured label: with the middle at x 4, a label 40 wide puts the
// right cap at 52, so buttonWidth() becomes 56.
void WinButton::setText(const std::string& label) {
  placeLabel(label);
  const double l = tf_->width();
  if (middle_) middle_->setWidth(l + kLabelX);
  tf_->setX(kLabelX);
  if (right_) right_->setX((middle_ ? middle_->x() : kCapWidth) + l + 8);
}

void WinButton::setTextCenter(const std::string& label) {
  placeLabel(label);
  tf_->setX(buttonWidth() / 2 - tf_->width() / 2);
}

std::string WinButton::text() const {
  return tf_->text();
}

// detach() still refreshes the looks, so it has to run before the piece pointers are cleared.
// Those pointers do not own the pieces and must not outlive art_.
void WinButton::destroy() {
  if (disposed()) return;
  Ref<WinButton> self(this);
  addedSub_.reset();
  removedSub_.reset();
  detach();
  removeChildren();
  left_ = middle_ = right_ = nullptr;
  art_ = nullptr;
  tf_ = nullptr;
  KVClip::destroy();
}

void WinButton::registerClass() {
  SymbolLibrary& lib = SymbolLibrary::instance();
  if (lib.factory().hasClass(kClassName)) return;
  lib.registerClass(kClassName, [](const PlaceholderSpec& spec) -> Ref<DisplayObject> {
    return make<WinButton>(spec.width);
  });
}

}  // namespace window
