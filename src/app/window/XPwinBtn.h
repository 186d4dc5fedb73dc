#pragma once
// A skinned button of the window toolkit: the title bar's close button and the four scroll
// arrows. Its face is a drawn part with four looks (1 normal, 2 pointer over, 3 pressed,
// 4 inactive). It only shows its state; whoever uses it listens for the click itself.

#include <string>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"

namespace window {

class XPwinBtn : public KVClip {
 public:
  static constexpr int kNormal = 1, kOver = 2, kPressed = 3, kInactive = 4;

  // A button with the art as its face (null: a button without a face).
  explicit XPwinBtn(platform::Ref<platform::Symbol> art);
  // A button that takes the place of a drawn part (the part becomes its face).
  static platform::Ref<XPwinBtn> replacing(platform::Symbol& part);
  ~XPwinBtn() override;

  // Inactive: hovering and pressing no longer change the look (a click still reaches
  // whoever listens for it).
  void setActive(bool on);
  bool active() const { return active_; }
  bool pressed() const { return pressed_; }
  bool pointerOver() const { return over_; }
  int look() const;
  // Binds the stage-wide release and the pointer leaving the stage, which clear pressed.
  void setMouseOut();
  void destroy() override;

 private:
  platform::Ref<platform::Symbol> art_;
  bool active_ = true, pressed_ = false, over_ = false;
  platform::Subscription overSub_, outSub_, pressSub_;
  platform::Subscription stageUp_, stageLeave_;
  void bindPointer();
  void showLook(int n);
  void pointerOut();
};

}  // namespace window
