/*
 * isDown is the state that draw() turns into colours, offsets and the glyph's look. A press picks
 * one of three paths: a toggle flips and clicks at once, a rapid-fire button clicks and starts a
 * timer, and a plain one waits for the release. Each of them activates through click().
 */
#include "objects/KVButton.h"

#include <cmath>

#include "Utils.h"
#include "assets/KVEvent.h"
#include "platform/display/InputEvents.h"
#include "platform/core/Ref.h"

using namespace platform;

KVButton::KVButton(const std::string& label, double fontSize) {
  face_ = make<Shape>();
  addChild(face_);
  tf_ = make<KVTextField>(fontSize, upTextColor);
  tf_->setText(label);
  addChild(tf_);
  // The button is the target of every press on it, label and glyph included.
  setMouseChildren(false);
  setButtonMode(true);
  draw();
  pressSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) { doMouseDown(); });
}

KVButton::~KVButton() = default;

void KVButton::turnOn() {
  isDown = true;
  draw();
}

void KVButton::turnOff() {
  isDown = false;
  draw();
}

void KVButton::addGraphic(Ref<KVButtonImage> glyph) {
  // A replaced glyph is only taken off the button, not destroyed. Passing the same glyph again
  // skips the removal.
  if (glyph_ && glyph_ != glyph && glyph_->parent() == this) removeChild(glyph_.get());
  glyph_ = std::move(glyph);
  if (!glyph_) {
    draw();
    return;
  }
  glyph_->isDown = isDown;
  glyph_->draw();
  addChild(glyph_);  // above the label
  draw();
}

void KVButton::sizeToTFWidth() {
  setWidth(tf_->width() + 16);
}

void KVButton::setWidth(double w) {
  drawnW_ = w;
  draw();
}

void KVButton::setHeight(double h) {
  drawnH_ = h;
  draw();
}

void KVButton::draw() {
  const double w = drawnW_, h = drawnH_;
  // The face's offset from the base, up and to the left: angleHeight 5.7 gives -5 when up, while
  // down is fixed at -2.
  const double o = isDown ? -2 : -std::trunc(angleHeight);
  const std::uint32_t faceColor = Utils::colorValue(isDown ? downColor : upColor);
  const std::uint32_t bevelColor = Utils::colorValue(isDown ? downBorderColor : upBorderColor);

  Graphics& g = face_->graphics();
  g.clear();
  g.lineStyle(pinlineSize, Utils::colorValue(lineColor));
  // Base, then the raised face over it.
  g.beginFill(faceColor);
  g.drawRect(0, 0, w, h);
  g.endFill();
  g.beginFill(faceColor);
  g.drawRect(o, o, w, h);
  g.endFill();
  // The two bevel strips joining the face to the base: bottom, then right.
  g.beginFill(bevelColor);
  g.moveTo(o, h + o);
  // At 100 by 100 with o = -5 this strip runs (-5, 95), (95, 95), (100, 100), (0, 100).
  g.lineTo(w + o, h + o);
  g.lineTo(w, h);
  g.lineTo(0, h);
  g.lineTo(o, h + o);
  g.endFill();
  g.beginFill(bevelColor);
  g.moveTo(w + o, o);
  g.lineTo(w, 0);
  g.lineTo(w, h);
  g.lineTo(w + o, h + o);
  g.lineTo(w + o, o);
  g.endFill();

  // The label's lift is fixed: it does not follow angleHeight.
  tf_->setTextColor(Utils::colorValue(isDown ? downTextColor : upTextColor));
  const double lift = isDown ? -2 : -5;
  tf_->setX(w / 2 - tf_->width() / 2 + lift);
  tf_->setY(h / 2 - tf_->height() / 2 + lift);

  if (glyph_) {
    glyph_->isDown = isDown;
    glyph_->draw();
    // Centred on the offset face, so unlike the label the glyph follows angleHeight.
    glyph_->setX(o + w / 2 - glyph_->width() / 2);
    glyph_->setY(o + h / 2 - glyph_->height() / 2);
  }
}

void KVButton::click() {
  if (disposed()) return;
  KVEvent e(KVEvent::CLICK);
  dispatchEvent(e);
}

void KVButton::doMouseDown() {
  if (disposed()) return;
  Ref<KVButton> self(this);  // a click handler may close the button's owner
  // Tested first, so a button with both flags set acts as a toggle: no release is awaited and no
  // timer starts.
  if (isPushbutton) {
    isDown = !isDown;
    draw();
    click();
    return;
  }
  isDown = true;
  draw();
  // The stage sends the release here, wherever the pointer is by then.
  releaseSub_ = on(MouseEvent::MOUSE_UP, [this](Event&) { doMouseUp(); });
  if (isRapidFire) {
    stopRepeat();
    repeatTimer_ = make<Timer>(rapidFireSpeed);
    repeatSub_ = repeatTimer_->on(Timer::TIMER, [this](Event&) {
      Ref<KVButton> keep(this);
      click();
    });
    // Started before the first click: if a handler destroys the button, destroy() finds the timer
    // and stops it. In the other order it would start on a destroyed button.
    repeatTimer_->start();
    click();
  }
}

void KVButton::doMouseUp() {
  Ref<KVButton> self(this);
  releaseSub_.reset();
  isDown = false;
  draw();
  stopRepeat();
  // A rapid-fire button already clicked on the press. The up state is drawn before this, so
  // listeners of a plain click see isDown false.
  if (!isRapidFire) click();
}

void KVButton::stopRepeat() {
  repeatSub_.reset();
  if (repeatTimer_) repeatTimer_->stop();
  repeatTimer_ = nullptr;
}

void KVButton::destroy() {
  if (disposed()) return;
  Ref<KVButton> self(this);
  pressSub_.reset();
  releaseSub_.reset();
  stopRepeat();
  // The glyph held at this point is destroyed with the button, so an owner should not go on using
  // it.
  if (glyph_) glyph_->destroy();
  KVClip::destroy();
}
