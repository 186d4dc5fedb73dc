/*
 * Builds a bar of title buttons and their nested panels from menu data, then drives them from
 * pointer events. setMenu creates the tree through buildPanel and buildItem, which call each other
 * once per submenu level. The title handlers switch menuOpen_, the item handlers show and hide
 * panels below it, and a press on the stage outside the open menu closes it. The listeners hold
 * plain pointers to the buttons, so clear() has to drop them before a rebuild or teardown destroys
 * those buttons.
 */
#include "window/DropDownMenu.h"

#include <utility>

#include "platform/core/Event.h"
#include "platform/display/MouseEvent.h"
#include "platform/display/Stage.h"
#include "platform/symbols/SymbolLibrary.h"
#include "window/Application.h"
#include "window/DropDownMenuButton.h"
#include "window/DropDownMenuPanel.h"

using namespace platform;

namespace window {
namespace {

// The background's drawn width (it is stretched across).
constexpr double kBackArtWidth = 100;

}  // namespace

DropDownMenu::DropDownMenu(Application* application) : application_(application) {
  setName("dropDownMenu");
  back_ = SymbolLibrary::instance().create(kBackSymbol);
  if (back_) {
    back_->setName("menuBack");
    // The factor is 2000 / 100 = 20.
    back_->setScaleX(kBackWidth / kBackArtWidth);
    addChild(back_);
  }
  // The stage can be reached only while the bar is on it. The active() test keeps a repeated event
  // from subscribing a second time.
  addedSub_ = on(Event::ADDED_TO_STAGE, [this](Event&) {
    if (Stage* s = stage(); s && !stageDownSub_.active())
      stageDownSub_ = s->on(MouseEvent::MOUSE_DOWN, [this](Event&) { doStageDown(); });
  });
  // An event whose target is another object must leave the stage listener in place.
  removedSub_ = on(Event::REMOVED_FROM_STAGE, [this](Event& e) {
    if (e.target() == this) stageDownSub_.reset();
  });
  if (Stage* s = stage())
    stageDownSub_ = s->on(MouseEvent::MOUSE_DOWN, [this](Event&) { doStageDown(); });
}

DropDownMenu::~DropDownMenu() = default;

// ---- Building

void DropDownMenu::clear() {
  // The listeners go first, since they capture raw button pointers that the loops below
  // invalidate.
  entrySubs_.clear();
  menuOpen_ = arrivedTitle_ = nullptr;
  // The lists are emptied before anything is destroyed, so code reached from a destroy() finds no
  // half-dead entries in them. The locals keep the objects alive until the loops end.
  auto titles = std::move(titles_);
  auto panels = std::move(panels_);
  titles_.clear();
  panels_.clear();
  for (auto& t : titles) t->destroy();
  // Submenu panels are in this flat list too, so no recursion is needed; each panel destroys its
  // own items.
  for (auto& p : panels) p->destroy();
}

void DropDownMenu::setMenu(const MenuData& menus) {
  Ref<DropDownMenu> self(this);
  clear();
  // Without a background this is 22 - 2 = 20, the height of a title, so panels start right at the
  // titles' lower edge.
  const double panelY = (back_ ? back_->height() : menuHeight) - 2;
  double x = 0;
  for (const Menu& menu : menus) {
    auto title = make<DropDownMenuButton>(menu.title);
    title->setName(menu.title);
    DropDownMenuButton* t = title.get();
    entrySubs_.push_back(title->on(MouseEvent::ROLL_OVER, [this, t](Event&) { doTitleOver(*t); }));
    entrySubs_.push_back(title->on(MouseEvent::ROLL_OUT, [this, t](Event&) { doTitleOut(*t); }));
    entrySubs_.push_back(title->on(MouseEvent::MOUSE_DOWN, [this, t](Event&) { doTitleDown(*t); }));

    auto panel = buildPanel(menu.items, *title);
    panel->setPosition(x, panelY);
    title->setChildClip(panel);

    title->setPosition(x, 0);
    addChild(title);
    titles_.push_back(title);
    // Titles sit edge to edge: widths of 40 and 55 put the third title at x = 95.
    x += title->width();
  }
}

// Each entry is recorded twice: with its owner, whose list closeTree and treeHoldsPoint walk
// downwards, and with the panel, which stacks the items and gives doItemOver the siblings.
Ref<DropDownMenuPanel> DropDownMenu::buildPanel(const std::vector<MenuItem>& items,
                                                DropDownMenuButton& owner) {
  auto panel = make<DropDownMenuPanel>();
  for (const MenuItem& item : items) {
    auto entry = buildItem(item);
    owner.addChildItem(entry);
    panel->addItem(entry);
  }
  // Needs all items in place, because the widest one sets the width of the rest.
  panel->box();
  panel->setVisible(false);
  addChild(panel);
  panels_.push_back(panel);
  return panel;
}

Ref<DropDownMenuButton> DropDownMenu::buildItem(const MenuItem& item) {
  auto entry = make<DropDownMenuButton>(item.label);
  entry->setName(item.label);
  DropDownMenuButton* e = entry.get();
  entrySubs_.push_back(entry->on(MouseEvent::ROLL_OVER, [this, e](Event&) { doItemOver(*e); }));
  if (item.isSubmenu()) {
    // The arrow widens the entry, so it has to be shown before the enclosing panel's box()
    // measures it.
    entry->showArrow();
    // Recursion builds the whole submenu here, so its panel joins the bar before the panel that
    // holds this entry.
    entry->setChildClip(buildPanel(item.items(), *entry));
  } else {
    entry->setLink(item.command());
    entrySubs_.push_back(entry->on(MouseEvent::CLICK, [this, e](Event&) { doItemClick(*e); }));
  }
  return entry;
}

// ---- Opening and closing

void DropDownMenu::open(DropDownMenuButton& title) {
  // Closes nothing itself: callers run closeAll() first, which keeps a single menu open.
  if (DropDownMenuPanel* p = title.childClip()) p->setVisible(true);
  title.setHighlighted(true);
  menuOpen_ = &title;
}

// Clears everything below the entry, deepest panels first, but leaves the entry's own highlight to
// the caller.
void DropDownMenu::closeTree(DropDownMenuButton& entry) {
  for (const auto& item : entry.childArray()) {
    item->setHighlighted(false);
    closeTree(*item);
  }
  if (DropDownMenuPanel* p = entry.childClip()) p->setVisible(false);
}

void DropDownMenu::closeAll() {
  for (const auto& title : titles_) {
    title->setHighlighted(false);
    closeTree(*title);
  }
  menuOpen_ = nullptr;
}

// ---- Pointer

void DropDownMenu::doTitleOver(DropDownMenuButton& title) {
  // Hovering opens a panel only when another menu is already open. With none open it just
  // highlights, and over the open title it changes nothing.
  if (menuOpen_ && menuOpen_ != &title) {
    closeAll();
    open(title);
    if (Stage* s = stage()) {
      arrivedTitle_ = &title;
      arrivedX_ = s->stageMouseX();
      arrivedY_ = s->stageMouseY();
    }
  } else if (!menuOpen_) {
    title.setHighlighted(true);
  }
}

void DropDownMenu::doTitleOut(DropDownMenuButton& title) {
  // The open title keeps its highlight while the pointer is down in its panel.
  if (&title != menuOpen_) title.setHighlighted(false);
}

void DropDownMenu::doTitleDown(DropDownMenuButton& title) {
  Stage* s = stage();
  // The positions must match exactly. After arriving at (120, 8), a press at (121, 8) is an
  // ordinary one and closes the menu.
  const bool tapped = arrivedTitle_ == &title && menuOpen_ == &title && s &&
                      s->stageMouseX() == arrivedX_ && s->stageMouseY() == arrivedY_;
  // Forgotten on every press, so a second press on the same spot closes the menu.
  arrivedTitle_ = nullptr;
  // The press that brought the pointer here already switched to this menu.
  if (tapped) return;
  DropDownMenuPanel* p = title.childClip();
  // Read before closeAll(), which hides the panel and would make every press reopen it.
  const bool wasHidden = p && !p->visible();
  closeAll();
  if (wasHidden) open(title);
}

void DropDownMenu::doItemOver(DropDownMenuButton& item) {
  DropDownMenuPanel* panel = item.parentClip();
  if (!panel) return;
  // The siblings include the item itself, so its own submenu is collapsed at every level before
  // its first level is shown again.
  for (const auto& sibling : panel->childArray()) {
    sibling->setHighlighted(false);
    closeTree(*sibling);
  }
  item.setHighlighted(true);
  if (DropDownMenuPanel* sub = item.childClip()) {
    // Both panels are children of the bar, so their positions share one space. A panel at (40, 20)
    // of width 102 with the item at y = 21 puts the submenu at (142, 41).
    sub->setPosition(panel->x() + panel->panelWidth(), panel->y() + item.y());
    sub->setVisible(true);
  }
}

void DropDownMenu::doItemClick(DropDownMenuButton& item) {
  // The command may rebuild this bar (and so end the item) or end the application.
  Ref<DropDownMenu> self(this);
  // A copy, because link() refers to a string inside the item, which the command may destroy.
  const std::string command = item.link();
  if (application_) {
    Ref<Application> app(application_);
    app->doDropDownMenuLink(command);
  }
  // If the command only rebuilt the bar, closeAll() works on the new titles.
  if (disposed()) return;
  closeAll();
}

bool DropDownMenu::treeHoldsPoint(const DropDownMenuButton& entry, const DisplayObject& space,
                                  double x, double y) {
  // Only items on screen count: a press where a closed submenu would be is outside.
  const DropDownMenuPanel* panel = entry.childClip();
  if (!panel || !panel->visible()) return false;
  // Each item is tested in the given space, edges included, and then its submenu, which may lie
  // outside the parent's bounds.
  for (const auto& item : entry.childArray()) {
    const Rect r = item->getBounds(&space);
    if (x >= r.x && x <= r.right() && y >= r.y && y <= r.bottom()) return true;
    if (treeHoldsPoint(*item, space, x, y)) return true;
  }
  return false;
}

bool DropDownMenu::holdsPoint(double x, double y) const {
  for (const auto& title : titles_) {
    const Rect r = title->getBounds(this);
    if (x >= r.x && x <= r.right() && y >= r.y && y <= r.bottom()) return true;
  }
  // Only one menu is open at a time, so the other trees need no test.
  return menuOpen_ && treeHoldsPoint(*menuOpen_, *this, x, y);
}

void DropDownMenu::doStageDown() {
  if (!menuOpen_) return;
  // A press on a title counts as inside, so this never undoes what doTitleDown has just opened.
  if (!holdsPoint(mouseX(), mouseY())) closeAll();
}

void DropDownMenu::destroy() {
  if (disposed()) return;
  // Keeps the bar alive until the base class has finished, even if the last outside reference goes
  // during the teardown.
  Ref<DropDownMenu> self(this);
  addedSub_.reset();
  removedSub_.reset();
  stageDownSub_.reset();
  clear();
  application_ = nullptr;
  removeChildren();
  back_ = nullptr;
  KVClip::destroy();
}

}  // namespace window
