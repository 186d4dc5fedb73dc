#pragma once
// A check box with an optional label to its right. The box and its label take the pointer
// as one, so a click anywhere on them toggles it once. The box shows look 1 unchecked and
// 2 checked; its `inside` follows the pointer (1 normal, 2 over, 3 pressed). Toggling
// raises nothing: owners read checked().

#include <string>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"
#include "platform/text/TextField.h"

namespace window {

class WinCheckbox : public KVClip {
 public:
  static constexpr const char* kClassName = "window.WinCheckbox";
  static constexpr double kLabelX = 30;
  static constexpr double kLabelY = -2;
  static constexpr double kLabelSize = 11;

  WinCheckbox();
  ~WinCheckbox() override;

  bool checked() const { return checked_; }
  void check();
  void uncheck();
  // Toggles (what a click does).
  void doClick();
  // Adds a label sized from the left beside the box.
  void setText(const std::string& label);
  std::string text() const;

  // The box's look (1 unchecked, 2 checked) and the inside's (0 when the art is missing).
  int boxLook() const;
  int insideLook() const;
  bool pressed() const { return pressed_; }
  platform::Symbol* inside() const { return inside_; }
  platform::TextField* label() const { return label_.get(); }

  void destroy() override;
  static void registerClass();

 private:
  void attach();
  void detach();
  void showInside(int n);
  void doMouseUp(double stageX, double stageY);
  void updateHitArea();

  platform::Ref<platform::Symbol> art_;
  platform::Symbol* inside_ = nullptr;
  platform::Ref<platform::TextField> label_;
  bool checked_ = false;
  bool pressed_ = false;
  platform::Subscription addedSub_, removedSub_, clickSub_;
  platform::Subscription overSub_, outSub_, downSub_, upSub_;
};

}  // namespace window
