/*
 * Adds two buttons to the alert's button row and sends both clicks through answer(), which raises
 * the matching event and then closes.
 */
#include "objects/Confirm.h"

#include "Utils.h"
#include "assets/KVEvent.h"
#include "platform/display/InputEvents.h"
#include "platform/core/Ref.h"

using namespace platform;

Confirm::Confirm(const std::string& message) : Alert(message, false, false) {
  // The button converts its size itself, so the label size is converted twice.
  btnYes_ = make<ui::UIButton>("OK", Utils::fontSizeConversion(25));
  yesSub_ = btnYes_->on(MouseEvent::CLICK, [this](Event&) { doYesClick(); });
  buttonHolder()->addChild(btnYes_);
  btnNo_ = make<ui::UIButton>("CANCEL", Utils::fontSizeConversion(25));
  btnNo_->setX(btnYes_->width() + kButtonGap);
  noSub_ = btnNo_->on(MouseEvent::CLICK, [this](Event&) { doNoClick(); });
  buttonHolder()->addChild(btnNo_);
  // The base constructor laid out an empty row; now that the buttons give it a size, the box and
  // the row must be placed again.
  resize();
}

Confirm::~Confirm() = default;

void Confirm::doYesClick() {
  answer(KVEvent::COMPLETE);
}
void Confirm::doNoClick() {
  answer(KVEvent::CANCEL);
}

void Confirm::answer(const char* type) {
  if (closed()) return;
  Ref<Confirm> self(this);
  dispatchEvent(KVEvent(type));
  destroy();
}

void Confirm::destroy() {
  if (closed()) return;
  Ref<Confirm> self(this);
  yesSub_.reset();
  noSub_.reset();
  // The buttons go before Alert::destroy(), which sets the closed flag tested above and empties
  // the overlay.
  btnYes_->destroy();
  btnNo_->destroy();
  Alert::destroy();
}
