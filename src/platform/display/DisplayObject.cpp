/*
 * Turns property changes into redraw requests and walks the parent chain for coordinates, bounds,
 * hit tests and events. Setters store a value and call invalidate(), which reports the area last
 * painted and lists the object in the shared RenderState. Coordinate work goes through
 * concatenatedMatrix(), computed afresh from the parents on each call. Parent and mask owner are
 * raw back pointers, so dispose() and the destructor have links to undo.
 */
#include "platform/display/DisplayObject.h"

#include <cmath>

#include "platform/display/Container.h"
#include "platform/display/InputEvents.h"
#include "platform/display/Stage.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/display/RenderState.h"

namespace platform {

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject() {
  // The mask may outlive this object through another Ref, and its raw owner pointer would then
  // dangle.
  if (mask_) mask_->setMaskOwnerInternal(nullptr);
}

// Called at every property change: one slot lookup, and without a runtime (an object
// outliving the program's) nothing to do.
void DisplayObject::invalidate() {
  RenderState* s = RenderState::current();
  if (!s) return;
  s->needed = true;
  if (s->all) return;
  // The old area is added even when the object is already listed or dying, because its former
  // pixels must be drawn again whether or not it still appears.
  s->addOldArea(painted_);
  // changed_ limits the object to one entry until the flag is cleared.
  if (!changed_ && !dying()) {
    changed_ = true;
    s->changed.emplace_back(this);
  }
}
bool DisplayObject::renderNeeded() {
  RenderState* s = RenderState::current();
  return s && s->needed;
}
void DisplayObject::clearRenderNeeded() {
  if (RenderState* s = RenderState::current()) s->drawn();
}
void DisplayObject::requestRender() {
  if (RenderState* s = RenderState::current()) s->everything();
}

void DisplayObject::setX(double v) {
  if (v == x_) return;
  x_ = v;
  invalidate();
}
void DisplayObject::setY(double v) {
  if (v == y_) return;
  y_ = v;
  invalidate();
}
void DisplayObject::setScaleX(double v) {
  if (v == scaleX_) return;
  scaleX_ = v;
  invalidate();
}
void DisplayObject::setScaleY(double v) {
  if (v == scaleY_) return;
  scaleY_ = v;
  invalidate();
}
void DisplayObject::setRotation(double deg) {
  // Kept in -180..180 like the rest of the system expects.
  double r = std::fmod(deg, 360.0);
  // fmod leaves less than a full turn, so one correction is enough: 270 becomes -90 and -190
  // becomes 170, while 180 and -180 stay.
  if (r > 180) r -= 360;
  if (r < -180) r += 360;
  if (r == rotation_) return;
  rotation_ = r;
  invalidate();
}
void DisplayObject::setAlpha(double v) {
  if (v == alpha_) return;
  alpha_ = v;
  invalidate();
}
void DisplayObject::setVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  invalidate();
}

void DisplayObject::setMask(Ref<DisplayObject> m) {
  if (m == mask_) return;
  // A mask is not drawn where it stands: the old one shows again, the new one no more.
  if (mask_) {
    mask_->setMaskOwnerInternal(nullptr);
    mask_->invalidate();
  }
  mask_ = std::move(m);
  if (mask_) {
    mask_->invalidate();
    mask_->setMaskOwnerInternal(this);
    // A mask moves with its own parents, which know nothing of what it masks.
    if (RenderState* s = RenderState::current()) s->masks.emplace_back(mask_.get());
  }
  invalidate();
}

void DisplayObject::setColorTransform(const ColorTransform& ct) {
  colorTransform_ = ct;
  invalidate();
}

void DisplayObject::setFilters(std::vector<GlowFilter> f) {
  filters_ = std::move(f);
  invalidate();
}

Stage* DisplayObject::stage() const {
  const DisplayObject* r = root();
  return dynamic_cast<Stage*>(const_cast<DisplayObject*>(r));
}

DisplayObject* DisplayObject::root() const {
  const DisplayObject* o = this;
  while (o->parent_) o = o->parent_;
  return const_cast<DisplayObject*>(o);
}

Matrix DisplayObject::matrix() const {
  // Reads the stored position, so a subclass that overrides x() or y() to snap what is displayed
  // does not alter the matrix.
  return Matrix::fromTransform(DisplayObject::x_, DisplayObject::y_, scaleX_, scaleY_, rotation_);
}

Matrix DisplayObject::concatenatedMatrix() const {
  Matrix m = matrix();
  // Each parent goes on the left and so applies last: a child at x 10 under a parent at x 100 with
  // scale 2 has its origin at 120.
  for (const DisplayObject* p = parent_; p; p = p->parent_) m = p->matrix() * m;
  return m;
}

Point DisplayObject::localToGlobal(Point p) const { return concatenatedMatrix().apply(p); }
Point DisplayObject::globalToLocal(Point p) const {
  return concatenatedMatrix().inverted().apply(p);
}

double DisplayObject::mouseX() const {
  Stage* s = stage();
  if (!s) return 0;
  return globalToLocal({s->stageMouseX(), s->stageMouseY()}).x;
}
double DisplayObject::mouseY() const {
  Stage* s = stage();
  if (!s) return 0;
  return globalToLocal({s->stageMouseX(), s->stageMouseY()}).y;
}

Rect DisplayObject::getBounds(const DisplayObject* targetSpace) const {
  auto b = subtreeBounds();
  if (!b) return {};
  if (!targetSpace || targetSpace == this) return *b;
  // own space → stage → target space
  Matrix toTarget = targetSpace->concatenatedMatrix().inverted() * concatenatedMatrix();
  // Both matrices lead to an outermost ancestor, so the result has meaning only when the two
  // objects share it.
  return toTarget.apply(*b);
}

double DisplayObject::width() const {
  auto b = subtreeBounds();
  if (!b) return 0;
  return matrix().apply(*b).width;
}

double DisplayObject::height() const {
  auto b = subtreeBounds();
  if (!b) return 0;
  return matrix().apply(*b).height;
}

void DisplayObject::setWidth(double w) {
  auto b = subtreeBounds();
  if (!b || b->width <= 0) return;
  // Without rotation the scale follows directly: bounds 50 wide set to 100 give scaleX 2, whatever
  // it was before. Otherwise the present scale is multiplied by wanted over current width.
  if (rotation_ == 0) {
    setScaleX(w / b->width);
    return;
  }
  double cur = width();
  if (cur > 0) setScaleX(scaleX_ * w / cur);
}

void DisplayObject::setHeight(double h) {
  auto b = subtreeBounds();
  if (!b || b->height <= 0) return;
  if (rotation_ == 0) {
    setScaleY(h / b->height);
    return;
  }
  double cur = height();
  if (cur > 0) setScaleY(scaleY_ * h / cur);
}

bool DisplayObject::hitTestPoint(double stageX, double stageY, bool shapeFlag) const {
  Point lp = globalToLocal({stageX, stageY});
  if (!shapeFlag) {
    auto b = subtreeBounds();
    if (!b) return false;
    // The box is tested in stage space, so the empty corners around a turned shape count as hits.
    Rect g = concatenatedMatrix().apply(*b);
    return g.contains(stageX, stageY);
  }
  return hitTestSubtree(lp.x, lp.y);
}

bool DisplayObject::hitTestSubtree(double lx, double ly) const {
  if (mask_) {
    // The mask may sit elsewhere in the tree, so the point reaches it through global coordinates.
    Point g = localToGlobal({lx, ly});
    if (!mask_->hitTestPoint(g.x, g.y, true)) return false;
  }
  return hitTestContent(lx, ly);
}

bool DisplayObject::dispatchEvent(Event& e) {
  // The path is fixed when the event starts; everyone on it stays alive until it ends.
  std::vector<Ref<DisplayObject>> path;
  path.emplace_back(this);
  if (e.bubbles())
    for (Container* p = parent_; p; p = p->parent()) path.emplace_back(p);
  e.setTarget(this);
  auto* me = dynamic_cast<MouseEvent*>(&e);
  if (me) {
    // Local coordinates are those of the target; parents on the path see the same values.
    Point lp = globalToLocal({me->stageX, me->stageY});
    me->localX = lp.x;
    me->localY = lp.y;
  }
  for (auto& o : path) {
    // A target destroyed by a listener ends the dispatch.
    if (disposed() || o->disposed()) break;
    o->notifyListeners(e);
    if (e.propagationStopped()) break;
  }
  return !e.isDefaultPrevented();
}

void DisplayObject::notifyStageChange(bool onStage) {
  dispatch(onStage ? Event::ADDED_TO_STAGE : Event::REMOVED_FROM_STAGE);
}

void DisplayObject::dispose() {
  // removeChild() may drop the last Ref, so this one keeps the object alive to the end. Listeners
  // go first and therefore hear nothing of the removal.
  Ref<DisplayObject> keep(this);
  markDisposed();
  removeAllListeners();
  if (parent_) parent_->removeChild(this);
}

}  // namespace platform
