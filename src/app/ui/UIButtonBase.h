#pragma once
// The base of the flat buttons: on while held, and one KVEvent::CLICK when the pointer is
// released, wherever that happens (the stage sends the release to the pressed button).

#include "objects/KVClip.h"
#include "platform/core/Subscription.h"

namespace ui {

class UIButtonBase : public KVClip {
 public:
  UIButtonBase();
  ~UIButtonBase() override;

  // True while the button is held.
  bool isOn = false;

  // Listens for the release of this press, wherever it happens; on; draw.
  virtual void doMouseDown();
  // Stops listening for the release; off; draw; doClick.
  virtual void doMouseUp();
  // Raises KVEvent::CLICK.
  virtual void doClick();
  virtual void draw() {}

  // Stops listening for presses and for a pending release, then the base destroy.
  void destroy() override;

 private:
  platform::Subscription pressSub_;
  platform::Subscription releaseSub_;
};

}  // namespace ui
