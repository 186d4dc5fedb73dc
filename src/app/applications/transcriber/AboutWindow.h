#pragma once
// The about window's content: the figure (scaled to 0.8, at x = 120) above the about text
// (at (15, 130)). open() puts one in a new window of the application's stack, sized to the
// text and not resizable.

#include "applications/transcriber/AboutText.h"
#include "applications/transcriber/Kelvor.h"
#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "window/WinContent.h"

namespace window {
class Application;
class Win;
}  // namespace window

namespace transcriber {

class AboutWindow : public KVClip, public window::WinContent {
 public:
  static constexpr double kFigureX = 120;
  static constexpr double kFigureScale = 0.8;
  static constexpr double kTextX = 15;
  static constexpr double kTextY = 130;
  static constexpr double kExtraWidth = 35;
  static constexpr double kHeight = 250;
  static constexpr double kLift = 50;

  // A new about window in the application's stack. With centre (the first about window of
  // the Transcriber's life) it is centred on the visible desktop and lifted by kLift; the
  // title bar is never put above the desktop's top edge, where it could not be grabbed.
  // Otherwise it keeps the place the stack gives it.
  static platform::Ref<window::Win> open(window::Application& app, bool centre);

  AboutWindow();
  ~AboutWindow() override;

  objects::Kelvor* figure() const { return figure_.get(); }
  AboutText* text() const { return text_.get(); }

  // WinContent: the window ends the figure's animation with itself.
  bool hasDestroy() const override { return true; }
  void destroyContent() override { destroy(); }

  void destroy() override;

 private:
  platform::Ref<objects::Kelvor> figure_;
  platform::Ref<AboutText> text_;
};

}  // namespace transcriber
