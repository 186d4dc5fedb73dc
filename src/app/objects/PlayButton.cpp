/*
 * Switches to the playing look on a press without waiting for the owner; after that only doStop()
 * brings back look 1, as the release is not listened to.
 */
#include "objects/PlayButton.h"

#include "platform/display/InputEvents.h"
#include "platform/core/Ref.h"

using namespace platform;

PlayButton::PlayButton(const std::string& symbolName) : LookButton(symbolName) {
  downSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) { doMouseDown(); });
}

PlayButton::~PlayButton() = default;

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
