#include "objects/PlayButton.h"

#include "platform/display/InputEvents.h"
#include "platform/symbols/SymbolLibrary.h"

using namespace platform;

PlayButton::PlayButton(const std::string& symbolName) {
  art_ = SymbolLibrary::instance().create(symbolName);
  if (art_) addChild(art_);
  setMouseChildren(false);
  setButtonMode(true);
  showLook(1);
  downSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) { doMouseDown(); });
}

PlayButton::~PlayButton() = default;

int PlayButton::look() const {
  return art_ ? art_->currentLook() : 0;
}

void PlayButton::showLook(int n) {
  if (art_) art_->gotoLook(n);
}

void PlayButton::doPlay() {
  showLook(2);
}
void PlayButton::doStop() {
  showLook(1);
}
void PlayButton::doMouseDown() {
  showLook(2);
}

void PlayButton::destroy() {
  Ref<PlayButton> self(this);
  downSub_.reset();
  KVClip::destroy();
}
