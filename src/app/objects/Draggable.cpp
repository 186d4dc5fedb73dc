/*
 * A press stores the grip and opens two subscriptions, for moves and for the release. They last
 * until the release or destroy(), and dragging() reads the first of them.
 */
#include "objects/Draggable.h"

#include "platform/display/InputEvents.h"
#include "platform/symbols/SymbolLibrary.h"
#include "platform/core/Ref.h"

using namespace platform;

Draggable::Draggable(const std::string& symbolName) {
  if (!symbolName.empty()) {
    art_ = SymbolLibrary::instance().create(symbolName);
    if (art_) addChild(art_);
  }
  setMouseChildren(false);
  setButtonMode(true);
  pressSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) { doMouseDown(); });
}

Draggable::~Draggable() = default;

void Draggable::doMouseDown() {
  Ref<Draggable> self(this);
  grip_ = {mouseX(), mouseY()};
  // The stage sends the clip every move and the release until the button goes up.
  moveSub_ = on(MouseEvent::MOUSE_MOVE, [this](Event&) { doDrag(); });
  releaseSub_ = on(MouseEvent::MOUSE_UP, [this](Event&) { doMouseUp(); });
  dispatch(START_DRAG);
}

void Draggable::doDrag() {
  Container* p = parent();
  if (!p) return;
  Ref<Draggable> self(this);
  // The grip in the parent's units, measured from the clip's origin.
  const double gx = grip_.x * scaleX(), gy = grip_.y * scaleY();
  // The grip is in the clip's unscaled units: gripped at 10 with scaleX 2 and the parent's pointer
  // at 120, x becomes 120 - 20 = 100. A disabled axis keeps its present value.
  const double nx = dragX ? p->mouseX() - gx : x();
  const double ny = dragY ? p->mouseY() - gy : y();
  if (useCollisionDetection) {
    collisionMove(nx, ny);
  } else {
    setX(nx);
    setY(ny);
  }
  dispatch(DO_DRAG);
}

void Draggable::doMouseUp() {
  Ref<Draggable> self(this);
  // Dropped before the event, so listeners of END_DRAG already find dragging() false.
  moveSub_.reset();
  releaseSub_.reset();
  dispatch(END_DRAG);
}

void Draggable::destroy() {
  if (disposed()) return;
  Ref<Draggable> self(this);
  pressSub_.reset();
  moveSub_.reset();
  releaseSub_.reset();
  KVClip::destroy();
}
