/*
 * Turns rows of toolbar data into stacked backgrounds and buttons, and passes each button's click
 * to the application. setToolbar clears the earlier rows, then gives each new row one background
 * and places its buttons left to right by their widths. The number of backgrounds is also the row
 * count behind height(), so the two must stay one to one.
 */
#include "window/MainToolbar.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/core/Log.h"
#include "platform/display/MouseEvent.h"
#include "platform/symbols/SymbolLibrary.h"
#include "window/Application.h"
#include "window/MainToolbarButton.h"

using namespace platform;

namespace window {
namespace {

// The background's drawn width (it is stretched across).
constexpr double kBackArtWidth = 100;

struct IconEntry {
  std::string_view name, symbol;
};
// The icons a toolbar can name, and the drawings they are.
constexpr std::array kIcons{
    IconEntry{"open", "ToolbarIconOpen"},     IconEntry{"save", "ToolbarIconSave"},
    IconEntry{"play", "ToolbarIconPlay"},     IconEntry{"stop", "ToolbarIconStop"},
    IconEntry{"record", "ToolbarIconRecord"},
};

}  // namespace

MainToolbar::MainToolbar(Application* application) : application_(application) {
  setName("toolbar");
}

MainToolbar::~MainToolbar() = default;

Ref<DisplayObject> MainToolbar::icon(const std::string& name) {
  for (const IconEntry& e : kIcons)
    if (e.name == name) return SymbolLibrary::instance().create(std::string(e.symbol));
  Log::info("no toolbar icon is called " + name);
  return nullptr;
}

void MainToolbar::clear() {
  clickSubs_.clear();
  // The list is moved out first, so code that reaches the toolbar while a button is being
  // destroyed finds no buttons instead of a half-cleared list.
  auto buttons = std::move(buttons_);
  buttons_.clear();
  for (auto& b : buttons) b->destroy();
  for (auto& bg : backgrounds_)
    if (bg->parent() == this) removeChild(bg.get());
  backgrounds_.clear();
}

void MainToolbar::setToolbar(const ToolbarData& rows) {
  Ref<MainToolbar> self(this);
  clear();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const double y = _rowHeight * static_cast<double>(r);
    Ref<Symbol> back = SymbolLibrary::instance().create(kBackSymbol);
    // Without the drawing an empty symbol stands in, so the row still counts in rows() and
    // height().
    if (!back) back = make<Symbol>();
    back->setScaleX(kBackWidth / kBackArtWidth);
    back->setY(y);
    addChild(back);
    backgrounds_.push_back(back);

    double x = 0;
    for (const ToolbarEntry& entry : rows[r]) {
      if (entry.kind != kButtonKind) continue;
      auto button = make<MainToolbarButton>();
      if (!entry.icon.empty()) button->setIcon(icon(entry.icon));
      if (!entry.label.empty()) button->setText(entry.label);
      button->setName(entry.command);
      button->setPosition(x, y);
      button->link = entry.command;
      MainToolbarButton* b = button.get();
      clickSubs_.push_back(button->on(MouseEvent::CLICK, [this, b](Event&) {
        if (!application_ || b->link.empty()) return;
        // Keeps the application alive until the command returns, even if the command drops the
        // last other reference.
        Ref<Application> app(application_);
        app->doToolbarLink(b->link);
      }));
      addChild(button);
      buttons_.push_back(button);
      // Read after icon and label are set, as both change the width. A button with neither moves x
      // on by 2 × 3 + 10 = 16.
      x += button->buttonWidth();
    }
  }
}

void MainToolbar::destroy() {
  if (disposed()) return;
  Ref<MainToolbar> self(this);
  clear();
  application_ = nullptr;
  removeChildren();
  KVClip::destroy();
}

}  // namespace window
