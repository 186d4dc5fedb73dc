/*
 * Builds a dialog from a static drawing plus a list box filled from the window manager. The list's
 * row identifiers are indexes into names_, which is how a selection leads back to a window name.
 * Both buttons end in closeWindow(), and Show first asks the manager to activate the chosen
 * window. The constructor also reports where the rows and buttons are, so it needs the finished
 * layout.
 */
#include "WindowListDialog.h"

#include "DesktopReport.h"
#include "Utils.h"
#include "platform/display/Container.h"
#include "platform/display/MouseEvent.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"
#include "window/DialogBoxManager.h"
#include "window/ListBox.h"
#include "window/ListBoxRow.h"
#include "window/Win.h"
#include "window/WinButton.h"
#include "window/WindowManager.h"

using platform::make;
using platform::Ref;

namespace {

// With the dialog 340 by 280, the list ends at x 320, leaving 20 on the right, and at y 220, above
// the buttons at 240.
constexpr double kListX = 20, kListY = 44, kListW = 300, kListH = 176;

// The name given here is the key by which showButton() and closeButton() find the piece again.
Ref<window::WinButton> button(const char* name, const char* text, double x, double y) {
  auto b = make<window::WinButton>(window::WinButton::kDefaultWidth);
  b->setName(name);
  b->setPosition(x, y);
  b->setTextCenter(text);
  return b;
}

}  // namespace

// makeDrawing() is static because it runs before this class's members exist. The rows are a
// snapshot: windows opened later do not appear.
WindowListDialog::WindowListDialog(window::WindowManager& windows, window::DialogBoxManager* layer)
    : DialogBox(makeDrawing(), layer), windows_(&windows) {
  list_ = make<window::ListBox>();
  list_->setPosition(kListX, kListY);
  list_->setWidth(kListW);
  list_->setHeight(kListH);
  std::vector<window::ListBox::Entry> rows;
  for (const auto& [name, win] : windows.windows()) {
    // The identifier is taken before the name is pushed, so the first row gets 0 and matches
    // names_[0].
    rows.push_back({static_cast<int>(names_.size()), win->title()});
    names_.push_back(name);
  }
  list_->setListBoxData(rows);
  if (auto* d = dynamic_cast<platform::Container*>(drawing())) d->addChild(list_);
  fitToBackground();
  if (auto* b = showButton())
    subs_.push_back(b->on(platform::MouseEvent::CLICK, [this](platform::Event&) { doShow(); }));
  if (auto* b = closeButton())
    subs_.push_back(b->on(platform::MouseEvent::CLICK, [this](platform::Event&) {
      // Holds the dialog until the handler returns, since closing its window may release other
      // references to it.
      Ref<WindowListDialog> self(this);
      if (window::Win* w = win()) w->closeWindow();
    }));
  // Right of each label, where only the row's fill shows.
  for (int k = 0; k < list_->recordCount(); ++k)
    DesktopReport::button("row " + list_->label(k), *list_->row(k), 150, list_->recordHeight() / 2);
  if (auto* b = showButton()) DesktopReport::button("listShow", *b);
  if (auto* b = closeButton()) DesktopReport::button("listClose", *b);
}

WindowListDialog::~WindowListDialog() = default;

window::WinButton* WindowListDialog::showButton() const {
  return dynamic_cast<window::WinButton*>(piece("btnShow"));
}

window::WinButton* WindowListDialog::closeButton() const {
  return dynamic_cast<window::WinButton*>(piece("btnClose"));
}

// With no valid selection, or with the manager gone, nothing is activated but the dialog still
// closes.
void WindowListDialog::doShow() {
  Ref<WindowListDialog> self(this);
  const int id = list_ ? list_->selectedRecord() : window::ListBox::kNoRecord;
  window::WindowManager* wm = windows_.get();
  if (wm && id >= 0 && id < static_cast<int>(names_.size())) {
    DesktopReport::line("command showWindow " + names_[id]);
    wm->makeActive(names_[id], std::nullopt);
  }
  if (window::Win* w = win()) w->closeWindow();
}

Ref<platform::DisplayObject> WindowListDialog::makeDrawing() {
  auto d = make<platform::Container>();
  auto bg = Utils::fill("f4f2ea");
  bg->setName(kBackground);
  bg->setWidth(kWidth);
  bg->setHeight(kHeight);
  d->addChild(bg);
  auto text = make<platform::TextField>();
  text->setSelectable(false);
  text->setMouseEnabled(false);
  text->setDefaultTextFormat(platform::TextFormat("Lato", 14, 0x1b1f24));
  text->setAutoSize(platform::TextFieldAutoSize::Left);
  text->setText("Open windows");
  text->setPosition(kListX, 16);
  d->addChild(text);
  d->addChild(button("btnShow", "Show", kWidth - 180, kHeight - 40));
  d->addChild(button("btnClose", "Close", kWidth - 95, kHeight - 40));
  return d;
}

// Subscriptions go first because their handlers capture a plain this pointer; the base class is
// torn down last. A repeated call returns at once.
void WindowListDialog::destroy() {
  if (disposed()) return;
  Ref<WindowListDialog> self(this);
  subs_.clear();
  if (list_) {
    list_->destroy();
    list_ = nullptr;
  }
  DialogBox::destroy();
}
