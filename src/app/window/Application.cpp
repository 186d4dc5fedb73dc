/*
 * Runs commands by name for the menu bar and toolbar, and arranges both bars around the window
 * stack. The constructor makes all three but displays only the stack; a bar joins the display, or
 * the slot of a host window, when its contents are first set. newApplicationWindow() therefore
 * links the other application to its window before calling the two hooks, since the setters read
 * that link to choose the place. destroy() takes the bars out of the host's slots first, then ends
 * the stack, and drops the commands last.
 */
#include "window/Application.h"

#include <utility>

#include "platform/core/Log.h"
#include "window/DropDownMenu.h"
#include "window/MainToolbar.h"
#include "window/Win.h"
#include "window/WindowManager.h"

using namespace platform;

namespace window {
namespace {

// What follows the menu bar starts this far above the bar's lower edge.
constexpr double kOverlap = 2;

}  // namespace

Application::Application() {
  windowManager_ = make<WindowManager>();
  addChild(windowManager_);
  menu_ = make<DropDownMenu>(this);
  toolbar_ = make<MainToolbar>(this);
}

Application::~Application() = default;

void Application::addCommand(const std::string& name, std::function<void()> operation) {
  commands_[name] = std::move(operation);
}

// Returns false both for an unknown name and for a name registered with an empty function, so
// either one ends as a log line in the callers.
bool Application::run(const std::string& name) {
  auto it = commands_.find(name);
  if (it == commands_.end() || !it->second) return false;
  // The operation may close this application, or register commands anew.
  Ref<Application> self(this);
  // A copy, because the operation may replace its own entry or clear the map through destroy()
  // while it is still running.
  std::function<void()> operation = it->second;
  operation();
  return true;
}

void Application::doDropDownMenuLink(const std::string& name) {
  if (!run(name)) Log::info(std::string(kUndefinedCommand) + ": " + name);
}

void Application::doToolbarLink(const std::string& name) {
  if (!run(name)) Log::info(std::string(kUndefinedCommand) + ": " + name);
}

// ---- Menu bar and toolbar

void Application::setDropDownMenu(const MenuData& menus) {
  if (!menu_) return;
  menu_->setMenu(menus);
  if (menuAttached_) return;
  menuAttached_ = true;
  if (shownInWindow_) {
    if (Win* w = theWindow()) w->setDropDownMenu(menu_);
    return;
  }
  addChild(menu_);
  layoutFrame();
}

void Application::setToolbar(const ToolbarData& rows) {
  if (!toolbar_) return;
  toolbar_->setToolbar(rows);
  toolbarAttached_ = true;
  if (shownInWindow_) {
    if (Win* w = theWindow()) w->setToolbar(toolbar_);
    return;
  }
  // Removed before the menu bar's index is read, so that index is not shifted by the toolbar's old
  // place. Inserting there puts the toolbar directly behind the menu bar.
  if (toolbar_->parent() == this) removeChild(toolbar_.get());
  if (menuAttached_ && menu_->parent() == this)
    addChildAt(toolbar_, getChildIndex(menu_.get()));
  else
    addChild(toolbar_);
  layoutFrame();
}

void Application::layoutFrame() {
  const double toolbarHeight = toolbarAttached_ ? toolbar_->height() : 0;
  if (menuAttached_) {
    menu_->setY(0);
    toolbar_->setY(DropDownMenu::menuHeight);
    // With a toolbar 30 high the stack starts at menuHeight + 28, and without one at menuHeight -
    // 2. The overlap applies only when there is a menu bar.
    windowManager_->setY(DropDownMenu::menuHeight + toolbarHeight - kOverlap);
  } else {
    toolbar_->setY(0);
    windowManager_->setY(toolbarHeight);
  }
}

// ---- Windows

Ref<Win> Application::newWindow() {
  if (!windowManager_) return nullptr;
  return windowManager_->newWindow();
}

Ref<Win> Application::newApplicationWindow(Ref<Application> app) {
  if (!app || app.get() == this) return nullptr;
  Ref<Win> win = newWindow();
  if (!win) return nullptr;
  win->contentInside(app);
  win->setApplication(app.get());
  app->theWindow_ = WeakRef<Win>(win);
  app->shownInWindow_ = true;
  app->makeDropDownMenu();
  app->makeToolbar();
  return win;
}

void Application::destroy() {
  if (disposed()) return;
  Ref<Application> self(this);
  Win* win = theWindow();
  if (menu_) {
    // Still in a live window's slot: take it out, mask and all.
    if (win && win->dropDownMenu() == menu_.get()) win->setDropDownMenu(nullptr);
    menu_->destroy();
    menu_ = nullptr;
  }
  if (toolbar_) {
    if (win && win->toolbar() == toolbar_.get()) win->setToolbar(nullptr);
    toolbar_->destroy();
    toolbar_ = nullptr;
  }
  if (windowManager_) {
    // With the member emptied first, newWindow() returns null to anything that asks for a window
    // during the closing.
    Ref<WindowManager> wm = std::move(windowManager_);
    windowManager_ = nullptr;
    if (shownInWindow_) {
      // The cursor manager serves the desktop this window lives on: close the windows
      // one by one instead of ending the stack, which would shut it down.
      auto entries = wm->windows();
      for (auto& [name, w] : entries) w->closeWindow();
      wm->removeListeners();
      if (wm->parent() == this) removeChild(wm.get());
    } else {
      wm->destroy();
    }
  }
  if (win && win->application() == this) win->setApplication(nullptr);
  commands_.clear();
  theWindow_.reset();
  KVClip::destroy();
}

}  // namespace window
