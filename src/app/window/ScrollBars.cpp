/*
 * Lays out a window's scroll bars and keeps the content offset, the two fractions and the slider
 * positions in step. The window writes sizes and fractions; refreshScrollBars then decides which
 * bars show, sizes clip, tracks and sliders, and applies the fractions through moveSliders and
 * moveContent. A press runs the other way: step moves the content, computePercentage reads the
 * fractions back from it, and moveSliders follows. These moves rely on lengths stored by the last
 * refresh, so a change of size needs a refresh before them.
 */
#include "window/ScrollBars.h"

#include <algorithm>
#include <cmath>

#include "platform/display/MouseEvent.h"
#include "platform/display/Stage.h"
#include "platform/symbols/SymbolLibrary.h"
#include "window/HorizontalScrollSlider.h"
#include "window/SkinParts.h"
#include "window/SliderBack.h"
#include "window/VerticalScrollSlider.h"
#include "window/Win.h"
#include "window/XPwinBtn.h"

using namespace platform;

namespace window {

namespace {

// Swaps a named part of the bar's drawing for a working control. The result is null when the
// drawing lacks the part, so users of the controls test for that.
template <class T>
Ref<T> replace(Symbol* bar, const char* name) {
  Symbol* part = SkinParts::part(bar, name);
  return part ? T::replacing(*part) : nullptr;
}

}  // namespace

ScrollBars::ScrollBars() {
  SymbolLibrary& lib = SymbolLibrary::instance();
  vBars_ = lib.create("ScrollBarVertical");
  hBars_ = lib.create("ScrollBarHorizontal");
  corner_ = lib.create("ScrollBarCorner");
  for (auto* bar : {vBars_.get(), hBars_.get(), corner_.get()})
    if (bar) addChild(Ref<DisplayObject>(bar));
  if (vBars_) {
    vTrack_ = SkinParts::find(vBars_.get(), "sliderBack");
    zoneBottom_ = replace<SliderBack>(vBars_.get(), "sliderBackBottom");
    zoneTop_ = replace<SliderBack>(vBars_.get(), "sliderBackTop");
    vSlider_ = replace<VerticalScrollSlider>(vBars_.get(), "slider");
    upBtn_ = replace<XPwinBtn>(vBars_.get(), "upBtn");
    downBtn_ = replace<XPwinBtn>(vBars_.get(), "downBtn");
  }
  if (hBars_) {
    hTrack_ = SkinParts::find(hBars_.get(), "sliderBack");
    zoneRight_ = replace<SliderBack>(hBars_.get(), "sliderBackRight");
    zoneLeft_ = replace<SliderBack>(hBars_.get(), "sliderBackLeft");
    hSlider_ = replace<HorizontalScrollSlider>(hBars_.get(), "slider");
    leftBtn_ = replace<XPwinBtn>(hBars_.get(), "leftBtn");
    rightBtn_ = replace<XPwinBtn>(hBars_.get(), "rightBtn");
  }
  // Comes after the parts are replaced: the presses are bound once, to the controls that exist at
  // this point.
  setType("xp");
}

ScrollBars::~ScrollBars() = default;

void ScrollBars::setType(const std::string& type) {
  if (type != "xp") return;
  scrollType_ = type;
  vBtnW = 16;
  vBtnH = 17;
  hBtnH = 16;
  hBtnW = 17;
  cornerSize = 16;
  minSliderSize = 10;
  SkinParts::gotoLook(vBars_.get(), 1);
  SkinParts::gotoLook(hBars_.get(), 1);
  for (auto* zone : {zoneTop_.get(), zoneBottom_.get(), zoneLeft_.get(), zoneRight_.get()})
    if (zone) zone->showLook(SliderBack::kNormal);
  // Calling setType again resets metrics and looks but must not bind a second time, or one press
  // would start several holds.
  if (bound_) return;
  bound_ = true;
  auto bind = [this](DisplayObject* part, Step s) {
    if (!part) return;
    presses_.push_back(
        part->on(MouseEvent::MOUSE_DOWN, [this, part, s](Event&) { hold(part, s); }));
  };
  bind(upBtn_.get(), Step::Up);
  bind(downBtn_.get(), Step::Down);
  bind(leftBtn_.get(), Step::Left);
  bind(rightBtn_.get(), Step::Right);
  bind(zoneTop_.get(), Step::PageUp);
  bind(zoneBottom_.get(), Step::PageDown);
  bind(zoneLeft_.get(), Step::PageLeft);
  bind(zoneRight_.get(), Step::PageRight);
}

void ScrollBars::setMouseUp() {
  Stage* stage = Stage::current();
  // Without a current stage nothing is bound, and a hold would have no release to end it.
  if (!stage) return;
  stageUp_ = stage->on(MouseEvent::MOUSE_UP, [this](Event&) { stopRepeat(); });
  if (vSlider_) vSlider_->setMouseOut();
  if (hSlider_) hSlider_->setMouseOut();
  for (auto* btn : {upBtn_.get(), downBtn_.get(), leftBtn_.get(), rightBtn_.get()})
    if (btn) btn->setMouseOut();
  for (auto* zone : {zoneTop_.get(), zoneBottom_.get(), zoneLeft_.get(), zoneRight_.get()})
    if (zone) zone->doSetMouseUp();
}

// Each bar takes room that can make the other necessary. In a 200 × 100 window with content 190 ×
// 300, the height shows the vertical bar; 190 then exceeds 200 - 17 = 183, so the horizontal one
// shows too, leaving 184 × 84 visible. One check each way is enough, since a bar added here was
// caused by the other.
ScrollBars::Shown ScrollBars::shown() const {
  const double W = winW, H = winH;
  bool h = contentW > W;
  bool v = contentH > H;
  // The other bar's room counts as an arrow's length here, not as the bar's thickness.
  if (v && contentW > W - vBtnH) h = true;
  if (h && contentH > H - hBtnW) v = true;
  return {v, h, v ? W - vBtnW : W, h ? H - hBtnH : H};
}

void ScrollBars::refreshScrollBars() {
  const double W = winW, H = winH;
  if (vBars_) vBars_->setX(W);
  if (hBars_) hBars_->setY(H);
  if (corner_) corner_->setPosition(W, H);

  Shown s = shown();
  vShown_ = s.v;
  hShown_ = s.h;
  vw_ = s.vw;
  vh_ = s.vh;
  const bool both = s.v && s.h;
  if (downBtn_) downBtn_->setY(H - vBtnH - (both ? hBtnH : 0));
  if (rightBtn_) rightBtn_->setX(W - hBtnW - (both ? vBtnW : 0));
  if (corner_) corner_->setVisible(both);

  if (win_)
    if (DisplayObject* clip = win_->contentMask()) {
      clip->setWidth(vw_);
      clip->setHeight(vh_);
    }

  // The track lies between the two arrows. At H = 100 with both bars, the down arrow is at 100 -
  // 17 - 16 = 67 and the track is 67 - 17 = 50 long.
  lv_ = (downBtn_ ? downBtn_->y() : H - vBtnH) - vBtnH;
  lh_ = (rightBtn_ ? rightBtn_->x() : W - hBtnW) - hBtnW;
  if (vBars_) vBars_->setVisible(s.v);
  if (hBars_) hBars_->setVisible(s.h);
  SkinParts::stretchHeight(vTrack_, lv_);
  SkinParts::stretchWidth(hTrack_, lh_);

  // The slider takes the visible share of the track: 84 of 300 on a track of 50 gives 14. For
  // content 840 high it would be 5 and is raised to the minimum of 10. Empty content counts as
  // fully visible, which also avoids dividing by zero.
  const double rv = contentH > 0 ? vh_ / contentH : 1;
  const double rh = contentW > 0 ? vw_ / contentW : 1;
  sv_ = std::max(rv * lv_, minSliderSize);
  sh_ = std::max(rh * lh_, minSliderSize);
  if (vSlider_) vSlider_->setSize(sv_);
  if (hSlider_) hSlider_->setSize(sh_);
  moveSliders();
  moveContent();
}

void ScrollBars::moveSliders() {
  // The slider travels over the track less its own length: at fraction 0.5, track 50 and slider
  // 14, it sits at 17 + 18 = 35. The outer max keeps it off the arrow when the track is shorter
  // than the slider.
  const double top = std::max(vBtnH, vBtnH + vScrollingPercentage * (lv_ - sv_));
  if (vSlider_) vSlider_->setY(top);
  if (zoneTop_) {
    // The upper zone reaches from the track's top down to the slider, so it shrinks as
    // the slider comes up; the lower one lies under the whole track.
    zoneTop_->setY(vBtnH);
    zoneTop_->setVisible(top - vBtnH > 0);
    if (top - vBtnH > 0) SkinParts::stretchHeight(zoneTop_.get(), top - vBtnH);
  }
  if (zoneBottom_) {
    zoneBottom_->setY(vBtnH);
    SkinParts::stretchHeight(zoneBottom_.get(), lv_);
  }
  const double left = std::max(hBtnW, hBtnW + hScrollingPercentage * (lh_ - sh_));
  if (hSlider_) hSlider_->setX(left);
  if (zoneLeft_) {
    zoneLeft_->setX(hBtnW);
    zoneLeft_->setVisible(left - hBtnW > 0);
    if (left - hBtnW > 0) SkinParts::stretchWidth(zoneLeft_.get(), left - hBtnW);
  }
  if (zoneRight_) {
    zoneRight_->setX(hBtnW);
    SkinParts::stretchWidth(zoneRight_.get(), lh_);
  }
}

void ScrollBars::moveContent() {
  if (!win_) return;
  Container* inside = win_->inside();
  if (!inside) return;
  // Offsets run from 0 down to minus the overflow: 300 high content in 84 visible, at fraction
  // 0.5, goes to -108. Content that fits returns to 0.
  const double ox = contentW - vw_, oy = contentH - vh_;
  inside->setX(ox > 0 ? -hScrollingPercentage * ox : 0);
  inside->setY(oy > 0 ? -vScrollingPercentage * oy : 0);
}

void ScrollBars::computePercentage() {
  if (!win_) return;
  Container* inside = win_->inside();
  if (!inside) return;
  // Measures afresh instead of using vw_ and vh_, so the fractions suit the current sizes even
  // before a refresh. An offset of -108 over 216 of overflow gives 0.5; if the content has shrunk
  // to leave only 100, the result is capped at 1.
  Shown s = shown();
  const double ox = contentW - s.vw, oy = contentH - s.vh;
  hScrollingPercentage = ox > 0 ? std::min(1.0, std::fabs(inside->x()) / ox) : 0;
  vScrollingPercentage = oy > 0 ? std::min(1.0, std::fabs(inside->y()) / oy) : 0;
}

void ScrollBars::hold(DisplayObject* part, Step s) {
  held_ = part;
  heldStep_ = s;
  // Ends an earlier hold first, so two timers never step together. The new hold steps at once,
  // again after 500 ms, then every 50 ms.
  stopRepeat();
  repeat_ = make<Timer>(kHoldDelayMs, 1);
  repeatSub_ = repeat_->on(Timer::TIMER, [this](Event&) {
    // After the delay the step repeats quickly until the release.
    repeat_ = make<Timer>(kRepeatMs, 0);
    repeatSub_ = repeat_->on(Timer::TIMER, [this](Event&) { step(); });
    repeat_->start();
    step();
  });
  repeat_->start();
  step();
}

void ScrollBars::stopRepeat() {
  if (repeat_) repeat_->stop();
  repeatSub_.reset();
  repeat_ = nullptr;
}

// Tests the part's box, not what is drawn over it. The upper and left zones end at the slider, so
// paging stops once the slider reaches the pointer; the lower and right zones span the whole
// track, so theirs can run on to the end.
bool ScrollBars::pointerOnHeld() const {
  Stage* stage = Stage::current();
  if (!held_ || !stage || !held_->visible() || held_->stage() != stage) return false;
  Rect b = held_->getBounds(stage);
  const double x = stage->stageMouseX(), y = stage->stageMouseY();
  return x >= b.x && x < b.right() && y >= b.y && y < b.bottom();
}

void ScrollBars::step() {
  // Sliding off the held part pauses the repetition; sliding back resumes it.
  if (!win_ || !pointerOnHeld()) return;
  Container* inside = win_->inside();
  if (!inside) return;
  // The overflow is floored at 0 so that -ox and -oy are valid end limits. With oy = 216 and y =
  // -200, an arrow step of 30 down stops at -216, not -230.
  const double ox = std::max(0.0, contentW - vw_), oy = std::max(0.0, contentH - vh_);
  const double arrow = win_->scrollStep;
  double x = inside->x(), y = inside->y();
  switch (heldStep_) {
    case Step::Up:
      y = std::min(0.0, y + arrow);
      break;
    case Step::Down:
      y = std::max(-oy, y - arrow);
      break;
    case Step::Left:
      x = std::min(0.0, x + arrow);
      break;
    case Step::Right:
      x = std::max(-ox, x - arrow);
      break;
    case Step::PageUp:
      y = std::min(0.0, y + vh_);
      break;
    case Step::PageDown:
      y = std::max(-oy, y - vh_);
      break;
    case Step::PageLeft:
      x = std::min(0.0, x + vw_);
      break;
    case Step::PageRight:
      x = std::max(-ox, x - vw_);
      break;
  }
  inside->setX(x);
  inside->setY(y);
  // The fractions must be updated before moveSliders, which places the sliders from them.
  computePercentage();
  moveSliders();
}

void ScrollBars::destroy() {
  if (disposed()) return;
  // Holds the object until teardown ends, in case removing its parts drops the last outside
  // reference.
  Ref<ScrollBars> self(this);
  presses_.clear();
  for (auto* btn : {upBtn_.get(), downBtn_.get(), leftBtn_.get(), rightBtn_.get()})
    if (btn) btn->destroy();
  for (auto* zone : {zoneTop_.get(), zoneBottom_.get(), zoneLeft_.get(), zoneRight_.get()})
    if (zone) zone->destroy();
  if (vSlider_) vSlider_->destroy();
  if (hSlider_) hSlider_->destroy();
  upBtn_ = downBtn_ = leftBtn_ = rightBtn_ = nullptr;
  zoneTop_ = zoneBottom_ = zoneLeft_ = zoneRight_ = nullptr;
  vSlider_ = nullptr;
  hSlider_ = nullptr;
  stopRepeat();
  held_ = nullptr;
  stageUp_.reset();
  win_ = nullptr;
  vTrack_ = hTrack_ = nullptr;
  removeChildren();
  vBars_ = hBars_ = corner_ = nullptr;
  KVClip::destroy();
}

}  // namespace window
