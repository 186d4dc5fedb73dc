/*
 * Turns one press into a run of BTN_CLICKED events using two timers in succession. attach() and
 * detach() follow the stage, doMouseDown() fires and starts the one-shot wait, and doHoldEnd()
 * replaces that with the repeating timer. Whichever timer exists tells the roll handlers what to
 * pause or resume, while held_ and over_ decide the look.
 */
#include "objects/RapidFireButton.h"

#include "platform/display/InputEvents.h"
#include "platform/display/Stage.h"
#include "platform/core/Ref.h"

using namespace platform;

RapidFireButton::RapidFireButton(const std::string& symbolName) : LookButton(symbolName) {
  addedSub_ = on(Event::ADDED_TO_STAGE, [this](Event& e) {
    if (e.target() == this) attach();
  });
  removedSub_ = on(Event::REMOVED_FROM_STAGE, [this](Event& e) {
    if (e.target() == this) detach();
  });
  if (stage()) attach();
}

RapidFireButton::~RapidFireButton() = default;

void RapidFireButton::attach() {
  if (disposed()) return;
  downSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) { doMouseDown(); });
  overSub_ = on(MouseEvent::ROLL_OVER, [this](Event&) { doRollOver(); });
  outSub_ = on(MouseEvent::ROLL_OUT, [this](Event&) { doRollOut(); });
}

void RapidFireButton::detach() {
  downSub_.reset();
  overSub_.reset();
  outSub_.reset();
  // Off the stage nobody can release it: end the hold instead of repeating forever.
  releaseSub_.reset();
  stopTimers();
  held_ = over_ = false;
  showLook(1);
}

void RapidFireButton::fire() {
  if (disposed()) return;
  dispatch(BTN_CLICKED);
}

void RapidFireButton::doMouseDown() {
  Ref<RapidFireButton> self(this);
  stopTimers();
  // A blink still pending would put look 1 back during the press.
  blink_.cancel();
  held_ = true;
  over_ = true;
  // The stage sends the release here, wherever the pointer is by then.
  releaseSub_ = on(MouseEvent::MOUSE_UP, [this](Event&) { doMouseUp(); });
  showLook(3);
  holdTimer_ = make<Timer>(kHoldDelayMs, 1);
  holdSub_ = holdTimer_->on(Timer::TIMER, [this](Event&) { doHoldEnd(); });
  holdTimer_->start();
  // Fired last, when the hold is fully set up, so a listener that destroys the button also ends
  // the new timer.
  fire();
}

void RapidFireButton::doHoldEnd() {
  Ref<RapidFireButton> self(this);
  holdSub_.reset();
  // Cleared so that from here on the roll handlers find only the repeat timer.
  holdTimer_ = nullptr;
  repeatTimer_ = make<Timer>(kRepeatMs);
  repeatSub_ = repeatTimer_->on(Timer::TIMER, [this](Event&) {
    // A listener may destroy the button from inside this tick; the reference keeps it alive until
    // fire() returns.
    Ref<RapidFireButton> keep(this);
    fire();
  });
  repeatTimer_->start();
  // The repeat timer's first tick is 50 ms away, so this one marks the end of the wait: a 620 ms
  // hold fires at about 0, 500, 550 and 600.
  fire();
}

void RapidFireButton::doMouseUp() {
  releaseSub_.reset();
  held_ = false;
  stopTimers();
  showLook(over_ ? 2 : 1);
}

void RapidFireButton::doRollOver() {
  over_ = true;
  if (!held_) {
    showLook(2);
    return;
  }
  // Back on the button while holding: carry on with whichever wait was paused.
  if (repeatTimer_) {
    repeatTimer_->start();
  } else if (holdTimer_) {
    holdTimer_->start();
  }
  showLook(3);
}

void RapidFireButton::doRollOut() {
  over_ = false;
  if (held_) {
    if (repeatTimer_) repeatTimer_->stop();
    if (holdTimer_) holdTimer_->stop();
  }
  showLook(1);
}

// Changes the look only; no BTN_CLICKED is dispatched.
void RapidFireButton::doOutsideClick() {
  if (disposed()) return;
  showLook(2);
  blink_ = Delay(kBlinkMs, [this] { showLook(1); });
}

void RapidFireButton::stopTimers() {
  holdSub_.reset();
  repeatSub_.reset();
  if (holdTimer_) holdTimer_->reset();
  if (repeatTimer_) repeatTimer_->reset();
  holdTimer_ = nullptr;
  repeatTimer_ = nullptr;
}

void RapidFireButton::destroy() {
  if (disposed()) return;
  Ref<RapidFireButton> self(this);
  addedSub_.reset();
  removedSub_.reset();
  downSub_.reset();
  overSub_.reset();
  outSub_.reset();
  releaseSub_.reset();
  stopTimers();
  blink_.cancel();
  held_ = false;
  KVClip::destroy();
}
