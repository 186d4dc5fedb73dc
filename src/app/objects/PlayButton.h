#pragma once
// A three-look art button (symbol "PlayButton") that shows whether something plays:
// look 1 stopped, look 2 playing. A press shows look 2 at once; the owner listens to the
// button's own pointer events and calls doPlay / doStop as playing starts and ends.

#include <string>

#include "objects/LookButton.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"

class PlayButton : public LookButton {
 public:
  explicit PlayButton(const std::string& symbolName = "PlayButton");
  ~PlayButton() override;

  void doPlay();       // look 2
  void doStop();       // look 1
  void doMouseDown();  // look 2 (also on every press)

  void destroy() override;

 private:
  platform::Subscription downSub_;
};
