/*
 * Keeps the record of what the next frame must redraw, falling back to the whole surface when
 * single areas become too many.
 */
#include "platform/display/RenderState.h"

#include "platform/core/Runtime.h"
#include "platform/display/DisplayObject.h"

namespace platform {

RenderState* RenderState::current() {
  Runtime* r = Runtime::currentOrNull();
  return r ? &r->get<RenderState>() : nullptr;
}

void RenderState::addOldArea(const Rect& r) {
  if (all || r.isEmpty()) return;
  if (oldAreas.size() >= kMaxAreas) {
    everything();
    return;
  }
  oldAreas.push_back(r);
}

void RenderState::everything() {
  // With all set the lists are redundant, and addOldArea() adds nothing more until drawn() clears
  // the flag.
  forget();
  needed = true;
  all = true;
}

void RenderState::drawn() {
  forget();
  needed = false;
  all = false;
}

void RenderState::forget() {
  oldAreas.clear();
  for (auto& w : changed)
    if (DisplayObject* o = w.get()) o->clearChangedInternal();
  changed.clear();
}

}  // namespace platform
