#include "applications/kvApp/PrivacyPolicyAlert.h"

#include "StoredKeys.h"
#include "Utils.h"
#include "assets/KVEvent.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace kvApp {

const std::string& PrivacyPolicyAlert::policyText() {
  static const std::string text =
      "Privacy Policy"
      "<br><br>"
      "The Kelvor App allows you to use the microphone to make recordings.  The recordings "
      "that are made are stored in your cache directory and are not transmitted outside the "
      "app."
      "<br><br>"
      "The only information transmitted outside the app are urls (internal and user entered) "
      "to get xml and related mp3 files."
      "<br><br>"
      "All music in the Transcriber's demo songs and in Kelvor's own Mixer/Recorder songs is "
      "copyright of its composers, who keep all rights to it.  The Kelvor App itself is "
      "copyright of the Kelvor developers and is free software under the GNU General Public "
      "License, version 2 or later."
      "<br><br>"
      "By clicking OK, you are stating that you have been notified about this privacy policy "
      "and agree not to use this app to violate copyright law.  You may view the privacy "
      "policy again by going to Settings in this app.";
  return text;
}

PrivacyPolicyAlert::PrivacyPolicyAlert() : Alert(policyText(), true, false) {
  setName("PrivacyPolicyAlert");
  // The notice reads the same whenever it is opened: it keeps the full font scale of the
  // start-up, also when the settings screen opens it later, when new overlays get half
  // sizes (half of the alert's 20 is 10 px at 800 high, too small for a text to agree
  // to). OK's label has the text's size; the button converts the design size itself.
  const double laterScale = Utils::FontSizeScaleMultiplier;
  Utils::FontSizeScaleMultiplier = 1;
  const int size = Utils::fontSizeConversion(fontSize);
  btn_ = make<ui::UIButton>("OK", fontSize);
  Utils::FontSizeScaleMultiplier = laterScale;
  if (scrollArea()) scrollArea()->setFontSize(size);
  okSub_ = btn_->on(KVEvent::CLICK, [this](Event&) { doOkClick(); });
  buttonHolder()->addChild(btn_);
  resize();
}

PrivacyPolicyAlert::~PrivacyPolicyAlert() = default;

void PrivacyPolicyAlert::doOkClick() {
  if (closed()) return;
  Ref<PrivacyPolicyAlert> self(this);
  Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
  dispatchEvent(KVEvent(KVEvent::COMPLETE));
  destroy();
}

void PrivacyPolicyAlert::destroy() {
  if (closed()) return;
  Ref<PrivacyPolicyAlert> self(this);
  okSub_.reset();
  if (btn_) btn_->destroy();
  Alert::destroy();
}

}  // namespace kvApp
