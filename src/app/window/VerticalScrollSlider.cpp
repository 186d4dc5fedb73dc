/*
 * Builds a vertical slider and lets it adopt the drawn part's art.
 */
#include "window/VerticalScrollSlider.h"

using namespace platform;

namespace window {

Ref<VerticalScrollSlider> VerticalScrollSlider::replacing(Symbol& part) {
  auto slider = make<VerticalScrollSlider>();
  slider->adopt(part);
  return slider;
}

}  // namespace window
