#pragma once
// A menu bar: one title per menu, left to right, on a bar background, each opening a
// drop-down panel of items; items may open submenus to any depth. A press on a title opens
// its menu or closes it again; while a menu is open, moving onto another title switches to
// it, and a press anywhere outside the titles and the open menu's items closes it.
// Choosing a command item runs the application's command of that name and closes the menu.
//
// A tap on another title while a menu is open (the pointer arrives and presses at once)
// switches to that menu, as sliding onto it does.
//
// Every panel, submenus included, is a child of the bar itself, so none is clipped by
// another.

#include <vector>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"
#include "window/MenuData.h"

namespace window {

class Application;
class DropDownMenuButton;
class DropDownMenuPanel;

class DropDownMenu : public KVClip {
 public:
  // The bar's layout height; what follows the bar starts 2 above its lower edge.
  static constexpr double menuHeight = 22;
  static constexpr double kBackWidth = 2000;
  static constexpr const char* kBackSymbol = "MenuBack";

  explicit DropDownMenu(Application* application = nullptr);
  ~DropDownMenu() override;

  // Rebuilds the bar from the data, dropping the titles and panels of an earlier one.
  void setMenu(const MenuData& menus);

  Application* application() const { return application_; }
  // The title buttons, one per menu, and the one whose panel is open (null: none).
  const std::vector<platform::Ref<DropDownMenuButton>>& menuArray() const { return titles_; }
  DropDownMenuButton* menuOpen() const { return menuOpen_; }
  platform::Symbol* background() const { return back_.get(); }

  // Closes every menu and submenu.
  void closeAll();

  // Removes every title and panel and stops listening.
  void destroy() override;

 private:
  void clear();
  platform::Ref<DropDownMenuButton> buildItem(const MenuItem& item);
  platform::Ref<DropDownMenuPanel> buildPanel(const std::vector<MenuItem>& items,
                                              DropDownMenuButton& owner);
  void open(DropDownMenuButton& title);
  static void closeTree(DropDownMenuButton& entry);
  bool holdsPoint(double x, double y) const;
  static bool treeHoldsPoint(const DropDownMenuButton& entry, const DisplayObject& space, double x,
                             double y);

  void doTitleOver(DropDownMenuButton& title);
  void doTitleOut(DropDownMenuButton& title);
  void doTitleDown(DropDownMenuButton& title);
  void doItemOver(DropDownMenuButton& item);
  void doItemClick(DropDownMenuButton& item);
  void doStageDown();

  Application* application_ = nullptr;
  platform::Ref<platform::Symbol> back_;
  std::vector<platform::Ref<DropDownMenuButton>> titles_;
  std::vector<platform::Ref<DropDownMenuPanel>> panels_;
  DropDownMenuButton* menuOpen_ = nullptr;
  // The title the pointer's arrival switched to, and where it arrived: a press there and
  // then (a tap) keeps that menu open rather than closing it again.
  DropDownMenuButton* arrivedTitle_ = nullptr;
  double arrivedX_ = 0, arrivedY_ = 0;
  // Listeners on the titles and items, dropped with them.
  std::vector<platform::Subscription> entrySubs_;
  platform::Subscription addedSub_, removedSub_, stageDownSub_;
};

}  // namespace window
