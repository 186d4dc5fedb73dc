/*
 * Creates a slider and lets it adopt an existing symbol before handing it over.
 */
#include "window/HorizontalScrollSlider.h"

using namespace platform;

namespace window {

Ref<HorizontalScrollSlider> HorizontalScrollSlider::replacing(Symbol& part) {
  auto slider = make<HorizontalScrollSlider>();
  slider->adopt(part);
  return slider;
}

}  // namespace window
