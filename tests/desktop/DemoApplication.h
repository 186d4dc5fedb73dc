#pragma once
// The test desktop's application: the menu bar (File, Show and a submenu) and the commands
// behind it, and the windows it opens with: three cascading ones, the first with content
// larger than itself (both scroll bars), the second with small content.

#include <string>

#include "platform/core/Ref.h"
#include "platform/display/DisplayObject.h"
#include "window/Application.h"
#include "window/Win.h"

class DemoApplication : public window::Application {
 public:
  static constexpr const char* kNewWindow = "newWindow";
  static constexpr const char* kCloseAll = "closeAll";
  static constexpr const char* kDialog = "dialog";
  static constexpr const char* kAlert = "alert";
  static constexpr const char* kWindowList = "windowList";
  static constexpr const char* kAbout = "about";

  DemoApplication();
  ~DemoApplication() override;

  void makeDropDownMenu() override;
  // Window 1, Window 2 and Window 3, the last on top and active.
  void openStartWindows();

  // A window from the stack titled "Window N", w × h, holding the content.
  platform::Ref<window::Win> openWindow(platform::Ref<platform::DisplayObject> content, double w,
                                        double h);
  void openDialog();
  void openAlert(const std::string& text);
  void openWindowList();
  // Closes every window of the stack (each through its own close, as its button would).
  void closeEveryWindow();

 private:
  void command(const char* name, void (DemoApplication::*operation)());
  void newSmallWindow();
  void about();
  void alert();
};
