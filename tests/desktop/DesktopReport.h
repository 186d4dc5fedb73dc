#pragma once
// What the test desktop tells its driver on standard output, one line per fact, so that a
// script finds the places to press without repeating the toolkit's layout:
//
//   win NAME X Y W H CLOSE_X CLOSE_Y   a window (stage pixels) and its close button's centre
//   menu LABEL X Y W H                 a title of the menu bar
//   item LABEL X Y W H                 an item of a menu (a submenu's is placed once it opens)
//   button NAME CX CY                  the centre of a dialog's or alert's button, or a row
//   command NAME                       a command ran
//
// Labels have their spaces written as underscores.

#include <string>

namespace platform {
class DisplayObject;
}
namespace window {
class DropDownMenu;
class DropDownMenuButton;
class Win;
}  // namespace window

class DesktopReport {
 public:
  static void line(const std::string& text);
  static void window(const window::Win& win);
  static void menuBar(const window::DropDownMenu& bar);
  // The items of the menu (or submenu) the entry opens, submenus' items after them.
  static void items(const window::DropDownMenuButton& entry);
  // The centre of the object on the stage.
  static void button(const std::string& name, const platform::DisplayObject& o);
  // A point (x, y) of the object, on the stage.
  static void button(const std::string& name, const platform::DisplayObject& o, double x, double y);

 private:
  static std::string bounds(const platform::DisplayObject& o);
  static std::string label(const std::string& text);
};
