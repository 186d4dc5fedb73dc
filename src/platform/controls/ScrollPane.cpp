/*
 * Shows content through a masked window and scrolls it by moving the holder it sits in. update()
 * measures the content, decides which bars show, clamps the position and passes the results to the
 * bars, mask and frame. Bars, wheel and content drags all go through userScrollTo, which raises
 * SCROLL; the position setters move the content quietly. The content is measured only in update(),
 * so a change in its size takes effect at the next call.
 */
#include "platform/controls/ScrollPane.h"

#include <algorithm>
#include <cmath>

#include "platform/display/InputEvents.h"
#include "platform/display/Stage.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {
constexpr std::uint32_t kCornerColor = 0xe7e7e7;
constexpr double T = ScrollBarView::kThickness;

double finiteOr(double v, double fallback) {
  return std::isfinite(v) ? v : fallback;
}
}  // namespace

ScrollPane::ScrollPane() {
  holder_ = make<Container>();
  mask_ = make<Shape>();
  vBar_ = make<ScrollBarView>(ScrollBarDirection::Vertical);
  hBar_ = make<ScrollBarView>(ScrollBarDirection::Horizontal);
  addChild(holder_);
  addChild(mask_);
  addChild(vBar_);
  addChild(hBar_);
  holder_->setMask(mask_);
  vBar_->setLineScrollSize(line_);
  hBar_->setLineScrollSize(line_);
  // Each bar supplies its own axis and the pane's stored position fills in the other.
  subs_.push_back(vBar_->on(ScrollBarView::SCROLL,
                            [this](Event&) { userScrollTo(hPos_, vBar_->scrollPosition()); }));
  subs_.push_back(hBar_->on(ScrollBarView::SCROLL,
                            [this](Event&) { userScrollTo(hBar_->scrollPosition(), vPos_); }));
  subs_.push_back(on<MouseEvent>(MouseEvent::MOUSE_WHEEL, [this](MouseEvent& e) { onWheel(e); }));
  subs_.push_back(on<MouseEvent>(MouseEvent::MOUSE_DOWN, [this](MouseEvent& e) { onPress(e); }));
  subs_.push_back(on(Event::REMOVED_FROM_STAGE, [this](Event&) { endDrag(); }));
  update();
}

ScrollPane::~ScrollPane() = default;

void ScrollPane::dispose() {
  // The drag subscriptions are not in subs_, so they are ended separately.
  endDrag();
  subs_.clear();
  // Disposing of the bars also stops a held arrow or thumb drag inside them.
  vBar_->dispose();
  hBar_->dispose();
  Container::dispose();
}

void ScrollPane::setSource(Ref<DisplayObject> content) {
  // Setting the same content again measures it afresh and keeps the scroll position, as far as the
  // new range allows.
  if (content == source_) {
    update();
    return;
  }
  // Content that has since been moved to another parent is left where it is.
  if (source_ && source_->parent() == holder_.get()) holder_->removeChild(source_.get());
  source_ = std::move(content);
  if (source_) holder_->addChild(source_);
  vPos_ = hPos_ = 0;
  update();
}

void ScrollPane::setSize(double w, double h) {
  width_ = std::max(0.0, finiteOr(w, 0));
  height_ = std::max(0.0, finiteOr(h, 0));
  update();
}

void ScrollPane::setWidth(double w) {
  // The scale is divided out so that the written width is the one seen: 300 at scale 1.5 stores
  // 200.
  setSize(scaleX() != 0 ? w / scaleX() : w, height_);
}
void ScrollPane::setHeight(double h) {
  setSize(width_, scaleY() != 0 ? h / scaleY() : h);
}

void ScrollPane::update() {
  // The content is measured from the content area's origin: what lies left of or above it
  // cannot be scrolled to, as with any scrolled view.
  contentWidth_ = contentHeight_ = 0;
  if (source_ && source_->parent() == holder_.get()) {
    if (auto b = source_->subtreeBounds()) {
      // The content's own matrix is applied, so its position and scale count towards the extent.
      // Bounds from -20 to 180 give a width of 180, not 200.
      Rect r = source_->matrix().apply(*b);
      contentWidth_ = std::max(0.0, r.right());
      contentHeight_ = std::max(0.0, r.bottom());
    }
  }
  double innerW = std::max(0.0, width_ - 2 * inset());
  double innerH = std::max(0.0, height_ - 2 * inset());
  // A bar needs room for its two arrows and the other bar's width.
  bool vFits = innerW >= T && innerH >= 2 * T;
  bool hFits = innerH >= T && innerW >= 2 * T;
  // On shows a bar even with nothing to scroll, but not where it does not fit.
  bool showV = vFits && vPolicy_ == ScrollPolicy::On;
  bool showH = hFits && hPolicy_ == ScrollPolicy::On;
  // One bar taking room can make the other one needed; two passes settle it.
  for (int pass = 0; pass < 2; ++pass) {
    double vw = innerW - (showV ? T : 0), vh = innerH - (showH ? T : 0);
    // With an inner area of 200 by 200 and content 190 by 300, the first pass shows the vertical
    // bar; the second finds 190 wider than the remaining 185 and shows the horizontal one too.
    // Passes only switch bars on, so the result cannot flip back.
    if (vFits && vPolicy_ == ScrollPolicy::Auto && contentHeight_ > vh) showV = true;
    if (hFits && hPolicy_ == ScrollPolicy::Auto && contentWidth_ > vw) showH = true;
  }
  viewWidth_ = std::max(0.0, innerW - (showV ? T : 0));
  viewHeight_ = std::max(0.0, innerH - (showH ? T : 0));
  vMax_ = std::max(0.0, contentHeight_ - viewHeight_);
  hMax_ = std::max(0.0, contentWidth_ - viewWidth_);
  // The content may have shrunk or the view grown, so the old position is brought into the new
  // range without raising SCROLL.
  vPos_ = std::clamp(vPos_, 0.0, vMax_);
  hPos_ = std::clamp(hPos_, 0.0, hMax_);

  double in = inset();
  vBar_->setVisible(showV);
  vBar_->setPosition(in + innerW - T, in);
  vBar_->setLength(viewHeight_);
  // The range goes in before the position, because the bar clamps the position to the range it has
  // at that moment.
  vBar_->setScrollProperties(viewHeight_, vMax_);
  vBar_->setScrollPosition(vPos_);
  hBar_->setVisible(showH);
  hBar_->setPosition(in, in + innerH - T);
  hBar_->setLength(viewWidth_);
  hBar_->setScrollProperties(viewWidth_, hMax_);
  hBar_->setScrollPosition(hPos_);

  mask_->setPosition(in, in);
  Graphics& m = mask_->graphics();
  m.clear();
  m.beginFill(0x000000);
  m.drawRect(0, 0, viewWidth_, viewHeight_);
  m.endFill();
  // Comes after the bars' visibility is set, which decides whether the corner square is drawn.
  redrawFrame();
  placeContent();
}

void ScrollPane::redrawFrame() {
  Graphics& g = graphics();
  g.clear();
  if (width_ <= 0 || height_ <= 0) return;
  double in = inset();
  if (border_) {
    g.beginFill(borderColor_);
    g.drawRect(0, 0, width_, height_);
    // The second rectangle cuts the middle out of the frame, so the border colour does not show
    // through a translucent background.
    g.drawRect(in, in, width_ - 2 * in, height_ - 2 * in);
    g.endFill();
  }
  // The background also catches the wheel and presses where the content leaves room.
  g.beginFill(background_, backgroundAlpha_);
  g.drawRect(in, in, std::max(0.0, width_ - 2 * in), std::max(0.0, height_ - 2 * in));
  g.endFill();
  if (vBar_->visible() && hBar_->visible()) {
    g.beginFill(kCornerColor);
    g.drawRect(in + viewWidth_, in + viewHeight_, T, T);
    g.endFill();
  }
}

// The stored positions keep their fractions and only the placing is rounded, so small scroll steps
// are not lost.
void ScrollPane::placeContent() {
  // Whole pixels keep text and hairlines sharp while scrolling.
  holder_->setPosition(inset() - std::round(hPos_), inset() - std::round(vPos_));
}

Rect ScrollPane::viewRect() const {
  return {inset(), inset(), viewWidth_, viewHeight_};
}

void ScrollPane::setVerticalScrollPosition(double p) {
  // The limit dates from the last update(), so after the content has grown, update() must run
  // before the new part can be reached.
  vPos_ = std::clamp(finiteOr(p, 0), 0.0, vMax_);
  vBar_->setScrollPosition(vPos_);
  placeContent();
}

void ScrollPane::setHorizontalScrollPosition(double p) {
  hPos_ = std::clamp(finiteOr(p, 0), 0.0, hMax_);
  hBar_->setScrollPosition(hPos_);
  placeContent();
}

void ScrollPane::setLineScrollSize(double px) {
  if (!std::isfinite(px) || px <= 0) return;
  // Shared by the wheel and the arrows of both bars, which keeps their steps in proportion.
  line_ = px;
  vBar_->setLineScrollSize(px);
  hBar_->setLineScrollSize(px);
}

void ScrollPane::setScrollDrag(bool on) {
  scrollDrag_ = on;
  // Switching the option off also lets go of a drag in progress.
  if (!on) endDrag();
}

void ScrollPane::setVerticalScrollPolicy(ScrollPolicy p) {
  vPolicy_ = p;
  update();
}

void ScrollPane::setHorizontalScrollPolicy(ScrollPolicy p) {
  hPolicy_ = p;
  update();
}

void ScrollPane::setBackgroundColor(std::uint32_t rgb, double alpha) {
  background_ = rgb;
  backgroundAlpha_ = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1;
  redrawFrame();
}

void ScrollPane::setBorderColor(std::uint32_t rgb) {
  borderColor_ = rgb;
  redrawFrame();
}

void ScrollPane::setBorder(bool on) {
  if (on == border_) return;
  border_ = on;
  update();
}

void ScrollPane::userScrollTo(double h, double v) {
  // A value that is not finite leaves its axis where it is.
  h = std::clamp(finiteOr(h, hPos_), 0.0, hMax_);
  v = std::clamp(finiteOr(v, vPos_), 0.0, vMax_);
  if (h == hPos_ && v == vPos_) return;
  // A SCROLL listener may drop the last outside reference to the pane.
  Ref<ScrollPane> keep(this);
  hPos_ = h;
  vPos_ = v;
  // Bars take the position without raising SCROLL, so writing back to the one that reported the
  // move does not loop.
  hBar_->setScrollPosition(h);
  vBar_->setScrollPosition(v);
  placeContent();
  dispatch(SCROLL);
}

void ScrollPane::onWheel(MouseEvent& e) {
  if (e.delta == 0) return;
  // A positive delta scrolls towards the start: with line_ at 20, a delta of 3 moves by -60.
  double by = -e.delta * line_;
  // Without anything to scroll vertically the wheel moves the content sideways.
  bool moved = vMax_ > 0 ? vPos_ != std::clamp(vPos_ + by, 0.0, vMax_)
                         : hPos_ != std::clamp(hPos_ + by, 0.0, hMax_);
  // At the limit the event is left to travel on, so an outer pane can take over the scrolling.
  if (!moved) return;
  // A pane inside another one scrolls alone.
  e.stopPropagation();
  if (vMax_ > 0)
    userScrollTo(hPos_, vPos_ + by);
  else
    userScrollTo(hPos_ + by, vPos_);
}

void ScrollPane::onPress(MouseEvent& e) {
  if (!scrollDrag_ || dragging_) return;
  auto* target = dynamic_cast<DisplayObject*>(e.target());
  // Presses on the bars belong to their own gestures and must not drag the content as well.
  if (!target || vBar_->contains(target) || hBar_->contains(target)) return;
  Point p = globalToLocal({e.stageX, e.stageY});
  if (!viewRect().contains(p.x, p.y)) return;
  if (!stage()) return;
  dragging_ = true;
  dragFrom_ = {e.stageX, e.stageY};
  // Moves are measured from these starting positions rather than from the previous move, so
  // rounding does not add up and the content meets the pointer again after running into a limit.
  dragH_ = hPos_;
  dragV_ = vPos_;
  // The stage sends the pressed content every move and the release, and they bubble here.
  dragMove_ = on<MouseEvent>(MouseEvent::MOUSE_MOVE, [this](MouseEvent& m) {
    // Measured in the pane's units, so a scaled pane follows the pointer exactly.
    Point from = globalToLocal(dragFrom_), now = globalToLocal({m.stageX, m.stageY});
    // Subtracted so that the content follows the pointer: a pull of 30 downwards from a start at
    // 100 gives 70.
    userScrollTo(dragH_ - (now.x - from.x), dragV_ - (now.y - from.y));
  });
  dragUp_ = on(MouseEvent::MOUSE_UP, [this](Event&) { endDrag(); });
}

// May be called with no drag running, as it is on removal from the stage and on dispose().
void ScrollPane::endDrag() {
  dragging_ = false;
  dragMove_.reset();
  dragUp_.reset();
}

}  // namespace platform
