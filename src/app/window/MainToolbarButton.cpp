/*
 * Assembles a button from a three-piece frame, an optional icon and a label, and changes the
 * frame's look with the pointer. setIcon and setText both end in relayout, which works out the
 * inner width, stretches the middle piece, moves the right cap and redraws the transparent hit
 * area. The pointer handlers wait until the button is on a stage, because releases are heard on
 * the stage itself. The frame pieces and the text field are plain pointers into art_, so destroy()
 * nulls them before releasing it.
 */
#include "window/MainToolbarButton.h"

#include <cmath>
#include <utility>

#include "platform/core/Event.h"
#include "platform/display/MouseEvent.h"
#include "platform/display/Stage.h"
#include "platform/symbols/SymbolLibrary.h"

using namespace platform;

namespace window {
namespace {

// The frame's top and height in the drawing.
constexpr double kFrameTop = 1, kFrameHeight = 23;

}  // namespace

MainToolbarButton::MainToolbarButton() {
  art_ = SymbolLibrary::instance().create(kSymbol);
  if (art_) {
    addChild(art_);
    left_ = dynamic_cast<Symbol*>(art_->findByName("leftGraphic"));
    middle_ = dynamic_cast<Symbol*>(art_->findByName("middleGraphic"));
    right_ = dynamic_cast<Symbol*>(art_->findByName("rightGraphic"));
    theText_ = dynamic_cast<TextField*>(art_->findByName("theText"));
  }
  if (theText_) {
    theText_->setSelectable(false);
    theText_->setMouseEnabled(false);
    // Hidden, it still counts in the button's bounds: out of the way at the left.
    theText_->setVisible(false);
    theText_->setText("");
    theText_->setAutoSize(TextFieldAutoSize::Left);
    theText_->setX(0);
  }
  setMouseChildren(false);
  setFrame(0);
  relayout();
  addedSub_ = on(Event::ADDED_TO_STAGE, [this](Event& e) {
    if (e.target() == this) attach();
  });
  if (stage()) attach();
}

MainToolbarButton::~MainToolbarButton() = default;

void MainToolbarButton::attach() {
  // An active overSub_ means the handlers are already bound, so being added to a stage again
  // doesn't bind them twice.
  if (disposed() || overSub_.active()) return;
  overSub_ = on(MouseEvent::ROLL_OVER, [this](Event&) { doRollOver(); });
  outSub_ = on(MouseEvent::ROLL_OUT, [this](Event&) { doRollOut(); });
  downSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) { doMouseDown(); });
  if (Stage* s = stage())
    stageUpSub_ = s->on(MouseEvent::MOUSE_UP, [this](Event&) { doStageUp(); });
}

void MainToolbarButton::setFrame(int look) {
  frame_ = look;
  for (Symbol* g : {left_, middle_, right_}) {
    if (!g) continue;
    g->setVisible(look > 0);
    if (look > 0) g->gotoLook(look);
  }
}

void MainToolbarButton::doRollOver() {
  // A press outlives leaving the button: rolling out only flattens the frame, and coming back with
  // the mouse still down shows look 2 again.
  setFrame(pressed_ ? 2 : 1);
}

void MainToolbarButton::doRollOut() {
  setFrame(0);
}

void MainToolbarButton::doMouseDown() {
  pressed_ = true;
  setFrame(2);
}

// Heard on the stage, so a release away from the button also ends the press.
void MainToolbarButton::doStageUp() {
  pressed_ = false;
  setFrame(0);
}

void MainToolbarButton::setIcon(Ref<DisplayObject> icon) {
  if (icon_ && icon_->parent() == this) removeChild(icon_.get());
  icon_ = std::move(icon);
  if (icon_) {
    if (icon_->height() > kMaxIconHeight) {
      // A picture 30 high gets s = 0.5. Multiplying both existing scales keeps its proportions and
      // any scale it came with.
      const double s = kMaxIconHeight / icon_->height();
      icon_->setScaleX(icon_->scaleX() * s);
      icon_->setScaleY(icon_->scaleY() * s);
    }
    addChild(icon_);
    // Its box's top-left corner, wherever the picture's own origin lies.
    const Rect b = icon_->getBounds(this);
    // If the picture sits at x = 0 and its box starts at -8, the new x is 0 + 3 + 8 = 11, which
    // puts the box's left edge at 3.
    icon_->setPosition(icon_->x() + kIconX - b.x, icon_->y() + kIconY - b.y);
  }
  relayout();
}

void MainToolbarButton::setText(const std::string& label) {
  if (theText_) {
    theText_->setText(label);
    if (label.empty()) {
      theText_->setVisible(false);
      theText_->setX(0);
    } else {
      theText_->setVisible(true);
      theText_->setAutoSize(TextFieldAutoSize::Left);
    }
  }
  relayout();
}

std::string MainToolbarButton::text() const {
  return theText_ ? theText_->text() : std::string();
}

// With an icon 16 wide and a label 30.2 wide, the label starts at 3 + 16 + 4 = 23 and the inner
// width is 16 + 4 + 31 = 51. The middle is then scaled by 5.1, the right cap sits at 54 and the
// button is 57 wide.
void MainToolbarButton::relayout() {
  innerWidth_ = icon_ ? icon_->width() : kEmptyInner;
  if (theText_ && theText_->visible()) {
    theText_->setX(kCapWidth + innerWidth_ + kLabelGap);
    // Whole pixels, so the buttons that follow start on pixel boundaries.
    innerWidth_ += kLabelGap + std::ceil(theText_->width());
  }
  if (middle_) middle_->setScaleX(innerWidth_ / kMiddleArtWidth);
  if (right_) right_->setX(kCapWidth + innerWidth_);
  // Flat, the frame draws nothing: the whole button is still the pointer's target.
  graphics().clear();
  graphics().beginFill(0xffffff, 0);
  graphics().drawRect(0, kFrameTop, buttonWidth(), kFrameHeight);
  graphics().endFill();
}

void MainToolbarButton::destroy() {
  if (disposed()) return;
  Ref<MainToolbarButton> self(this);
  addedSub_.reset();
  overSub_.reset();
  outSub_.reset();
  downSub_.reset();
  stageUpSub_.reset();
  left_ = middle_ = right_ = nullptr;
  theText_ = nullptr;
  icon_ = nullptr;
  graphics().clear();
  removeChildren();
  art_ = nullptr;
  KVClip::destroy();
}

}  // namespace window
