#pragma once
// The base of a toolkit application: a window stack, a menu bar and a toolbar, and the
// commands both run by name. A subclass describes its menus and toolbar as plain lists in
// makeDropDownMenu() and makeToolbar() and registers each command's operation under the
// name the lists use; choosing the item or button runs it.
//
// On its own the application shows the menu bar across its top, the toolbar under it and
// the window stack below both. Shown in a window of another application
// (newApplicationWindow), its menu bar and toolbar go into that window's slots instead,
// and closing that window stops the application's own windows.

#include <functional>
#include <map>
#include <string>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/WeakRef.h"
#include "window/ApplicationWindows.h"
#include "window/MenuData.h"
#include "window/ToolbarData.h"
#include "window/WinContent.h"

namespace window {

class DropDownMenu;
class MainToolbar;
class Win;
class WindowManager;

class Application : public KVClip, public ApplicationWindows, public WinContent {
 public:
  // Logged for a command the application lacks.
  static constexpr const char* kUndefinedCommand = "that function is not defined";

  Application();
  ~Application() override;

  // Hooks for subclasses, which write their menus and toolbar here; empty in the base.
  virtual void makeDropDownMenu() {}
  virtual void makeToolbar() {}

  // Rebuilds the menu bar; the first write also puts it in place (across the top, or in
  // the window the application is shown in). Later writes only rebuild.
  void setDropDownMenu(const MenuData& menus);
  // Rebuilds the toolbar and puts it in place, under the menu bar.
  void setToolbar(const ToolbarData& rows);
  // Accepted and without effect.
  void setDropDownScale(double) {}

  // Run the command of that name. Unknown names do nothing but a line in the log.
  void doDropDownMenuLink(const std::string& name);
  void doToolbarLink(const std::string& name);
  bool hasCommand(const std::string& name) const { return commands_.count(name) != 0; }

  // A new window from this application's stack.
  platform::Ref<Win> newWindow();
  // Shows the other application in a new window of this one's stack, its menu bar and
  // toolbar in the window's slots.
  platform::Ref<Win> newApplicationWindow(platform::Ref<Application> app);

  // ApplicationWindows.
  WindowManager* windowManager() override { return windowManager_.get(); }
  DropDownMenu* dropDownMenu() const { return menu_.get(); }
  MainToolbar* toolbar() const { return toolbar_.get(); }
  bool menuAttached() const { return menuAttached_; }
  // The window this application is shown in (null: none).
  Win* theWindow() const { return theWindow_.get(); }

  // WinContent: the window it is shown in ends it along with itself.
  bool hasDestroy() const override { return true; }
  void destroyContent() override { destroy(); }

  // Destroys the window stack and its windows. On its own it also shuts the cursor manager
  // down with the stack; shown in a window of another application it leaves the cursor
  // manager to that one.
  void destroy() override;

 protected:
  // Registers the operation a command name runs (a later one replaces an earlier).
  void addCommand(const std::string& name, std::function<void()> operation);

 private:
  bool run(const std::string& name);
  void layoutFrame();

  platform::Ref<WindowManager> windowManager_;
  platform::Ref<DropDownMenu> menu_;
  platform::Ref<MainToolbar> toolbar_;
  bool menuAttached_ = false;
  bool toolbarAttached_ = false;
  bool shownInWindow_ = false;
  platform::WeakRef<Win> theWindow_;
  std::map<std::string, std::function<void()>> commands_;
};

}  // namespace window
