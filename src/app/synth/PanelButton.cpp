/*
 * Makes a screen part act as a push button through mouse subscriptions that last until detach() or
 * the next attach().
 */
#include "synth/PanelButton.h"

#include "platform/display/InputEvents.h"
#include "platform/symbols/Symbol.h"

using namespace platform;

namespace synth {

void PanelButton::attach(Container* part, std::function<void()> onClick) {
  // Drops the earlier part's handlers first, so attaching twice cannot call back twice.
  detach();
  part_ = part;
  if (!part_) return;
  part_->setMouseChildren(false);
  part_->setButtonMode(true);
  subs_.push_back(part_->on(MouseEvent::MOUSE_DOWN, [this](Event&) { showLook(2); }));
  subs_.push_back(part_->on(MouseEvent::MOUSE_UP, [this](Event&) { showLook(1); }));
  subs_.push_back(part_->on(MouseEvent::ROLL_OUT, [this](Event&) { showLook(1); }));
  subs_.push_back(part_->on(MouseEvent::CLICK, [fn = std::move(onClick)](Event&) { fn(); }));
  showLook(1);
}

void PanelButton::detach() {
  subs_.clear();
  part_ = nullptr;
}

void PanelButton::showLook(int n) {
  // A part that is no Symbol, or has too few looks, keeps its appearance but still clicks.
  if (auto* s = dynamic_cast<Symbol*>(part_); s && s->totalLooks() >= n) s->gotoLook(n);
}

}  // namespace synth
