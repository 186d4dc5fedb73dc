#pragma once
// A three-look art button (symbol "PlayButton") that shows whether something plays:
// look 1 stopped, look 2 playing. A press shows look 2 at once; the owner listens to the
// button's own pointer events and calls doPlay / doStop as playing starts and ends.

#include <string>

#include "objects/KVClip.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"

class PlayButton : public KVClip {
 public:
  explicit PlayButton(const std::string& symbolName = "PlayButton");
  ~PlayButton() override;

  void doPlay();       // look 2
  void doStop();       // look 1
  void doMouseDown();  // look 2 (also on every press)
  int look() const;    // 0 when the art is missing

  void destroy() override;

 private:
  platform::Ref<platform::Symbol> art_;
  platform::Subscription downSub_;
  void showLook(int n);
};
