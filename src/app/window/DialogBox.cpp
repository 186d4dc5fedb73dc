#include "window/DialogBox.h"

#include <algorithm>
#include <utility>

#include "platform/display/Container.h"
#include "platform/symbols/SymbolLibrary.h"
#include "window/DialogBoxManager.h"
#include "window/SkinParts.h"

using namespace platform;

namespace window {

namespace {

// The drawing's controls (placed instances of our own classes) end with the dialog; plain
// art needs nothing.
void destroyControls(DisplayObject* o) {
  if (auto* clip = dynamic_cast<KVClip*>(o)) {
    clip->destroy();
    return;
  }
  auto* c = dynamic_cast<Container*>(o);
  if (!c) return;
  auto children = c->children();
  for (auto& child : children) destroyControls(child.get());
}

}  // namespace

Ref<DisplayObject> DialogBox::drawingNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  return SymbolLibrary::instance().create(name);
}

DialogBox::DialogBox(const std::string& drawing, DialogBoxManager* layer)
    : DialogBox(drawingNamed(drawing), Kind::Dialog, layer) {}

DialogBox::DialogBox(Ref<DisplayObject> drawing, DialogBoxManager* layer)
    : DialogBox(std::move(drawing), Kind::Dialog, layer) {}

DialogBox::DialogBox(Ref<DisplayObject> drawing, Kind kind, DialogBoxManager* layer)
    : drawing_(std::move(drawing)), layer_(layer ? layer : DialogBoxManager::instance()) {
  if (drawing_) addChild(drawing_);
  moveIn(kind);
}

DialogBox::~DialogBox() = default;

void DialogBox::moveIn(Kind kind) {
  DialogBoxManager* l = layer_.get();
  if (!l) return;
  Ref<Win> w = kind == Kind::Alert ? l->newAlertBox() : l->newDialogBox();
  if (!w) return;
  win_ = WeakRef<Win>(w.get());
  // An alert joining a window that already shows one goes beneath it, so every message
  // stays readable; the window grows around them all.
  double below = 0;
  if (kind == Kind::Alert)
    if (auto* prev = dynamic_cast<DialogBox*>(w->content())) below = prev->y() + prev->height();
  w->contentInside(Ref<DisplayObject>(this));
  if (below > 0) {
    setY(below);
    double cw = 0, ch = 0;
    if (Container* inside = w->inside())
      for (auto& o : inside->children()) {
        cw = std::max(cw, o->x() + o->width());
        ch = std::max(ch, o->y() + o->height());
      }
    w->setContentW(cw);
    w->setContentH(ch);
    w->sizeWindowToContent2(cw, ch);
  } else {
    w->sizeWindowToContent();
  }
  l->centerWindow(w.get());
}

DisplayObject* DialogBox::piece(const std::string& name) const {
  return drawing_ ? SkinParts::find(drawing_.get(), name) : nullptr;
}

void DialogBox::resizeWindow(double w, double h) {
  Win* win = win_.get();
  if (!win) return;
  // What lies beyond the size the window is made for (a shadow, art off the background)
  // is not something to scroll to.
  win->setContentW(w);
  win->setContentH(h);
  win->sizeWindowToContent2(w, h);
  if (DialogBoxManager* l = layer_.get()) l->centerWindow(win);
}

void DialogBox::fitToBackground() {
  if (DisplayObject* bg = background()) resizeWindow(bg->width(), bg->height());
}

void DialogBox::destroy() {
  if (disposed()) return;
  Ref<DialogBox> self(this);
  if (drawing_) destroyControls(drawing_.get());
  removeChildren();
  drawing_ = nullptr;
  win_.reset();
  KVClip::destroy();
}

}  // namespace window
