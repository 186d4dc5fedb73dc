#pragma once
// A three-look art button (symbol "RapidFireButton": look 1 up, 2 over, 3 down) that
// repeats while held: "btnClicked" on the press, once more after 500 ms, then every 50 ms
// until the release. Moving off the button while holding pauses the repeat and moving back
// resumes it. It listens only while it is on the stage.

#include <string>

#include "objects/LookButton.h"
#include "platform/core/Subscription.h"
#include "platform/core/Timer.h"
#include "platform/symbols/Symbol.h"
#include "platform/core/Ref.h"

class RapidFireButton : public LookButton {
 public:
  static constexpr const char* BTN_CLICKED = "btnClicked";
  static constexpr double kHoldDelayMs = 500;
  static constexpr double kRepeatMs = 50;
  static constexpr double kBlinkMs = 100;

  // symbolName: the art to show (the default is this button's own symbol).
  explicit RapidFireButton(const std::string& symbolName = "RapidFireButton");
  ~RapidFireButton() override;

  // Shows look 2 for 100 ms, then look 1.
  void doOutsideClick();
  // The look showing (1 up, 2 over, 3 down); 0 when the art is missing.
  bool held() const { return held_; }

  // Stops both timers and the blink, removes every listener, then the base destroy.
  void destroy() override;

 private:
  platform::Ref<platform::Timer> holdTimer_;    // the one-shot 500 ms wait
  platform::Ref<platform::Timer> repeatTimer_;  // every 50 ms after it
  platform::Delay blink_;
  bool held_ = false;
  bool over_ = false;
  platform::Subscription addedSub_, removedSub_;
  platform::Subscription downSub_, overSub_, outSub_, releaseSub_;
  platform::Subscription holdSub_, repeatSub_;

  void attach();
  void detach();
  void doMouseDown();
  void doMouseUp();
  void doRollOver();
  void doRollOut();
  void doHoldEnd();
  void stopTimers();
  void fire();
};
