#pragma once
// Shared bits of the menu, toolbar and application tests: a small application whose
// commands write down that they ran, with menus three levels deep, and a desktop laid out
// as a shell lays it out (a holder with the cursor arrows on top, the application beneath).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utils.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/display/Container.h"
#include "platform/display/Point.h"
#include "platform/testing/Driver.h"
#include "window/Application.h"
#include "window/CursorManager.h"
#include "window/DropDownMenu.h"
#include "window/DropDownMenuButton.h"
#include "window/DropDownMenuPanel.h"
#include "window/MenuData.h"
#include "window/ToolbarData.h"

namespace app_test {

inline window::MenuData notepadMenus() {
  using window::MenuItem;
  return {
      {"File",
       {MenuItem("Open...", "openFile"), MenuItem("Save", "save"),
        MenuItem("Recent",
                 std::vector<MenuItem>{
                     MenuItem("Demo song", "openRecent"),
                     MenuItem("More", std::vector<MenuItem>{MenuItem("Deeper", "deepest")}),
                 }),
        MenuItem("Broken", "noSuchCommand")}},
      {"View", {MenuItem("Full screen", "fullScreen"), MenuItem("Zoom", "zoom")}},
      {"Help", {MenuItem("About", "about")}},
  };
}

// A toolkit application whose commands note their names in `ran`. "fullScreen" swaps the
// menu bar for another, as an application does when it changes mode.
class Notepad : public window::Application {
 public:
  explicit Notepad(window::MenuData menus = notepadMenus(), window::ToolbarData tools = {})
      : menus_(std::move(menus)), tools_(std::move(tools)) {
    for (const char* name : {"openFile", "save", "openRecent", "deepest", "zoom", "about", "play"})
      addCommand(name, [this, n = std::string(name)] { ran.push_back(n); });
    addCommand("fullScreen", [this] {
      ran.push_back("fullScreen");
      setDropDownMenu({{"Leave", {window::MenuItem("Back", "about")}}});
    });
  }
  void makeDropDownMenu() override {
    if (!menus_.empty()) setDropDownMenu(menus_);
  }
  void makeToolbar() override {
    if (!tools_.empty()) setToolbar(tools_);
  }
  std::vector<std::string> ran;

 private:
  window::MenuData menus_;
  window::ToolbarData tools_;
};

struct AppDesktop {
  platform::testing::Driver d{1280, 800};
  platform::Ref<platform::Container> holder = platform::make<platform::Container>();
  platform::Ref<Notepad> app;
  std::vector<std::string> log;

  explicit AppDesktop(window::MenuData menus = notepadMenus(), window::ToolbarData tools = {}) {
    Utils::scaleMultiplier = 1;
    Utils::FontSizeScaleMultiplier = 1;
    platform::Log::setSink([this](const std::string& line) { log.push_back(line); });
    auto back = Utils::fill("5b6b7c");
    back->setWidth(1280);
    back->setHeight(800);
    d.stage().addChild(back);
    d.stage().addChild(holder);
    window::CursorManager::instance().init(*holder);
    app = platform::make<Notepad>(std::move(menus), std::move(tools));
    holder->addChildAt(app, 0);
    app->makeDropDownMenu();
    app->makeToolbar();
    frame();
  }
  ~AppDesktop() {
    platform::Log::setSink(nullptr);
    if (app) app->destroy();
  }
  void frame() { d.advance(platform::AppLoop::kFrameMs + 0.5); }
  // A person moves the pointer there and lets a frame pass.
  void hover(double x, double y) {
    d.move(x, y);
    frame();
  }
  void hover(const platform::DisplayObject& o) {
    const platform::Point p = d.centreOf(o);
    hover(p.x, p.y);
  }
  // Moves there, presses and lets go.
  void press(const platform::DisplayObject& o) {
    const platform::Point p = d.centreOf(o);
    pressAt(p.x, p.y);
  }
  void pressAt(double x, double y) {
    hover(x, y);
    d.press(x, y);
    d.release(x, y);
    frame();
  }
  int logged(const std::string& text) const {
    int n = 0;
    for (const auto& l : log) n += l.find(text) != std::string::npos;
    return n;
  }

  window::DropDownMenu& bar() const { return *app->dropDownMenu(); }
  window::DropDownMenuButton& title(const std::string& name) const {
    for (const auto& t : bar().menuArray())
      if (t->label() == name) return *t;
    ADD_FAILURE() << "no menu " << name;
    return *bar().menuArray().front();
  }
  static window::DropDownMenuButton& item(const window::DropDownMenuButton& owner,
                                          const std::string& name) {
    for (const auto& i : owner.childArray())
      if (i->label() == name) return *i;
    ADD_FAILURE() << "no item " << name;
    return *owner.childArray().front();
  }
  static bool shown(const window::DropDownMenuButton& owner) {
    return owner.childClip() && owner.childClip()->visible();
  }
};

}  // namespace app_test
