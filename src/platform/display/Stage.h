#pragma once
// The root of the display tree: its size and size-change event, pointer and keyboard
// routing, focus, the pointer's visibility, full screen and orientation. Overlays go on top
// simply by being added last. One stage exists at a time (Stage::current()).

#include <functional>
#include <string>

#include "platform/display/Container.h"
#include "platform/display/InputEvents.h"
#include "platform/core/WeakRef.h"

namespace platform {

class Stage : public Container {
 public:
  static constexpr const char* ORIENTATION_CHANGE = "orientationChange";

  Stage(int width, int height);
  ~Stage() override;

  // The live stage, or null.
  static Stage* current();

  int stageWidth() const { return width_; }
  int stageHeight() const { return height_; }
  // Backend: the window or off-screen surface changed size; raises Event::RESIZE.
  void setSize(int width, int height);
  // The end of the stage, by its backend: raises Event::EXITING (the app ends itself while
  // every service is still there), then takes every child away and disposes of the stage.
  void close();

  // Stage settings the app configures (the runtime always works top-left, unscaled).
  std::string align = "TL";
  std::string scaleMode = "noScale";
  std::string quality = "best";
  double frameRate() const;

  // Keyboard focus (an input text field), or null for the stage itself.
  DisplayObject* focus() const { return focus_.get(); }
  void setFocus(DisplayObject* o);

  // Pointer position in stage coordinates.
  double stageMouseX() const { return mouseX_; }
  double stageMouseY() const { return mouseY_; }
  bool mouseButtonDown() const { return buttonDown_; }
  // The object under the pointer that would receive a press (null: the stage).
  DisplayObject* hitTarget(double x, double y) const;

  // Input from the backend, in stage pixels. Modifier state travels with the events.
  void pointerDown(double x, double y);
  void pointerUp(double x, double y);
  void pointerMove(double x, double y);
  void pointerLeave();
  void wheel(double x, double y, int delta);
  void keyDown(unsigned keyCode, unsigned charCode = 0, bool repeat = false);
  void keyUp(unsigned keyCode, unsigned charCode = 0);
  void textInput(const std::string& utf8);
  void setModifiers(bool shift, bool ctrl, bool alt);
  // The window was deactivated (focus lost) or activated again.
  void deactivate();
  void activate();

  // Pointer visibility, full screen and orientation: the backend installs the hooks.
  void showPointer(bool show);
  bool pointerShown() const { return pointerShown_; }
  bool fullScreen() const { return fullScreen_; }
  void requestFullScreen(bool on);
  void setFullScreenInternal(bool on) { fullScreen_ = on; }
  std::string orientation = "default";
  void requestOrientation(const std::string& o);
  // The pointer shape over the current target: "arrow", "hand" (buttonMode), "ibeam".
  std::string cursorShape() const;

  std::function<void(bool)> onShowPointer;
  std::function<void(bool)> onFullScreen;
  std::function<void(const std::string&)> onOrientation;
  // Called with true while a button is held, so the backend captures the pointer and a
  // release outside the window still arrives.
  std::function<void(bool)> onCapturePointer;
  std::function<void(bool)> onTextInputWanted;  // an input field took or lost focus

 private:
  int width_, height_;
  WeakRef<DisplayObject> focus_;
  WeakRef<DisplayObject> pressTarget_;
  WeakRef<DisplayObject> overTarget_;
  double mouseX_ = 0, mouseY_ = 0;
  bool buttonDown_ = false;
  bool shift_ = false, ctrl_ = false, alt_ = false;
  bool pointerShown_ = true;
  bool fullScreen_ = false;
  // The pressed object that receives moves and the release while the button is held
  // (null when none is held or it has left the stage).
  DisplayObject* captureTarget() const;
  void dispatchMouse(DisplayObject* target, const char* type, bool bubbles, int delta = 0);
  void dispatchKey(const char* type, unsigned keyCode, unsigned charCode, bool repeat);
  void updateOver(DisplayObject* target);
};

}  // namespace platform
