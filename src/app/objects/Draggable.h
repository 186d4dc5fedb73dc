#pragma once
// A clip that follows the pointer while it is held: a press keeps the point of the clip
// under the pointer there, move by move, along the axes enabled, until the release
// anywhere. It raises "startDrag", "doDrag" on every move of the drag and "endDrag". Its
// x and y read back the values last assigned. Its children do not take the pointer.

#include <string>

#include "objects/KVClip.h"
#include "platform/core/Subscription.h"
#include "platform/display/Geometry.h"
#include "platform/symbols/Symbol.h"
#include "platform/core/Ref.h"

class Draggable : public KVClip {
 public:
  static constexpr const char* START_DRAG = "startDrag";
  static constexpr const char* DO_DRAG = "doDrag";
  static constexpr const char* END_DRAG = "endDrag";

  // symbolName: the art to show ("" for none).
  explicit Draggable(const std::string& symbolName = "Draggable");
  ~Draggable() override;

  bool dragX = true;
  bool dragY = true;
  // Moves go to collisionMove instead of being made.
  bool useCollisionDetection = false;

  bool dragging() const { return moveSub_.active(); }

  // Ends a drag, stops listening, then the base destroy.
  void destroy() override;

 protected:
  // Where a move goes with useCollisionDetection: a subclass checks the way and moves.
  // This one leaves the clip where it is.
  virtual void collisionMove(double x, double y) {
    (void)x;
    (void)y;
  }

 private:
  platform::Ref<platform::Symbol> art_;
  platform::Point grip_;  // the pointer's offset inside the clip at the press
  platform::Subscription pressSub_, moveSub_, releaseSub_;

  void doMouseDown();
  void doDrag();
  void doMouseUp();
};
