#pragma once
// A three-look art button (symbol "StopButton"): look 2 while held, look 1 otherwise (the
// stage sends it the release wherever that happens). doOutsideClick blinks look 2 for 100 ms, for
// owners that stop from elsewhere (a key, another control).

#include <string>

#include "objects/LookButton.h"
#include "platform/core/Subscription.h"
#include "platform/core/Timer.h"
#include "platform/symbols/Symbol.h"

class StopButton : public LookButton {
 public:
  static constexpr double kBlinkMs = 100;

  explicit StopButton(const std::string& symbolName = "StopButton");
  ~StopButton() override;

  void doOutsideClick();

  // Removes the listeners (also one for a pending release), cancels the blink.
  void destroy() override;

 private:
  platform::Delay blink_;
  platform::Subscription downSub_, releaseSub_;
  void doMouseDown();
  void doMouseUp();
};
