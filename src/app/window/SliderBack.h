#pragma once
// One press zone of a scroll track (above or below the slider): looks 1 normal and
// 2 pressed. The scroll bars page the content while it is held.

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"

namespace window {

class SliderBack : public KVClip {
 public:
  static constexpr int kNormal = 1, kPressed = 2;

  // A zone that takes the place of a drawn part (the part becomes its face).
  static platform::Ref<SliderBack> replacing(platform::Symbol& part);
  SliderBack();
  ~SliderBack() override;

  bool pressed() const { return pressed_; }
  int look() const;
  void showLook(int n);
  // Binds the stage-wide release, which clears pressed.
  void doSetMouseUp();
  void destroy() override;

 private:
  platform::Ref<platform::Symbol> art_;
  bool pressed_ = false;
  platform::Subscription pressSub_, overSub_, outSub_, stageUp_;
};

}  // namespace window
