#pragma once
// What an application's menu bar shows, as plain nested lists: menus left to right, each
// with a title and its items top to bottom. An item runs a command of the application by
// name or opens a submenu of further items (to any depth).

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace window {

struct MenuItem {
  std::string label;
  // A command name, or the items of a submenu.
  std::variant<std::string, std::vector<MenuItem>> action;

  MenuItem(std::string text, std::string command)
      : label(std::move(text)), action(std::move(command)) {}
  MenuItem(std::string text, const char* command) : label(std::move(text)), action(command) {}
  MenuItem(std::string text, std::vector<MenuItem> items)
      : label(std::move(text)), action(std::move(items)) {}

  bool isSubmenu() const { return std::holds_alternative<std::vector<MenuItem>>(action); }
  // "" for a submenu.
  std::string command() const {
    const auto* c = std::get_if<std::string>(&action);
    return c ? *c : std::string();
  }
  // Empty for a command.
  const std::vector<MenuItem>& items() const {
    static const std::vector<MenuItem> none;
    const auto* v = std::get_if<std::vector<MenuItem>>(&action);
    return v ? *v : none;
  }
};

struct Menu {
  std::string title;
  std::vector<MenuItem> items;
};

using MenuData = std::vector<Menu>;

}  // namespace window
