#pragma once
// What changed on the screen since the last frame, kept per runtime: the areas drawn
// before by objects that changed since (they must be drawn again, now showing whatever
// is there), and those objects, whose new areas are measured when the frame is drawn.
// A change nobody can place (a resize, pixels of shared bitmap data) asks for everything.

#include <vector>

#include "platform/core/WeakRef.h"
#include "platform/display/Rect.h"

namespace platform {

class DisplayObject;

class RenderState {
 public:
  // Past this many changed areas in one frame, drawing everything is cheaper.
  static constexpr std::size_t kMaxAreas = 4096;

  // The current runtime's, or null without a runtime (nothing is drawn then).
  static RenderState* current();

  bool needed = true;  // something changed since the last frame
  bool all = true;     // the whole surface must be drawn
  std::vector<Rect> oldAreas;
  std::vector<WeakRef<DisplayObject>> changed;
  // Objects that serve (or served) as masks.
  std::vector<WeakRef<DisplayObject>> masks;

  void addOldArea(const Rect& r);
  void everything();
  // After a frame: nothing is owed any more.
  void drawn();

 private:
  void forget();
};

}  // namespace platform
