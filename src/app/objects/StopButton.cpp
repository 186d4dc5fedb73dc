#include "objects/StopButton.h"

#include "applications/DocClassBaseMaster.h"
#include "platform/display/InputEvents.h"
#include "platform/display/Stage.h"
#include "platform/symbols/SymbolLibrary.h"

using namespace platform;

StopButton::StopButton(const std::string& symbolName) {
  art_ = SymbolLibrary::instance().create(symbolName);
  if (art_) addChild(art_);
  setMouseChildren(false);
  setButtonMode(true);
  showLook(1);
  downSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) { doMouseDown(); });
}

StopButton::~StopButton() = default;

int StopButton::look() const {
  return art_ ? art_->currentLook() : 0;
}

void StopButton::showLook(int n) {
  if (art_) art_->gotoLook(n);
}

void StopButton::doMouseDown() {
  blink_.cancel();
  if (Stage* s = DocClassBaseMaster::appStage())
    releaseSub_ = s->on(MouseEvent::MOUSE_UP, [this](Event&) { doMouseUp(); });
  showLook(2);
}

void StopButton::doMouseUp() {
  releaseSub_.reset();
  showLook(1);
}

void StopButton::doOutsideClick() {
  showLook(2);
  blink_ = Delay(kBlinkMs, [this] { showLook(1); });
}

void StopButton::destroy() {
  Ref<StopButton> self(this);
  downSub_.reset();
  releaseSub_.reset();
  blink_.cancel();
  KVClip::destroy();
}
