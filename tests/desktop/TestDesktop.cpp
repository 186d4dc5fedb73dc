#include "TestDesktop.h"

#include "DesktopReport.h"
#include "Utils.h"
#include "platform/core/Event.h"
#include "platform/display/Rect.h"
#include "window/CursorManager.h"
#include "window/DropDownMenu.h"
#include "window/DropDownMenuButton.h"

using platform::make;

TestDesktop::TestDesktop(platform::Stage& stage) : stage_(stage) {
  backdrop_ = Utils::fill(kBackdropColour);
  addChild(backdrop_);
  app_ = make<DemoApplication>();
  addChild(app_);
  layer_ = make<window::DialogBoxManager>();
  addChild(layer_);
  stage.addChild(platform::Ref<TestDesktop>(this));
  fitBackdrop();
  resizeSub_ = stage.on(platform::Event::RESIZE, [this](platform::Event&) { fitBackdrop(); });

  // The arrows go on top of everything made so far; windows register with the manager as
  // they are made, so it starts first.
  window::CursorManager::instance().init(*this);
  app_->makeDropDownMenu();
  app_->openStartWindows();
  if (window::DropDownMenu* bar = app_->dropDownMenu()) DesktopReport::menuBar(*bar);
}

TestDesktop::~TestDesktop() = default;

void TestDesktop::fitBackdrop() {
  backdrop_->setWidth(stage_.stageWidth());
  backdrop_->setHeight(stage_.stageHeight());
}

void TestDesktop::openMenu(const std::string& title) {
  window::DropDownMenu* bar = app_ ? app_->dropDownMenu() : nullptr;
  if (!bar) return;
  for (const auto& t : bar->menuArray()) {
    if (t->label() != title) continue;
    const platform::Rect r = t->getBounds(&stage_);
    const double x = r.x + r.width / 2, y = r.y + r.height / 2;
    stage_.pointerMove(x, y);
    stage_.pointerDown(x, y);
    stage_.pointerUp(x, y);
    DesktopReport::items(*t);
    return;
  }
}

void TestDesktop::destroy() {
  if (disposed()) return;
  platform::Ref<TestDesktop> self(this);
  resizeSub_.reset();
  if (layer_) {
    layer_->destroy();
    layer_ = nullptr;
  }
  // On its own the application ends the window stack and the cursor manager with it.
  if (app_) {
    app_->destroy();
    app_ = nullptr;
  }
  backdrop_ = nullptr;
  if (parent()) parent()->removeChild(this);
  KVClip::destroy();
}
