#pragma once
// The slider of a scroll bar: two end caps, a middle that stretches and a centred handle,
// all switched together between looks 1 normal, 2 pointer over, 3 pressed, 4 inactive. It
// takes the pointer as a whole. The window drags it (setting drag while it does) and the
// scroll bars size it to the visible share of the content.

#include <string>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"

namespace window {

class ScrollSlider : public KVClip {
 public:
  static constexpr int kNormal = 1, kOver = 2, kPressed = 3, kInactive = 4;
  static constexpr double kStartCap = 3, kEndCap = 5;

  ~ScrollSlider() override;

  // Length along the bar: the middle stretches, the end cap and the handle move.
  void setSize(double length);
  // The drawn extent along the bar.
  double size() const;
  bool drag = false;
  void setActive(bool on);
  bool active() const { return active_; }
  bool pressed() const { return pressed_; }
  int look() const;
  // Binds the stage-wide release and the pointer leaving the stage (pressed ends).
  void setMouseOut();
  void destroy() override;
  bool vertical() const { return vertical_; }

 protected:
  // The pieces are named start, middle, end along the bar, plus "handle".
  ScrollSlider(bool vertical, std::string startName, std::string endName);
  void adopt(platform::Symbol& part);

 private:
  bool vertical_;
  std::string startName_, endName_;
  platform::Ref<platform::Symbol> art_;
  bool active_ = true, pressed_ = false;
  platform::Subscription overSub_, outSub_, pressSub_, stageUp_, stageLeave_;
  void showLook(int n);
  void pointerOut();
};

}  // namespace window
