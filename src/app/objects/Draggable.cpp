#include "objects/Draggable.h"

#include "applications/DocClassBaseMaster.h"
#include "platform/display/InputEvents.h"
#include "platform/display/Stage.h"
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
  if (destroyed_) return;
  Ref<Draggable> self(this);
  grip_ = {mouseX(), mouseY()};
  frameSub_ = on(Event::ENTER_FRAME, [this](Event&) { doDragFrame(); });
  if (Stage* s = DocClassBaseMaster::appStage())
    releaseSub_ = s->on(MouseEvent::MOUSE_UP, [this](Event&) { doMouseUp(); });
  dispatch(START_DRAG);
}

void Draggable::doDragFrame() {
  Container* p = parent();
  if (!p) return;
  Ref<Draggable> self(this);
  // The grip in the parent's units, measured from the clip's origin.
  const double gx = grip_.x * scaleX(), gy = grip_.y * scaleY();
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
  frameSub_.reset();
  releaseSub_.reset();
  dispatch(END_DRAG);
}

void Draggable::destroy() {
  if (destroyed_) return;
  Ref<Draggable> self(this);
  destroyed_ = true;
  pressSub_.reset();
  frameSub_.reset();
  releaseSub_.reset();
  KVClip::destroy();
}
