/*
 * Turns live windows, menus and buttons into one-line text records on standard output. Geometry is
 * read from the display objects at call time, converted to stage coordinates and rounded to whole
 * pixels, so a record describes the layout at that moment only. The public reporting methods build
 * their text from the private helpers and pass it to line(), which does the writing.
 */
#include "DesktopReport.h"

#include <cmath>
#include <iostream>

#include "platform/display/DisplayObject.h"
#include "platform/display/Point.h"
#include "platform/display/Rect.h"
#include "platform/display/Stage.h"
#include "window/DropDownMenu.h"
#include "window/DropDownMenuButton.h"
#include "window/Win.h"
#include "window/XPwinBtn.h"

void DesktopReport::line(const std::string& text) {
  // Flushed at once: the driver waits on these lines while the program runs.
  std::cout << text << std::endl;
}

std::string DesktopReport::bounds(const platform::DisplayObject& o) {
  const platform::Rect r = o.getBounds(o.stage());
  // lround takes halves away from zero: 10.5 prints as 11 and -0.5 as -1.
  auto n = [](double v) { return std::to_string(static_cast<long>(std::lround(v))); };
  return n(r.x) + " " + n(r.y) + " " + n(r.width) + " " + n(r.height);
}

std::string DesktopReport::label(const std::string& text) {
  std::string s = text;
  for (char& c : s)
    if (c == ' ') c = '_';
  // An empty label becomes "_" so that the fields after it keep their positions.
  return s.empty() ? "_" : s;
}

void DesktopReport::window(const window::Win& win) {
  // The frame the person sees: the window's own size from its position, whatever its
  // content spills into the clipped layer.
  const platform::Point at = win.localToGlobal({0, 0});
  auto n = [](double v) { return std::to_string(static_cast<long>(std::lround(v))); };
  std::string text = "win " + win.winName() + " " + n(at.x) + " " + n(at.y) + " " +
                     n(win.windowWidth()) + " " + n(win.windowHeight());
  // Without a close button the line ends after the height, so a reader must accept both lengths.
  if (const window::XPwinBtn* close = win.closeBtn()) {
    const platform::Rect r = close->getBounds(close->stage());
    text += " " + n(r.x + r.width / 2) + " " + n(r.y + r.height / 2);
  }
  line(text);
}

void DesktopReport::menuBar(const window::DropDownMenu& bar) {
  for (const auto& title : bar.menuArray())
    line("menu " + label(title->label()) + " " + bounds(*title));
  for (const auto& title : bar.menuArray()) items(*title);
}

void DesktopReport::items(const window::DropDownMenuButton& entry) {
  for (const auto& item : entry.childArray())
    line("item " + label(item->label()) + " " + bounds(*item));
  // A second pass puts nested items after their whole level: A and B, where A holds A1, print as
  // A, B, A1. Entries without children end the recursion.
  for (const auto& item : entry.childArray())
    if (!item->childArray().empty()) items(*item);
}

void DesktopReport::button(const std::string& name, const platform::DisplayObject& o) {
  const platform::Rect r = o.getBounds(o.stage());
  line("button " + label(name) + " " + std::to_string(std::lround(r.x + r.width / 2)) + " " +
       std::to_string(std::lround(r.y + r.height / 2)));
}

void DesktopReport::button(const std::string& name, const platform::DisplayObject& o, double x,
                           double y) {
  const platform::Point p = o.localToGlobal({x, y});
  line("button " + label(name) + " " + std::to_string(std::lround(p.x)) + " " +
       std::to_string(std::lround(p.y)));
}
