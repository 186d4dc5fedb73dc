#pragma once
// The privacy notice: a scrolling alert with the notice's text and one OK button, shown
// on top of everything as it is made. Only OK answers it: it stores privacyPolicyShown =
// "1", raises KVEvent::COMPLETE and closes the notice. Clicks anywhere else do nothing.

#include <string>

#include "objects/Alert.h"
#include "platform/core/Subscription.h"
#include "ui/UIButton.h"
#include "platform/core/Ref.h"

namespace kvApp {

class PrivacyPolicyAlert : public Alert {
 public:
  // The notice's markup, five paragraphs.
  static const std::string& policyText();

  PrivacyPolicyAlert();
  ~PrivacyPolicyAlert() override;

  // A click outside OK leaves the notice open.
  void doClick() override {}
  void doOkClick();

  ui::UIButton* btn() const { return btn_.get(); }

  // Stops listening to OK and destroys it, then the alert's destroy.
  void destroy() override;

 private:
  platform::Ref<ui::UIButton> btn_;
  platform::Subscription okSub_;
};

}  // namespace kvApp
