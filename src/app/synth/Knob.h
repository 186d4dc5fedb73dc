#pragma once
// A rotary control with a level from 0 to 1, turned by dragging up and down: 100 units of
// vertical pointer travel cover the whole range. The art is a symbol whose part `inside`
// is what turns, from −150 degrees at level 0 to +150 at level 1.
//
// The level is always worked out from where the drag began, so after overshooting a limit
// it stays there until the pointer comes back past the point where the limit was reached.

#include <string>

#include "objects/KVClip.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"
#include "platform/core/Ref.h"

namespace synth {

class Knob : public KVClip {
 public:
  static constexpr const char* kDefaultArt = "ComputerRoomKnob";
  static constexpr double startingDegrees = -150;
  static constexpr double range = -1 * 2 * startingDegrees;
  // Level change per unit of vertical pointer movement.
  static constexpr double sensitivity = 0.01;

  // Raised when a drag has ended with another level than it began with.
  static constexpr const char* CHANGE = "kv_change";

  explicit Knob(const std::string& artName = kDefaultArt);
  ~Knob() override;

  double level() const { return level_; }
  // Clamped to 0..1 (NaN is ignored); turns `inside` to match.
  void setLevel(double v);

  // The turning part of the art (null when the art has none).
  platform::DisplayObject* inside() const { return inside_; }
  bool isDragging() const { return moveSub_.active(); }
  // The art's own box (its file's viewBox) in the knob's units; empty without art.
  platform::Rect artBox() const;

  void destroy() override;

 private:
  platform::Ref<platform::Symbol> art_;
  platform::DisplayObject* inside_ = nullptr;  // part of art_
  double level_ = 0;
  double yO_ = 0;
  double startingLevel_ = 0;
  platform::Subscription pressSub_, moveSub_, releaseSub_, removedSub_;

  void doMouseDown();
  void doMouseUp();
  void doDrag();
};

}  // namespace synth
