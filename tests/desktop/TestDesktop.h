#pragma once
// The whole test desktop on a stage, bottom to top: a backdrop that follows the stage's
// size, the application (menu bar and window stack), the modal layer for dialogs and
// alerts, and the cursor manager's resize arrows over everything.

#include "DemoApplication.h"
#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/display/Stage.h"
#include "window/DialogBoxManager.h"

class TestDesktop : public KVClip {
 public:
  static constexpr const char* kBackdropColour = "5b6b7c";

  // Puts itself on the stage, opens the menu bar and the three start windows and reports
  // where they are.
  explicit TestDesktop(platform::Stage& stage);
  ~TestDesktop() override;

  DemoApplication* application() const { return app_.get(); }
  window::DialogBoxManager* layer() const { return layer_.get(); }

  // Opens a menu by its title as a press would (the items are reported).
  void openMenu(const std::string& title);

  void destroy() override;

 private:
  void fitBackdrop();

  platform::Stage& stage_;
  platform::Ref<KVClip> backdrop_;
  platform::Ref<DemoApplication> app_;
  platform::Ref<window::DialogBoxManager> layer_;
  platform::Subscription resizeSub_;
};
