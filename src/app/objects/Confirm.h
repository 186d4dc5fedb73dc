#pragma once
// A yes/no question over the whole stage: the alert's overlay with OK and CANCEL below the
// message. Only the two buttons answer it: OK raises KVEvent::COMPLETE, CANCEL
// KVEvent::CANCEL, and either then closes the overlay. Clicks anywhere else do nothing.

#include <string>

#include "objects/Alert.h"
#include "platform/core/Subscription.h"
#include "ui/UIButton.h"
#include "platform/core/Ref.h"

class Confirm : public Alert {
 public:
  static constexpr double kButtonGap = 50;

  explicit Confirm(const std::string& message = "");
  ~Confirm() override;

  void doYesClick();
  void doNoClick();

  ui::UIButton* btnYes() const { return btnYes_.get(); }
  ui::UIButton* btnNo() const { return btnNo_.get(); }

  // Stops listening to the buttons and destroys them, then the alert's destroy.
  void destroy() override;

 private:
  platform::Ref<ui::UIButton> btnYes_;
  platform::Ref<ui::UIButton> btnNo_;
  platform::Subscription yesSub_, noSub_;

  void answer(const char* type);
};
