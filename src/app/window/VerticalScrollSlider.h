#pragma once
// The slider of the vertical scroll bar (pieces top, middle, bottom, handle).

#include "platform/core/Ref.h"
#include "platform/symbols/Symbol.h"
#include "window/ScrollSlider.h"

namespace window {

class VerticalScrollSlider : public ScrollSlider {
 public:
  VerticalScrollSlider() : ScrollSlider(true, "top", "bottom") {}
  // A slider that takes the place of a drawn part (the part becomes its face).
  static platform::Ref<VerticalScrollSlider> replacing(platform::Symbol& part);
};

}  // namespace window
