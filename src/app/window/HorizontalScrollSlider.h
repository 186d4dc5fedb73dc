#pragma once
// The slider of the horizontal scroll bar (pieces left, middle, right, handle).

#include "platform/core/Ref.h"
#include "platform/symbols/Symbol.h"
#include "window/ScrollSlider.h"

namespace window {

class HorizontalScrollSlider : public ScrollSlider {
 public:
  HorizontalScrollSlider() : ScrollSlider(false, "left", "right") {}
  // A slider that takes the place of a drawn part (the part becomes its face).
  static platform::Ref<HorizontalScrollSlider> replacing(platform::Symbol& part);
};

}  // namespace window
