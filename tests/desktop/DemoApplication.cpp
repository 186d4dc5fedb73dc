/*
 * Sets up a small desktop driven from its menu and reports what happens through DesktopReport. The
 * constructor binds each command name to a member function, and the menu items carry the same
 * names, so the two must stay in step. Windows come from openWindow and alerts from openAlert, and
 * both report what they made.
 */
#include "DemoApplication.h"

#include <vector>

#include "DemoDialog.h"
#include "DesktopReport.h"
#include "Utils.h"
#include "WindowListDialog.h"
#include "platform/display/Container.h"
#include "window/AlertBox.h"
#include "window/DialogBoxManager.h"
#include "window/MenuData.h"
#include "window/WinButton.h"
#include "window/WindowManager.h"

using platform::make;
using platform::Ref;
using window::MenuItem;

namespace {

Ref<KVClip> block(double w, double h, const std::string& colour) {
  auto b = Utils::fill(colour);
  b->setWidth(w);
  b->setHeight(h);
  return b;
}

// A 640 × 480 checkerboard of two blues with an orange square in the far corner, so that a
// scrolled view shows where it is.
Ref<platform::DisplayObject> largeContent() {
  constexpr int kCols = 8, kRows = 6;
  constexpr double kTile = 80;
  auto c = make<platform::Container>();
  for (int r = 0; r < kRows; ++r)
    for (int k = 0; k < kCols; ++k) {
      // Neighbouring tiles differ because r + k changes parity with each step: row 1, column 2
      // gives 3, so the tile at (160, 80) takes the darker blue.
      auto t = block(kTile, kTile, (r + k) % 2 ? "4a7ab0" : "9cc0e6");
      t->setPosition(k * kTile, r * kTile);
      c->addChild(t);
    }
  // Added last, so it lies over the tile already at (560, 400).
  auto corner = block(kTile, kTile, "e8862a");
  corner->setPosition((kCols - 1) * kTile, (kRows - 1) * kTile);
  c->addChild(corner);
  return c;
}

}  // namespace

DemoApplication::DemoApplication() {
  command(kNewWindow, &DemoApplication::newSmallWindow);
  command(kCloseAll, &DemoApplication::closeEveryWindow);
  command(kDialog, &DemoApplication::openDialog);
  command(kAlert, &DemoApplication::alert);
  command(kWindowList, &DemoApplication::openWindowList);
  command(kAbout, &DemoApplication::about);
}

DemoApplication::~DemoApplication() = default;

void DemoApplication::command(const char* name, void (DemoApplication::*operation)()) {
  // The lambda keeps the pointer, not a copy of the text, so the name must outlive the entry, as
  // the literals behind the k constants do. The report line goes out first and so stands ahead of
  // those the operation writes.
  addCommand(name, [this, name, operation] {
    DesktopReport::line(std::string("command ") + name);
    (this->*operation)();
  });
}

void DemoApplication::makeDropDownMenu() {
  setDropDownMenu({
      {"File", {MenuItem("New Window", kNewWindow), MenuItem("Close All", kCloseAll)}},
      {"Show",
       {MenuItem("Dialog", kDialog), MenuItem("Alert", kAlert), MenuItem("List", kWindowList),
        MenuItem("More", std::vector<MenuItem>{MenuItem("About", kAbout),
                                               MenuItem("New Window", kNewWindow)})}},
  });
}

void DemoApplication::openStartWindows() {
  openWindow(largeContent(), 360, 260);
  openWindow(block(120, 80, "7fb2e5"), 300, 220);
  openWindow(block(200, 140, "8fc48a"), 320, 240);
}

Ref<window::Win> DemoApplication::openWindow(Ref<platform::DisplayObject> content, double w,
                                             double h) {
  Ref<window::Win> win = newWindow();
  if (!win) return nullptr;
  win->setResizeable(true);
  // Read after newWindow, so the count takes in this window and the first title is "Window 1".
  win->setTitle("Window " + std::to_string(windowManager()->windowCount()));
  win->setWindowWidth(w);
  win->setWindowHeight(h);
  if (content) win->contentInside(content);
  // Reported last, once title, size and content are set.
  DesktopReport::window(*win);
  return win;
}

void DemoApplication::newSmallWindow() {
  openWindow(block(160, 100, "c99ad6"), 300, 200);
}

void DemoApplication::openDialog() {
  // The dialog window owns the dialog once it is made.
  make<DemoDialog>(window::DialogBoxManager::instance());
}

void DemoApplication::openAlert(const std::string& text) {
  // The local reference ends with this method; from then on the alert's window keeps the box
  // alive.
  auto a = make<window::AlertBox>(window::DialogBoxManager::instance());
  a->setText(text);
  if (auto* ok = a->btnOK()) DesktopReport::button("alertOK", *ok);
}

void DemoApplication::alert() {
  openAlert("Something to know. OK closes this.");
}

void DemoApplication::about() {
  openAlert("A test desktop of the window toolkit.");
}

void DemoApplication::openWindowList() {
  if (window::WindowManager* wm = windowManager())
    make<WindowListDialog>(*wm, window::DialogBoxManager::instance());
}

// This differs from WindowManager::closeAllWindows, which stops the contents but leaves the
// windows on the stack.
void DemoApplication::closeEveryWindow() {
  window::WindowManager* wm = windowManager();
  if (!wm) return;
  // A copy: each close takes its window off the stack.
  auto entries = wm->windows();
  for (auto& [name, win] : entries) win->closeWindow();
}
