#pragma once
// A fader drawn as art (symbol "VerticalSlider" with the parts "lever" and "line"; the
// line's y is its bottom). Its percentage runs from 0 with the lever at the line's bottom
// to 1 at its top. A press on the lever starts dragging (a second press stops it) and any
// release stops it; every change raises "volumeChange" and then "levelChange".

#include <string>

#include "objects/KVClip.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"
#include "platform/core/Ref.h"

class VerticalSlider : public KVClip {
 public:
  static constexpr const char* VOLUME_CHANGE = "volumeChange";
  static constexpr const char* LEVEL_CHANGE = "levelChange";

  explicit VerticalSlider(const std::string& symbolName = "VerticalSlider");
  ~VerticalSlider() override;

  double percentage() const { return percentage_; }
  // Clamped to 0 … 1; moves the lever.
  void setPercentage(double p);
  double volume() const { return percentage_; }
  void setVolume(double v) { setPercentage(v); }

  platform::DisplayObject* lever() const { return lever_; }
  platform::DisplayObject* line() const { return line_; }
  bool dragging() const { return moveSub_.active(); }

  // Ends a drag, stops listening, then the base destroy.
  void destroy() override;

 private:
  platform::Ref<platform::Symbol> art_;
  platform::DisplayObject* lever_ = nullptr;  // parts of art_
  platform::DisplayObject* line_ = nullptr;
  double percentage_ = 0;
  platform::Subscription pressSub_, moveSub_, releaseSub_;

  void store(double p);
  void doLeverDown();
  void doDrag();
  void stopDrag();
};
