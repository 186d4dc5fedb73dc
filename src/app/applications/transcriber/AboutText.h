#pragma once
// The about window's text (art "transcriberAboutText"), whose link part mcBrivvle opens the
// Brivvle web site in the system browser.

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"

namespace transcriber {

class AboutText : public KVClip {
 public:
  static constexpr const char* kSymbol = "transcriberAboutText";
  static constexpr const char* kLinkPart = "mcBrivvle";

  AboutText();
  ~AboutText() override;

  // The link part (null when the art lacks it).
  platform::DisplayObject* mcBrivvle() const { return link_; }
  void doBrivvleClick();

  void destroy() override;

 private:
  platform::Ref<platform::Symbol> art_;
  platform::DisplayObject* link_ = nullptr;
  platform::Subscription linkSub_;
};

}  // namespace transcriber
