#pragma once
// A button drawn in the Computer Room's screen art: a part whose look 1 is up and look 2
// pressed. This gives it a hand pointer, shows look 2 while the button is held over it,
// and calls back on a click (press and release on it).

#include <functional>
#include <vector>

#include "platform/core/Subscription.h"
#include "platform/display/Container.h"

namespace synth {

class PanelButton {
 public:
  void attach(platform::Container* part, std::function<void()> onClick);
  // Lets go of the part's events.
  void detach();

 private:
  platform::Container* part_ = nullptr;  // owned by the screen
  std::vector<platform::Subscription> subs_;
  void showLook(int n);
};

}  // namespace synth
