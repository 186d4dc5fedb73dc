#pragma once
// A stand-in screen until the hub exists: a few shapes, an input field, a key read-out and
// a button that changes colour and text on every click. It shows that drawing, pointer,
// wheel, keyboard, text input, tweens and resizing work, in a window and headless alike.
// Laid out in stage pixels from the top-left; the end-to-end test (tests/e2e/window.sh)
// knows where the button, the square and the input field are.

#include <cstdint>
#include <vector>

#include "platform/core/Subscription.h"
#include "platform/display/Container.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/Tween.h"
#include "platform/text/TextField.h"

class DemoScene : public platform::Container {
 public:
  static constexpr double kButtonX = 60, kButtonY = 560, kButtonW = 260, kButtonH = 90;
  static constexpr double kTurnerX = 720, kTurnerY = 250;  // centre of the square
  static constexpr std::uint32_t kButtonColor = 0x2e6fd8;
  static constexpr std::uint32_t kButtonClickedColor = 0x22a45d;
  static constexpr std::uint32_t kBackgroundColor = 0xeef1f5;

  // Adds itself to the stage.
  explicit DemoScene(platform::Stage& stage);
  ~DemoScene() override;

  // Removes the listeners (also those on the stage), drops the children and detaches.
  void destroy();

  int clicks() const { return clicks_; }
  unsigned lastKeyCode() const { return lastKeyCode_; }
  platform::Container* button() const { return button_.get(); }
  platform::TextField* input() const { return input_.get(); }
  platform::DisplayObject* turner() const { return turner_.get(); }

 private:
  platform::Stage* stage_;
  platform::Ref<platform::Shape> background_;
  platform::Ref<platform::Shape> circle_;
  platform::Ref<platform::Container> turner_;  // the square the wheel turns
  platform::Ref<platform::TextField> input_;
  platform::Ref<platform::TextField> keyLabel_;
  platform::Ref<platform::Container> button_;
  platform::Ref<platform::Shape> buttonFace_;
  platform::Ref<platform::TextField> buttonLabel_;
  platform::Ref<platform::Tween> tween_;
  std::vector<platform::Subscription> subs_;
  int clicks_ = 0;
  unsigned lastKeyCode_ = 0;

  platform::Ref<platform::TextField> addLabel(const std::string& text, double x, double y,
                                              double size, bool bold = false);
  void resize();
  void drawButton();
  void doButtonClick();
};
