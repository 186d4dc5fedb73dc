#pragma once
// A decoration that follows the pointer: three ellipses (symbol "PolesAnimation", parts
// "pole1" … "pole3", each centred on the clip's origin) turn towards the pointer and
// swell and shrink a third of a cycle apart. The farther the pointer, the longer they
// grow, up to the clip's height when it first showed.

#include <array>
#include <string>

#include "objects/KVClip.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"
#include "platform/core/Ref.h"

class PolesAnimation : public KVClip {
 public:
  static constexpr double kPhaseStep = 9;  // degrees per frame

  explicit PolesAnimation(const std::string& symbolName = "PolesAnimation");
  ~PolesAnimation() override;

  double phase() const { return phase_; }
  platform::DisplayObject* pole(int i) const { return poles_[i]; }

  // Stops the animation, then the base destroy.
  void destroy() override;

 private:
  platform::Ref<platform::Symbol> art_;
  std::array<platform::DisplayObject*, 3> poles_{};  // parts of art_
  double phase_ = 0;
  double maxLength_ = -1;  // the clip's height when it first showed
  platform::Subscription frameSub_, addedSub_;

  void doFrame();
};
