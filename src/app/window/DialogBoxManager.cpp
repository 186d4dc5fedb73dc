#include "window/DialogBoxManager.h"

#include <cmath>
#include <exception>
#include <utility>
#include <vector>

#include "Utils.h"
#include "platform/core/Runtime.h"
#include "platform/core/WeakRef.h"
#include "platform/display/Matrix.h"
#include "platform/display/Stage.h"
#include "window/WinButton.h"
#include "window/WinContent.h"

using namespace platform;

namespace window {

namespace {

// The program's layer: the one made last, for as long as it lives.
struct CurrentLayer {
  WeakRef<DialogBoxManager> layer;
};

double roundHalfUp(double v) {
  return std::floor(v + 0.5);
}

}  // namespace

DialogBoxManager::DialogBoxManager() {
  Runtime::current().get<CurrentLayer>().layer = WeakRef<DialogBoxManager>(this);
  // Dialog and alert drawings place their buttons by class name.
  WinButton::registerClass();
  lockBtn_ = Utils::fill(kLockColour);
  lockBtn_->setName("lockBtn");
  lockBtn_->setWidth(kLockWidth);
  lockBtn_->setHeight(kLockHeight);
  lockBtn_->setAlpha(kLockAlpha);
  lockBtn_->setVisible(false);
  addChild(lockBtn_);
}

DialogBoxManager::~DialogBoxManager() = default;

DialogBoxManager* DialogBoxManager::instance() {
  Runtime* r = Runtime::currentOrNull();
  if (!r) return nullptr;
  DialogBoxManager* m = r->get<CurrentLayer>().layer.get();
  return m && !m->disposed() ? m : nullptr;
}

Ref<Win> DialogBoxManager::makeWindow(bool dialog) {
  auto w = make<Win>(this, "xp");
  w->setBackgroundColor(kBackgroundColour);
  w->setTitle("");
  lockBtn_->setVisible(true);
  // A dialog opened while an alert shows goes beneath the blocker: the alert stays the one
  // thing that takes the pointer until it is dismissed.
  if (dialog && alertWin_)
    addChildAt(w, getChildIndex(lockBtn_.get()));
  else
    addChild(w);
  centerWindow(w.get());
  return w;
}

Ref<Win> DialogBoxManager::newDialogBox() {
  if (disposed()) return nullptr;
  if (!win_) win_ = makeWindow(true);
  return win_;
}

Ref<Win> DialogBoxManager::newAlertBox() {
  if (disposed()) return nullptr;
  // Above an open dialog the blocker goes on top, so the alert added next sits alone
  // above it and the dialog beneath takes no presses.
  if (win_ && !alertWin_) setChildIndex(lockBtn_.get(), numChildren() - 1);
  if (!alertWin_) alertWin_ = makeWindow(false);
  return alertWin_;
}

void DialogBoxManager::lockUnder(Win& w) {
  int at = getChildIndex(&w);
  if (at < 0) return;
  int lock = getChildIndex(lockBtn_.get());
  setChildIndex(lockBtn_.get(), lock < at ? at - 1 : at);
}

void DialogBoxManager::closeWindow(Win& win) {
  closeWindow(&win);
}

void DialogBoxManager::closeWindow(Win* w) {
  Ref<DialogBoxManager> self(this);
  if (!w) w = win_.get();
  Ref<Win> closing(w);
  const bool isAlert = w == alertWin_.get();
  const bool isDialog = w && w == win_.get();
  if (closing) {
    // A shared window holds every dialog (or alert) placed in it, not only its last content,
    // which is the one the window itself ends: each is stopped, and each other is destroyed.
    std::vector<Ref<DisplayObject>> placed;
    if (Container* inside = closing->inside()) placed = inside->children();
    for (auto& o : placed)
      if (auto* c = dynamic_cast<WinContent*>(o.get())) {
        try {
          c->end();
        } catch (const std::exception&) {
          // Closing goes on whatever the content's stop did.
        } catch (...) {
        }
      }
    DisplayObject* last = closing->content();
    closing->destroy();
    for (auto& o : placed)
      if (o.get() != last)
        if (auto* c = dynamic_cast<WinContent*>(o.get()); c && c->hasDestroy()) c->destroyContent();
  }
  if (isAlert || (!closing && !alertWin_)) {
    alertWin_ = nullptr;
    if (!win_)
      lockBtn_->setVisible(false);
    else
      lockUnder(*win_);
  } else if (isDialog || !closing) {
    // Closing the dialog hides the blocker, an open alert notwithstanding.
    win_ = nullptr;
    lockBtn_->setVisible(false);
  }
}

void DialogBoxManager::centerWindow(Win* w) {
  if (!w) w = win_.get();
  if (!w) return;
  Stage* stage = this->stage() ? this->stage() : Stage::current();
  if (!stage) return;
  // The desktop's zoom: the scale of the holder this layer lives in.
  double s = parent() ? parent()->concatenatedMatrix().a : 1;
  if (!(s > 0) || !std::isfinite(s)) s = 1;
  w->setX(roundHalfUp(stage->stageWidth() / 2.0 / s - w->width() / 2));
  w->setY(roundHalfUp(stage->stageHeight() / 2.0 / s - w->height() / 2));
}

void DialogBoxManager::makeActive(const std::string&, const std::optional<std::string>&) {}

Ref<Container> DialogBoxManager::fill(double width, double height, const std::string& colour) {
  auto box = make<Container>();
  box->graphics().beginFill(Utils::colorValue(colour));
  box->graphics().drawRect(0, 0, width, height);
  box->graphics().endFill();
  return box;
}

void DialogBoxManager::destroy() {
  if (disposed()) return;
  Ref<DialogBoxManager> self(this);
  if (alertWin_) closeWindow(alertWin_.get());
  if (win_) closeWindow(win_.get());
  removeChildren();
  lockBtn_ = nullptr;
  KVClip::destroy();
}

}  // namespace window
