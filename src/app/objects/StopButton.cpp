/*
 * Switches between two looks on press and release; the release listener exists only while a press
 * is pending.
 */
#include "objects/StopButton.h"

#include "platform/display/InputEvents.h"
#include "platform/core/Ref.h"

using namespace platform;

StopButton::StopButton(const std::string& symbolName) : LookButton(symbolName) {
  downSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) { doMouseDown(); });
}

StopButton::~StopButton() = default;

void StopButton::doMouseDown() {
  // Otherwise an earlier blink could end mid-press and show look 1.
  blink_.cancel();
  // The stage sends the release here, wherever the pointer is by then.
  releaseSub_ = on(MouseEvent::MOUSE_UP, [this](Event&) { doMouseUp(); });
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
  // Keeps the button alive until the base destroy has returned.
  Ref<StopButton> self(this);
  downSub_.reset();
  releaseSub_.reset();
  blink_.cancel();
  KVClip::destroy();
}
