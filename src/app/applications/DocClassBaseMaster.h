#pragma once
// The base of the app's root on the stage (the hub): the stage's child named "root". The
// one root is instance. After laying itself out on every stage size change it raises
// KVEvent::RESIZE, which bubbles to the stage, where overlays and controls listen for it.

#include <string>
#include <vector>

#include "platform/core/Subscription.h"
#include "platform/display/Container.h"

namespace platform {
class Event;
class Stage;
}  // namespace platform

class DocClassBaseMaster : public platform::Container {
 public:
  // The root; null until one is constructed and again after its destroy().
  static inline DocClassBaseMaster* instance = nullptr;
  // The root's stage (so that it is reached also by an object that has left the display
  // tree); without a root the live stage. Controls use Stage::current() or their stage().
  static platform::Stage* appStage();

  // Becomes instance, adds itself to the stage, sets the stage up (top-left, no scaling
  // by the platform, best quality) and follows the stage's size changes with resize().
  explicit DocClassBaseMaster(platform::Stage& stage);
  ~DocClassBaseMaster() override;

  platform::Stage& stage() const { return *stage_; }

  // Raises KVEvent::RESIZE on the root (it bubbles to the stage). Subclasses lay themselves
  // out first, then call it.
  virtual void resize(platform::Event* e = nullptr);

  // Replaces the title in the app's top bar, where the root has one; a tool names its song
  // or document there without knowing the hub.
  virtual void showBarText(const std::string& text) { (void)text; }

  // Stops following the stage, stops being instance and leaves the stage. Subclasses
  // destroy what they made first, then call it.
  virtual void destroy();

 private:
  platform::Stage* stage_;
  std::vector<platform::Subscription> baseSubs_;
};
