/*
 * Holds display children in an ordered list on top of the container's own graphics. The list keeps
 * strong references, and the children's parent links are kept in step with it. addChildAt() and
 * removeChild() finish changing the list and the link before they dispatch, so listeners see a
 * consistent tree and may change it again. Entering or leaving the stage is a separate notice that
 * notifyStageChange() carries down the subtree. Bounds and hit tests recurse through the
 * children's matrices and take masks into account.
 */
#include "platform/display/Container.h"

#include <algorithm>

#include "platform/display/Stage.h"
#include "platform/core/Ref.h"

namespace platform {

Container::Container() = default;

// Children may live on through other references, so their parent links are cleared; no events are
// raised.
Container::~Container() {
  for (auto& c : children_) c->setParentInternal(nullptr);
}

DisplayObject* Container::addChild(Ref<DisplayObject> child) {
  return addChildAt(std::move(child), numChildren());
}

DisplayObject* Container::addChildAt(Ref<DisplayObject> child, int index) {
  if (!child || child.get() == this) return child.get();
  // A container cannot become its own descendant.
  if (auto* asContainer = dynamic_cast<Container*>(child.get()); asContainer && asContainer->contains(this))
    return child.get();
  // Read before the child is detached, so that a move between two parents on the stage counts as
  // no change and sends no stage notice.
  bool wasOnStage = child->stage() != nullptr;
  if (Container* old = child->parent()) {
    if (old == this) {
      // Adding to the same parent is a reorder, without REMOVED or ADDED. The cap makes addChild()
      // move the child to the end: with three children, index 3 becomes 2.
      setChildIndex(child.get(), std::min(index, numChildren() - 1));
      return child.get();
    }
    Ref<DisplayObject> keep = child;
    auto& oc = old->children_;
    oc.erase(std::find(oc.begin(), oc.end(), child));
    child->setParentInternal(nullptr);
    child->dispatch(Event::REMOVED);
  }
  // Clamped this late because REMOVED listeners may have changed the list.
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, child);
  child->setParentInternal(this);
  child->invalidate();
  DisplayObject* raw = child.get();
  Ref<DisplayObject> keep = child;
  raw->dispatch(Event::ADDED);
  bool onStage = raw->parent() == this && stage() != nullptr;
  if (onStage != wasOnStage) raw->notifyStageChange(onStage);
  return raw;
}

void Container::removeChild(DisplayObject* child) {
  if (!child || child->parent() != this) return;
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  // The list may hold the last reference, and the child is still used below.
  Ref<DisplayObject> keep = *it;
  // Read before REMOVED is dispatched, as a listener could take this container off the stage.
  bool wasOnStage = stage() != nullptr;
  children_.erase(it);
  child->setParentInternal(nullptr);
  // Its pixels go; nothing else of this container changed.
  child->invalidate();
  child->dispatch(Event::REMOVED);
  if (wasOnStage) child->notifyStageChange(false);
  if (Stage* s = Stage::current()) {
    // Focus does not stay on something that left the stage.
    if (s->focus() && (s->focus() == child ||
                       (dynamic_cast<Container*>(child) &&
                        static_cast<Container*>(child)->contains(s->focus()))))
      s->setFocus(nullptr);
  }
}

void Container::removeChildAt(int index) {
  if (index < 0 || index >= numChildren()) return;
  removeChild(children_[index].get());
}

// Looks at the list afresh on each turn, because removeChild() runs listeners that may change it.
void Container::removeChildren() {
  while (!children_.empty()) removeChild(children_.back().get());
}

DisplayObject* Container::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[index].get();
}

int Container::getChildIndex(const DisplayObject* child) const {
  for (int i = 0; i < numChildren(); ++i)
    if (children_[i].get() == child) return i;
  return -1;
}

// The index is the position once the child has been taken out: in A B C D, moving A to 2 gives B C
// A D. No events are raised.
void Container::setChildIndex(DisplayObject* child, int index) {
  int cur = getChildIndex(child);
  if (cur < 0) return;
  index = std::clamp(index, 0, numChildren() - 1);
  if (cur == index) return;
  Ref<DisplayObject> keep = children_[cur];
  children_.erase(children_.begin() + cur);
  children_.insert(children_.begin() + index, keep);
  keep->invalidate();
}

void Container::swapChildren(DisplayObject* a, DisplayObject* b) {
  int ia = getChildIndex(a), ib = getChildIndex(b);
  if (ia < 0 || ib < 0) return;
  std::swap(children_[ia], children_[ib]);
  a->invalidate();
  b->invalidate();
}

DisplayObject* Container::getChildByName(const std::string& name) const {
  for (auto& c : children_)
    if (c->name() == name) return c.get();
  return nullptr;
}

// Climbs the parent links from o instead of searching the subtree. A container counts as
// containing itself.
bool Container::contains(const DisplayObject* o) const {
  for (const DisplayObject* p = o; p; p = p->parent())
    if (p == this) return true;
  return false;
}

std::optional<Rect> Container::contentBounds() const { return graphics_.bounds(); }

std::optional<Rect> Container::subtreeBounds() const {
  std::optional<Rect> r = graphics_.bounds();
  for (auto& c : children_) {
    if (c->maskedObject()) continue;  // masks do not count
    auto cb = c->subtreeBounds();
    if (!cb) continue;
    Rect inParent = c->matrix().apply(*cb);
    if (c->mask()) {
      // A masked child only shows inside its mask.
      DisplayObject* m = c->mask();
      auto mb = m->subtreeBounds();
      if (mb) {
        // The mask may sit under another parent, so its bounds go out to global space and back
        // into this container's. A child spanning 0 to 100 under a mask spanning 60 to 150 then
        // counts as 60 to 100.
        Matrix toHere = concatenatedMatrix().inverted() * m->concatenatedMatrix();
        Rect mr = toHere.apply(*mb);
        double l = std::max(inParent.x, mr.x), t = std::max(inParent.y, mr.y);
        double rr = std::min(inParent.right(), mr.right()), b = std::min(inParent.bottom(), mr.bottom());
        inParent = (rr > l && b > t) ? Rect{l, t, rr - l, b - t} : Rect{};
        // A child wholly outside its mask is skipped, so its empty box does not enter the union.
        if (inParent.isNothing()) continue;
      }
    }
    r = r ? r->united(inParent) : inParent;
  }
  return r;
}

bool Container::hitTestContent(double lx, double ly) const { return graphics_.hitTest(lx, ly); }

bool Container::hitTestSubtree(double lx, double ly) const {
  if (mask()) {
    // Tested in global space, as the mask may have another parent. A miss rules out the children
    // and the graphics alike.
    Point g = localToGlobal({lx, ly});
    if (!mask()->hitTestPoint(g.x, g.y, true)) return false;
  }
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    const auto& c = *it;
    if (!c->visible() || c->maskedObject()) continue;
    // The child's matrix maps its space to this one, so the inverse takes the point down a level:
    // for a child moved by (30, 0), (50, 10) becomes (20, 10).
    Point p = c->matrix().inverted().apply(Point{lx, ly});
    if (c->hitTestSubtree(p.x, p.y)) return true;
  }
  return graphics_.hitTest(lx, ly);
}

void Container::drawContent(RenderContext& ctx) { graphics_.draw(ctx.cr); }

void Container::notifyStageChange(bool onStage) {
  Ref<Container> keep(this);
  DisplayObject::notifyStageChange(onStage);
  // Listeners may add or remove children during the walk, so it runs over a copy, whose references
  // also keep the children alive. The parent check skips those that have left in the meantime.
  auto snapshot = children_;
  for (auto& c : snapshot)
    if (c->parent() == this) c->notifyStageChange(onStage);
}

}  // namespace platform
