/*
 * Turns pointer, wheel, key and text input into events on the display tree. A press or move stores
 * the position, finds the topmost target, sends the out and over events through updateOver() and
 * then dispatches its own event. The pressed object is remembered until release, so a drag stays
 * with it while it remains on the stage. Keys and text go to the focused object, or to the stage
 * without one. Listeners run inside these calls and may change the tree, so targets are held by
 * Ref or WeakRef. Modifiers must be set before the input they belong to.
 */
#include "platform/display/Stage.h"

#include <algorithm>

#include "platform/core/AppLoop.h"
#include "platform/core/WeakRef.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"

namespace platform {
namespace {
// The runtime's live stage.
struct CurrentStage {
  Stage* stage = nullptr;
};

// The pointer target inside o for the local point, or null when o is transparent there.
DisplayObject* pick(DisplayObject* o, Point lp) {
  if (!o->visible() || o->maskedObject()) return nullptr;
  if (DisplayObject* m = o->mask()) {
    // The mask may sit in another branch of the tree, so the point is tested in global
    // coordinates.
    Point g = o->localToGlobal(lp);
    if (!m->hitTestPoint(g.x, g.y, true)) return nullptr;
  }
  auto* c = dynamic_cast<Container*>(o);
  if (!c) return (o->isInteractive() && o->mouseEnabled() && o->hitTestContent(lp.x, lp.y)) ? o : nullptr;
  // With mouseChildren off the whole subtree acts as one target, and no child is returned.
  if (!c->mouseChildren()) {
    if (!c->mouseEnabled()) return nullptr;
    return c->hitTestSubtree(lp.x, lp.y) ? c : nullptr;
  }
  const auto& kids = c->children();
  // Later children are drawn on top, so the walk runs backwards and the first hit is the
  // frontmost.
  for (int i = static_cast<int>(kids.size()) - 1; i >= 0; --i) {
    // Keeps the index in range should the list shrink during the walk.
    if (i >= static_cast<int>(kids.size())) continue;
    DisplayObject* child = kids[i].get();
    if (!child->visible() || child->maskedObject()) continue;
    Point cp = child->matrix().inverted().apply(lp);
    if (child->isInteractive()) {
      if (DisplayObject* t = pick(child, cp)) return t;
    } else if (child->hitTestSubtree(cp.x, cp.y)) {
      // A non-interactive child, such as a shape, gives its hit to this container. If the
      // container ignores the mouse, the search continues with the children below.
      if (c->mouseEnabled()) return c;
    }
  }
  // The container's own drawing is tried last, since it lies beneath its children.
  if (c->mouseEnabled() && c->graphics().hitTest(lp.x, lp.y)) return c;
  return nullptr;
}

// Lists o first and its outermost ancestor last; null gives an empty list.
std::vector<DisplayObject*> chainOf(DisplayObject* o) {
  std::vector<DisplayObject*> v;
  for (DisplayObject* p = o; p; p = p->parent()) v.push_back(p);
  return v;
}
}  // namespace

Stage::Stage(int width, int height) : width_(width), height_(height) {
  Runtime::current().get<CurrentStage>().stage = this;
  setName("stage");
}

Stage::~Stage() {
  Runtime* r = Runtime::currentOrNull();
  CurrentStage* c = r ? r->find<CurrentStage>() : nullptr;
  // A stage constructed later has already replaced this one as current, and must stay registered.
  if (c && c->stage == this) c->stage = nullptr;
}

Stage* Stage::current() {
  Runtime* r = Runtime::currentOrNull();
  CurrentStage* c = r ? r->find<CurrentStage>() : nullptr;
  return c ? c->stage : nullptr;
}

double Stage::frameRate() const { return AppLoop::kFrameRate; }

void Stage::setSize(int width, int height) {
  if (width == width_ && height == height_) return;
  // The new size is stored before RESIZE goes out, so listeners read the new values.
  width_ = width;
  height_ = height;
  requestRender();
  dispatch(Event::RESIZE);
}

void Stage::setFocus(DisplayObject* o) {
  DisplayObject* old = focus_.get();
  if (old == o) return;
  // Set before either event, so a FOCUS_OUT listener already sees the new focus and may move it
  // again.
  focus_ = WeakRef<DisplayObject>(o);
  if (old) {
    Ref<DisplayObject> keep(old);
    FocusEvent e(FocusEvent::FOCUS_OUT);
    old->dispatchEvent(e);
  }
  // Skips FOCUS_IN when a FOCUS_OUT listener moved the focus elsewhere. Otherwise o would be told
  // of a focus it no longer has.
  if (o && focus_.get() == o) {
    Ref<DisplayObject> keep(o);
    FocusEvent e(FocusEvent::FOCUS_IN);
    o->dispatchEvent(e);
  }
  // Reads focus_ afresh, because the listeners above may have changed it.
  if (onTextInputWanted) onTextInputWanted(focus_.get() && focus_.get()->acceptsFocus());
  invalidate();
}

DisplayObject* Stage::hitTarget(double x, double y) const {
  // The right and bottom edges are outside: on a stage 800 wide, x = 799.5 can hit and x = 800
  // cannot.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
  DisplayObject* t = pick(const_cast<Stage*>(this), {x, y});
  // The stage itself is reported as null; dispatchMouse() turns null back into the stage.
  return t == this ? nullptr : t;
}

void Stage::setModifiers(bool shift, bool ctrl, bool alt) {
  shift_ = shift;
  ctrl_ = ctrl;
  alt_ = alt;
}

void Stage::dispatchMouse(DisplayObject* target, const char* type, bool bubbles, int delta) {
  if (!target) target = this;
  Ref<DisplayObject> keep(target);
  MouseEvent e(type, bubbles, mouseX_, mouseY_);
  e.delta = delta;
  e.buttonDown = buttonDown_;
  e.shiftKey = shift_;
  e.ctrlKey = ctrl_;
  e.altKey = alt_;
  target->dispatchEvent(e);
}

void Stage::pointerDown(double x, double y) {
  Ref<Stage> keep(this);
  mouseX_ = x;
  mouseY_ = y;
  buttonDown_ = true;
  if (onCapturePointer) onCapturePointer(true);
  DisplayObject* t = hitTarget(x, y);
  // Out and over events come before the focus change and MOUSE_DOWN.
  updateOver(t);
  // Pressing an input field focuses it; pressing anything else takes the focus away.
  DisplayObject* f = nullptr;
  for (DisplayObject* p = t; p; p = p->parent())
    if (p->acceptsFocus()) {
      f = p;
      break;
    }
  setFocus(f);
  // A press on empty stage is remembered as the stage, so releasing there makes a click too.
  pressTarget_ = WeakRef<DisplayObject>(t ? t : this);
  dispatchMouse(t, MouseEvent::MOUSE_DOWN, true);
}

DisplayObject* Stage::captureTarget() const {
  if (!buttonDown_) return nullptr;
  DisplayObject* p = pressTarget_.get();
  // An object that left the stage (or was destroyed) during the press lets the pointer
  // go: the rest of the gesture goes where the pointer is, so the stage still hears it.
  if (!p || p->disposed() || (p != this && p->stage() != this)) return nullptr;
  return p;
}

void Stage::pointerUp(double x, double y) {
  Ref<Stage> keep(this);
  mouseX_ = x;
  mouseY_ = y;
  // Must come before buttonDown_ is cleared, since captureTarget() returns null once the button is
  // up.
  Ref<DisplayObject> captured(captureTarget());
  bool wasDown = buttonDown_;
  buttonDown_ = false;
  if (onCapturePointer) onCapturePointer(false);
  DisplayObject* t = hitTarget(x, y);
  WeakRef<DisplayObject> weakT(t ? t : static_cast<DisplayObject*>(this));
  // Taken out of the member before any dispatch, so a press begun by a listener is not wiped
  // afterwards.
  WeakRef<DisplayObject> pressed = std::move(pressTarget_);
  pressTarget_.reset();
  // The release belongs to the pressed object wherever it happens. One taken off the stage
  // during the press still hears it (so it can end its gesture), and the stage hears it
  // through whatever is under the pointer.
  if (captured) {
    dispatchMouse(captured.get(), MouseEvent::MOUSE_UP, true);
  } else {
    if (Ref<DisplayObject> off = pressed.lock();
        wasDown && off && off.get() != this && !off->disposed())
      dispatchMouse(off.get(), MouseEvent::MOUSE_UP, true);
    dispatchMouse(weakT.get(), MouseEvent::MOUSE_UP, true);
  }
  // A click needs press and release on the same object: pressing A and releasing over B sends
  // MOUSE_UP to A but no CLICK. The release target was found before MOUSE_UP, so a listener that
  // moves things does not change the outcome.
  if (wasDown && pressed.get() && pressed.get() == weakT.get())
    dispatchMouse(pressed.get(), MouseEvent::CLICK, true);
  // Looked up again because the listeners may have moved or removed what was under the pointer.
  updateOver(hitTarget(x, y));
}

void Stage::pointerMove(double x, double y) {
  Ref<Stage> keep(this);
  mouseX_ = x;
  mouseY_ = y;
  DisplayObject* t = hitTarget(x, y);
  updateOver(t);
  // While held, moves follow the pressed object even far outside it.
  if (DisplayObject* captured = captureTarget()) {
    dispatchMouse(captured, MouseEvent::MOUSE_MOVE, true);
    return;
  }
  // The roll events from updateOver() may have changed the tree, so the earlier t is not reused.
  dispatchMouse(hitTarget(x, y), MouseEvent::MOUSE_MOVE, true);
}

void Stage::pointerLeave() {
  Ref<Stage> keep(this);
  updateOver(nullptr);
  dispatchMouse(this, MouseEvent::MOUSE_LEAVE, false);
}

void Stage::wheel(double x, double y, int delta) {
  Ref<Stage> keep(this);
  mouseX_ = x;
  mouseY_ = y;
  dispatchMouse(hitTarget(x, y), MouseEvent::MOUSE_WHEEL, true, delta);
}

// Moves the pointer from the old target to t. Only objects in one chain but not the other get roll
// events: going from A to B inside the same parent P sends MOUSE_OUT to A, ROLL_OUT to A,
// ROLL_OVER to B and MOUSE_OVER to B, while P gets no roll event.
void Stage::updateOver(DisplayObject* t) {
  DisplayObject* old = overTarget_.get();
  if (old == t) return;
  // Stored before dispatching, so a nested call from a listener compares against the new target.
  overTarget_ = WeakRef<DisplayObject>(t);
  // The references keep both chains alive while listeners run, even if one removes objects from
  // the tree.
  std::vector<Ref<DisplayObject>> oldChain, newChain;
  for (DisplayObject* p : chainOf(old ? old : nullptr)) oldChain.emplace_back(p);
  for (DisplayObject* p : chainOf(t)) newChain.emplace_back(p);
  auto inChain = [](const std::vector<Ref<DisplayObject>>& v, DisplayObject* o) {
    return std::any_of(v.begin(), v.end(), [o](const auto& r) { return r.get() == o; });
  };
  if (old) dispatchMouse(old, MouseEvent::MOUSE_OUT, true);
  for (auto& o : oldChain)
    if (o.get() != this && !inChain(newChain, o.get()))
      dispatchMouse(o.get(), MouseEvent::ROLL_OUT, false);
  // Reversed so that ancestors are rolled over before their descendants; rolling out runs from the
  // innermost outwards.
  for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
    if (it->get() != this && !inChain(oldChain, it->get()))
      dispatchMouse(it->get(), MouseEvent::ROLL_OVER, false);
  if (t) dispatchMouse(t, MouseEvent::MOUSE_OVER, true);
}

void Stage::keyDown(unsigned keyCode, unsigned charCode, bool repeat) {
  dispatchKey(KeyboardEvent::KEY_DOWN, keyCode, charCode, repeat);
}

void Stage::keyUp(unsigned keyCode, unsigned charCode) {
  dispatchKey(KeyboardEvent::KEY_UP, keyCode, charCode, false);
}

void Stage::dispatchKey(const char* type, unsigned keyCode, unsigned charCode, bool repeat) {
  Ref<Stage> keep(this);
  DisplayObject* t = focus_.get();
  if (!t) t = this;
  Ref<DisplayObject> keepT(t);
  KeyboardEvent e(type, keyCode, charCode);
  e.shiftKey = shift_;
  e.ctrlKey = ctrl_;
  e.altKey = alt_;
  e.repeat = repeat;
  t->dispatchEvent(e);
}

void Stage::textInput(const std::string& utf8) {
  Ref<Stage> keep(this);
  DisplayObject* t = focus_.get();
  if (!t) t = this;
  Ref<DisplayObject> keepT(t);
  TextEvent e(utf8);
  t->dispatchEvent(e);
}

void Stage::deactivate() {
  Ref<Stage> keep(this);
  dispatch(Event::DEACTIVATE);
}

void Stage::activate() {
  Ref<Stage> keep(this);
  dispatch(Event::ACTIVATE);
}

void Stage::showPointer(bool show) {
  pointerShown_ = show;
  if (onShowPointer) onShowPointer(show);
}

void Stage::requestFullScreen(bool on) {
  // Without a host callback the stage records the state itself. The event follows in both cases.
  if (onFullScreen) onFullScreen(on);
  else fullScreen_ = on;
  dispatch(Event::FULLSCREEN);
}

void Stage::requestOrientation(const std::string& o) {
  orientation = o;
  if (onOrientation) onOrientation(o);
  dispatch(ORIENTATION_CHANGE);
}

std::string Stage::cursorShape() const {
  // The nearest object with a say wins: a text field inside a button gives "ibeam", not "hand".
  for (DisplayObject* p = overTarget_.get(); p; p = p->parent()) {
    if (p->acceptsFocus()) return "ibeam";
    if (auto* c = dynamic_cast<Container*>(p); c && c->buttonMode()) return "hand";
  }
  return "arrow";
}

void Stage::close() {
  Ref<Stage> keep(this);
  if (disposed()) return;
  // Listeners hear EXITING while the children are still attached. A call after disposal does
  // nothing.
  dispatch(Event::EXITING);
  removeChildren();
  dispose();
}

}  // namespace platform
