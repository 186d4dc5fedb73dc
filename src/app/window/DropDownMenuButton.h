#pragma once
// One entry of a menu bar: a menu's title on the bar or an item in a menu panel. It shows
// a label, a background that highlights, and for an item that opens a submenu an arrow.
// It takes the pointer as a whole, over its full background.
//
// A title's items are its menu's items and it opens its menu's panel; an item with a
// submenu has the submenu's items and opens the submenu's panel; a command item names the
// application command it runs (link) and opens nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/symbols/Symbol.h"
#include "platform/text/TextField.h"

namespace window {

class DropDownMenuPanel;

class DropDownMenuButton : public KVClip {
 public:
  static constexpr const char* kSymbol = "MenuButton";
  // The background's drawn width and the entry's height.
  static constexpr double kInsideArtWidth = 10;
  static constexpr double kHeight = 20;
  static constexpr std::uint32_t kPlainColour = 0x000000, kHighlightColour = 0xffffff;

  explicit DropDownMenuButton(const std::string& label);
  ~DropDownMenuButton() override;

  // Background look 2 and a white label, or look 1 and a black one.
  void setHighlighted(bool on);
  bool highlighted() const { return highlighted_; }

  // The background's width; the whole of it takes the pointer.
  void setInsideWidth(double w);
  double insideWidth() const { return insideWidth_; }
  // The width the label needs: the label plus its left offset on either side.
  double labelExtent() const;
  // Shows the submenu arrow 10 to the right of the label and widens the background to 10
  // beyond it.
  void showArrow();

  std::string label() const;
  platform::TextField* theText() const { return theText_; }
  platform::Symbol* inside() const { return inside_; }
  platform::Symbol* theArrow() const { return theArrow_; }

  // Its items (a title's menu items, an item's submenu items; none for a command).
  const std::vector<platform::Ref<DropDownMenuButton>>& childArray() const { return children_; }
  void addChildItem(platform::Ref<DropDownMenuButton> item) { children_.push_back(item); }
  // The panel it opens (null for a command item).
  DropDownMenuPanel* childClip() const { return childClip_.get(); }
  void setChildClip(platform::Ref<DropDownMenuPanel> panel);
  // Items only: the panel it sits in.
  DropDownMenuPanel* parentClip() const { return parentClip_; }
  void setParentClip(DropDownMenuPanel* panel) { parentClip_ = panel; }
  // Command items only: the command's name.
  const std::string& link() const { return link_; }
  void setLink(const std::string& command) { link_ = command; }

  void destroy() override;

 private:
  void drawHitArea();

  platform::Ref<platform::Symbol> art_;
  platform::TextField* theText_ = nullptr;
  platform::Symbol* inside_ = nullptr;
  platform::Symbol* theArrow_ = nullptr;
  double insideWidth_ = 0;
  bool highlighted_ = false;
  std::vector<platform::Ref<DropDownMenuButton>> children_;
  platform::Ref<DropDownMenuPanel> childClip_;
  DropDownMenuPanel* parentClip_ = nullptr;
  std::string link_;
};

}  // namespace window
