#pragma once
// A number the user steps up and down with two arrow buttons or the arrow keys, or types.
//
// The value always lies on the grid minimum + k × stepSize inside minimum..maximum (a maximum
// off the grid is not reached: the highest value is the last grid point below it). Values are
// worked out from the grid index, not by adding steps up, and tidied to the decimals of the
// minimum and the step, so 0.1 steps stay 0.1, 0.2, 0.3 after any number of presses.
//
// Pressing an arrow steps once; holding it repeats after a short pause. Typed text is taken
// on Enter or when the field loses the focus; text that is not a number puts the value back.
// CHANGE is raised when the user changed the value; setting it from code raises nothing.

#include <string>
#include <vector>

#include "platform/controls/PressRepeater.h"
#include "platform/display/Container.h"
#include "platform/text/TextField.h"
#include "platform/core/Ref.h"

namespace platform {

class NumericStepper : public Container {
 public:
  // The user changed the value (arrows, keys or typing). Does not bubble.
  static constexpr const char* CHANGE = Event::CHANGE;
  static constexpr double kDefaultWidth = 80;
  static constexpr double kDefaultHeight = 22;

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
  int pressedArrow_ = 0;  // +1 up, -1 down
  std::vector<Subscription> subs_;
  Subscription releaseSub_;
  PressRepeater repeater_;

  double snap(double v) const;
  double tidy(double v) const;
  std::string format(double v) const;
  void gridChanged();
  void showValue();

  double arrowWidth() const;
  void layout();
  void drawFrame();
  void drawArrow(Container& arrow, int dir);

  // User actions.
  void userSetValue(double v);
  void pressArrow(int dir);
  void releaseArrow();
  void commitText();
};

}  // namespace platform
