/*
 * Builds its children once in the constructor, puts itself on the current stage and leaves all
 * geometry to resize(), which computes everything afresh from the stage size and so may run any
 * number of times. A click goes through doClick() to destroy(). The closed_ flag ties these
 * together: once destroy() has set it, all three return at once.
 */
#include "objects/Alert.h"

#include <cmath>

#include "Utils.h"
#include "assets/KVEvent.h"
#include "platform/display/InputEvents.h"
#include "platform/display/Stage.h"
#include "platform/core/Ref.h"

using namespace platform;

Alert::Alert(const std::string& message, bool scrolling) : Alert(message, scrolling, true) {}

// The size and colour fields are read only here, so assigning them after construction does not
// change an alert already built.
Alert::Alert(const std::string& message, bool scrolling, bool closeOnClick) {
  const int size = Utils::fontSizeConversion(fontSize);
  background_ = Utils::fill("000000");
  background_->setAlpha(kBackdropAlpha);
  addChild(background_);
  box_ = Utils::fill(boxColor);
  addChild(box_);
  if (scrolling) {
    scrollArea_ = make<ui::ScrollContainer>("333333", 1);
    // A little air between the text and the area's edge.
    scrollArea_->setPadding(10);
    scrollArea_->makeTextField(size, fontColor);
    scrollArea_->setMultiline(true);
    scrollArea_->setWordwrap(true);
    scrollArea_->setHtmlText(message);
    addChild(scrollArea_);
  } else {
    tf_ = Utils::tf(size, fontColor, "center");
    tf_->setMultiline(true);
    tf_->setWordWrap(true);
    tf_->setSelectable(false);
    tf_->setHtmlText(message);
    addChild(tf_);
  }
  buttonHolder_ = make<KVClip>();
  addChild(buttonHolder_);

  if (closeOnClick) clickSub_ = on(MouseEvent::CLICK, [this](Event&) { doClick(); });
  if (Stage* s = overlayStage()) {
    // The hub's KVEvent::RESIZE, raised after its own layout, bubbles to the stage.
    resizeSub_ = s->on(KVEvent::RESIZE, [this](Event&) { resize(); });
    s->addChild(Ref<DisplayObject>(this));
  }
  // During construction this runs Alert's own resize() with an empty button row. A subclass that
  // adds buttons has to lay out again afterwards.
  resize();
}

Alert::~Alert() = default;

Stage* Alert::overlayStage() const {
  return Stage::current();
}

void Alert::doClick() {
  if (closed_) return;
  // Keeps the alert alive through the event and the closing. A listener may already have called
  // destroy(), and the second call then does nothing.
  Ref<Alert> self(this);
  dispatchEvent(KVEvent(KVEvent::COMPLETE));
  destroy();
}

void Alert::resize() {
  if (closed_) return;
  Stage* s = overlayStage();
  if (!s) return;
  const double W = s->stageWidth(), H = s->stageHeight();
  const double m = kBoxMargin;

  background_->setPosition(0, 0);
  background_->setWidth(W);
  background_->setHeight(H);

  // The message's box: the text field (growing with the message) or the scroll area.
  double mx, my, mw, mh;
  if (scrollArea_) {
    scrollArea_->setWidth(std::trunc(W / 2));
    scrollArea_->setHeight(std::trunc(H / 2));
    mw = scrollArea_->width();
    mh = scrollArea_->height();
    scrollArea_->setX(W / 2 - mw / 2);
    scrollArea_->setY(H / 2 - mh / 2 - m);
    mx = scrollArea_->x();
    my = scrollArea_->y();
  } else {
    tf_->setWidth(W / 2);
    mw = tf_->width();
    mh = tf_->height();
    tf_->setX(W / 2 - mw / 2);
    tf_->setY(H / 2 - mh / 2);
    mx = tf_->x();
    my = tf_->y();
  }

  // The row's height is read on each layout because subclasses fill it later; with no buttons it
  // adds nothing to the box.
  const double r = buttonHolder_->height();
  const double r2 = 2 * r;
  buttonHolder_->setY(scrollArea_ ? my + mh + r / 2 : my + mh + r);

  double boxW;
  if (scrollArea_) {
    boxW = 1.2 * mw;
  } else {
    boxW = mw + 2 * m;
    if (boxW < buttonHolder_->width()) boxW = 1.1 * buttonHolder_->width();
  }
  // For a plain message 40 high at y 280 with buttons 30 high, the row sits at 350 and ends at
  // 380. The box is 40 + 100 + 60 = 200 high from 230 to 430, leaving the same 50 below the row as
  // above the message.
  const double boxH = scrollArea_ ? mh + m + r2 : mh + 2 * m + r2;
  box_->setWidth(boxW);
  box_->setHeight(boxH);
  box_->setPosition(mx - m, my - m);

  if (scrollArea_) setChildIndex(scrollArea_.get(), numChildren() - 1);
  buttonHolder_->setX(box_->x() + boxW / 2 - buttonHolder_->width() / 2);
}

void Alert::destroy() {
  if (closed_) return;
  Ref<Alert> self(this);
  // Set before anything is taken apart, so a call that comes back here during the teardown returns
  // at once.
  closed_ = true;
  clickSub_.reset();
  resizeSub_.reset();
  if (parent()) parent()->removeChild(this);
  if (scrollArea_) scrollArea_->destroy();
  removeChildren();
  KVClip::destroy();
}
