#pragma once
// A number the user steps up and down with two arrow buttons or the arrow keys, or types.
//
// The value always lies on the grid minimum + k × stepSize inside minimum..maximum (a maximum
// off the grid is not reached: the highest value is the last grid point below it). Values are
// worked out from the grid index, not by adding steps up, and tidied to the decimals of the
// minimum and the step, so 0.1 steps stay 0.1, 0.2, 0.3 after any number of presses.
//
// Pressing an arrow steps once; holding it repeats after a short pause. Each notch of the
// wheel over the stepper steps once, up away from the user. Typed text is taken on Enter or
// when the field loses the focus; a number out of range becomes the nearest limit, and text
// that is not a number puts the value back. CHANGE is raised when the user changed the
// value; setting it from code raises nothing.
//
// When a limit held back what the user asked for (typed, wheeled, keyed or arrowed), the
// frame shows an accent colour for a moment; an arrow that cannot go further is dimmed.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/PressRepeater.h"
#include "platform/core/Delay.h"
#include "platform/core/Ref.h"
#include "platform/display/Container.h"
#include "platform/display/MouseEvent.h"
#include "platform/display/Shape.h"
#include "platform/text/TextField.h"

namespace platform {

class NumericStepper : public Container {
 public:
  // The user changed the value (arrows, keys or typing). Does not bubble.
  static constexpr const char* CHANGE = Event::CHANGE;
  static constexpr double kDefaultWidth = 80;
  static constexpr double kDefaultHeight = 22;
  // How long the frame shows that a limit held the value back.
  static constexpr double kClampFlashMs = 1000;
  // The frame's colour meanwhile: an amber that reads on dark and light panels.
  static constexpr std::uint32_t kClampColor = 0xf59a16;
  // Wheel deltas come in lines; a notch of the wheel is three of them.
  static constexpr int kWheelLinesPerStep = 3;

  NumericStepper();
  ~NumericStepper() override;

  double value() const { return value_; }
  // Snapped to the grid and clamped; NaN is ignored. Raises nothing.
  void setValue(double v);
  double minimum() const { return minimum_; }
  void setMinimum(double v);  // the value is snapped again; a NaN is ignored
  double maximum() const { return maximum_; }
  void setMaximum(double v);
  double stepSize() const { return stepSize_; }
  // Must be positive and finite; anything else is ignored.
  void setStepSize(double v);
  // The value one step up or down from the current one, as the arrows would set it.
  double nextValue() const { return snap(value_ + stepSize_); }
  double previousValue() const { return snap(value_ - stepSize_); }

  void setSize(double w, double h);
  double stepperWidth() const { return width_; }
  double stepperHeight() const { return height_; }
  // Writing width or height resizes the stepper rather than scaling it.
  void setWidth(double w) override;
  void setHeight(double h) override;

  // The field that shows and takes the value (for fonts and focus).
  TextField& textField() const { return *field_; }
  // The value as it is shown: the fewest decimals that write it exactly.
  std::string valueText() const { return format(value_); }

  // Stops a held arrow before the usual end of life.
  void dispose() override;

 private:
  double value_ = 0, minimum_ = 0, maximum_ = 10, stepSize_ = 1;
  int decimals_ = 0;  // of the grid (minimum and step)
  double width_ = kDefaultWidth, height_ = kDefaultHeight;
  Ref<TextField> field_;
  Ref<Container> upArrow_, downArrow_;
  Ref<Shape> clampFrame_;  // over everything, shown while the clamp is signalled
  Delay clampEnd_;
  int wheelLines_ = 0;    // lines of the wheel not yet making a whole step
  int pressedArrow_ = 0;  // +1 up, -1 down
  std::vector<Subscription> subs_;
  Subscription releaseSub_;
  PressRepeater repeater_;

  double snap(double v) const;
  // Whether snapping v to the grid needs the limits (v or its grid point lies outside them).
  bool beyondLimits(double v) const;
  double lastGridIndex() const;
  double tidy(double v) const;
  std::string format(double v) const;
  void gridChanged();
  void showValue();

  double arrowWidth() const;
  void layout();
  void drawFrame();
  void drawArrow(Container& arrow, int dir);
  void drawClampFrame();
  void showClamp();

  // User actions.
  void userSetValue(double v);
  // What the user asked for, snapped, clamped and set; shows the clamp when it took place.
  void userRequest(double v);
  void onWheel(MouseEvent& e);
  void pressArrow(int dir);
  void releaseArrow();
  void commitText();
};

}  // namespace platform
