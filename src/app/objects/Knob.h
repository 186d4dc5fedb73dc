#pragma once
// A knob drawn as art (symbol "objects.Knob", turning about its centre) with a level from
// 0 to 1, shown as a turn from −150 to +150 degrees. Dragging up turns it up: 100 pixels
// run the whole range. Every assignment of the level raises "panChange".

#include <string>

#include "objects/KVClip.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"
#include "platform/core/Ref.h"

namespace objects {

class Knob : public KVClip {
 public:
  static constexpr const char* PAN_CHANGE = "panChange";
  static constexpr double kPixelsPerLevel = 100;

  explicit Knob(const std::string& symbolName = "objects.Knob");
  ~Knob() override;

  double level() const { return level_; }
  // Clamped to 0 … 1; turns the knob and raises "panChange".
  void setLevel(double value);

  bool dragging() const { return moveSub_.active(); }

  // Ends a drag, stops listening, then the base destroy.
  void destroy() override;

 private:
  platform::Ref<platform::Symbol> art_;
  double level_ = 0.5;
  double startY_ = 0, startLevel_ = 0;
  platform::Subscription pressSub_, moveSub_, releaseSub_;

  void doMouseDown();
  void doDrag();
  void doMouseUp();
  double pointerY() const;
};

}  // namespace objects
