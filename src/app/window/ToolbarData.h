#pragma once
// What an application's toolbar shows, as plain nested lists: rows top to bottom, each a
// list of entries left to right. Only entries of kind "button" are built; an empty icon
// or label means the button has none.

#include <string>
#include <vector>

namespace window {

struct ToolbarEntry {
  std::string kind;     // "button"; other kinds are skipped
  std::string command;  // the application's command a click runs
  std::string icon;     // a picture known by name (MainToolbar::icon), or ""
  std::string label;    // or ""
};

using ToolbarRow = std::vector<ToolbarEntry>;
using ToolbarData = std::vector<ToolbarRow>;

}  // namespace window
