/*
 * Draws a scroll bar and turns presses on its arrows, track and thumb into a position between 0
 * and max_. Geometry is worked out along and across the bar, and rectAt turns it into x and y for
 * either direction. Gestures change the position through userScrollTo, which raises SCROLL, while
 * setScrollPosition moves the thumb quietly. Releasing the button, leaving the stage and dispose()
 * all end a gesture.
 */
#include "platform/controls/ScrollBarView.h"

#include <algorithm>
#include <cmath>

#include "platform/display/InputEvents.h"
#include "platform/display/Stage.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {
constexpr std::uint32_t kTrackColor = 0xf0f0f0;
constexpr std::uint32_t kTrackEdgeColor = 0xd9d9d9;
constexpr std::uint32_t kArrowFace = 0xe7e7e7;
constexpr std::uint32_t kArrowFacePressed = 0xc9c9c9;
constexpr std::uint32_t kArrowEdge = 0xc4c4c4;
constexpr std::uint32_t kGlyph = 0x505050;
constexpr std::uint32_t kGlyphDisabled = 0xb0b0b0;
constexpr std::uint32_t kThumbFace = 0xc3c3c3;
constexpr std::uint32_t kThumbFacePressed = 0xa6a6a6;
constexpr std::uint32_t kThumbEdge = 0x9c9c9c;
constexpr std::uint32_t kGrip = 0x8c8c8c;

// std::clamp hands a NaN back unchanged, so values pass through here before they are clamped.
double finiteOr(double v, double fallback) {
  return std::isfinite(v) ? v : fallback;
}
}  // namespace

ScrollBarView::ScrollBarView(ScrollBarDirection direction) : direction_(direction) {
  track_ = make<Container>();
  decArrow_ = make<Container>();
  incArrow_ = make<Container>();
  thumb_ = make<Container>();
  addChild(track_);
  addChild(decArrow_);
  addChild(incArrow_);
  // Added last so that the thumb lies above the track and takes the presses that land on it.
  addChild(thumb_);
  subs_.push_back(decArrow_->on(MouseEvent::MOUSE_DOWN, [this](Event&) { pressArrow(-1); }));
  subs_.push_back(incArrow_->on(MouseEvent::MOUSE_DOWN, [this](Event&) { pressArrow(1); }));
  subs_.push_back(track_->on(MouseEvent::MOUSE_DOWN, [this](Event&) { pressTrack(); }));
  subs_.push_back(thumb_->on(MouseEvent::MOUSE_DOWN, [this](Event&) { beginDrag(); }));
  // A gesture does not outlive the bar's place on the stage.
  subs_.push_back(on(Event::REMOVED_FROM_STAGE, [this](Event&) { stopGestures(); }));
  redraw();
}

ScrollBarView::~ScrollBarView() = default;

void ScrollBarView::dispose() {
  // The repeater and the drag subscriptions are kept outside subs_, so clearing that list alone
  // would not end them.
  stopGestures();
  subs_.clear();
  Container::dispose();
}

void ScrollBarView::setLength(double length) {
  length = std::max(0.0, finiteOr(length, 0));
  if (length == length_) return;
  length_ = length;
  redraw();
}

void ScrollBarView::setScrollProperties(double pageSize, double maxPosition) {
  pageSize = std::max(0.0, finiteOr(pageSize, 0));
  maxPosition = std::max(0.0, finiteOr(maxPosition, 0));
  if (pageSize == page_ && maxPosition == max_) return;
  bool couldScroll = max_ > 0;
  page_ = pageSize;
  max_ = maxPosition;
  // A shrinking range pulls the position in without raising SCROLL.
  position_ = std::clamp(position_, 0.0, max_);
  if (dragging_ && max_ <= 0) endDrag();
  // The arrows' glyphs show whether scrolling is possible.
  if (couldScroll != (max_ > 0)) {
    drawArrow(*decArrow_, -1, pressedArrow_ == -1);
    drawArrow(*incArrow_, 1, pressedArrow_ == 1);
  }
  drawThumb();
  placeThumb();
}

void ScrollBarView::setScrollPosition(double p) {
  p = std::clamp(finiteOr(p, 0), 0.0, max_);
  if (p == position_) return;
  position_ = p;
  placeThumb();
}

void ScrollBarView::setLineScrollSize(double px) {
  if (std::isfinite(px) && px > 0) line_ = px;
}

double ScrollBarView::arrowLength() const {
  // A short bar is split between its arrows: at length 20 each takes 10 and no track is left.
  return std::min(kThickness, length_ / 2);
}

double ScrollBarView::trackLength() const {
  return std::max(0.0, length_ - 2 * arrowLength());
}

double ScrollBarView::thumbLength() const {
  double track = trackLength();
  double total = page_ + max_;
  // The thumb takes the visible share of the track. At length 100 the track is 70, so a page of 70
  // with max_ 70 gives 35; a page of 10 with max_ 690 gives 1, which is raised to kMinThumb below.
  double len = total > 0 ? track * page_ / total : track;
  return std::min(track, std::max(kMinThumb, len));
}

bool ScrollBarView::thumbShown() const {
  // The last test guarantees room to travel, since a thumb as long as the track could not show a
  // position.
  return max_ > 0 && trackLength() >= kMinThumb && thumbLength() < trackLength();
}

double ScrollBarView::thumbStart() const {
  double room = trackLength() - thumbLength();
  // With room 35 and max_ 70, position 35 puts the thumb 17.5 past the track's start.
  return trackStart() + (max_ > 0 ? room * position_ / max_ : 0);
}

Rect ScrollBarView::thumbRect() const {
  if (!thumbShown()) return {};
  return rectAt(thumbStart(), 0, thumbLength(), kThickness);
}

double ScrollBarView::pointerAlong() const {
  return direction_ == ScrollBarDirection::Vertical ? mouseY() : mouseX();
}

Rect ScrollBarView::rectAt(double a, double c, double la, double lc) const {
  if (direction_ == ScrollBarDirection::Vertical) return {c, a, lc, la};
  return {a, c, la, lc};
}

void ScrollBarView::redraw() {
  double al = arrowLength();
  Rect whole = rectAt(0, 0, length_, kThickness);
  Graphics& g = track_->graphics();
  g.clear();
  if (length_ > 0) {
    g.beginFill(kTrackColor);
    g.drawRect(whole.x, whole.y, whole.width, whole.height);
    g.endFill();
    // A hairline on the side that faces the content.
    Rect edge = rectAt(0, 0, length_, 1);
    g.beginFill(kTrackEdgeColor);
    g.drawRect(edge.x, edge.y, edge.width, edge.height);
    g.endFill();
  }
  Rect dec = rectAt(0, 0, al, kThickness);
  Rect inc = rectAt(length_ - al, 0, al, kThickness);
  decArrow_->setPosition(dec.x, dec.y);
  incArrow_->setPosition(inc.x, inc.y);
  // The pressed look is passed along so that a change of length during a press keeps it.
  drawArrow(*decArrow_, -1, pressedArrow_ == -1);
  drawArrow(*incArrow_, 1, pressedArrow_ == 1);
  drawThumb();
  placeThumb();
}

void ScrollBarView::drawArrow(Container& arrow, int dir, bool pressed) {
  Graphics& g = arrow.graphics();
  g.clear();
  double al = arrowLength();
  if (al <= 0) return;
  bool vertical = direction_ == ScrollBarDirection::Vertical;
  double w = vertical ? kThickness : al, h = vertical ? al : kThickness;
  g.beginFill(kArrowEdge);
  g.drawRect(0, 0, w, h);
  g.endFill();
  g.beginFill(pressed ? kArrowFacePressed : kArrowFace);
  g.drawRect(1, 1, std::max(0.0, w - 2), std::max(0.0, h - 2));
  g.endFill();
  // A small solid triangle pointing the way the content moves into view.
  double cx = w / 2, cy = h / 2, s = std::min(4.0, std::min(w, h) / 3);
  if (s <= 0) return;
  g.beginFill(max_ > 0 ? kGlyph : kGlyphDisabled);
  if (vertical) {
    // dir flips the triangle: in a full 15 by 15 arrow s is 4, so the up arrow has its tip at 5.5
    // and its base at 9.5.
    double tip = cy + dir * s / 2, base = cy - dir * s / 2;
    g.moveTo(cx, tip);
    g.lineTo(cx + s, base);
    g.lineTo(cx - s, base);
  } else {
    double tip = cx + dir * s / 2, base = cx - dir * s / 2;
    g.moveTo(tip, cy);
    g.lineTo(base, cy + s);
    g.lineTo(base, cy - s);
  }
  g.endFill();
}

// Draws the shape only; placeThumb moves it, so a change of position needs no redrawing.
void ScrollBarView::drawThumb() {
  Graphics& g = thumb_->graphics();
  g.clear();
  thumb_->setVisible(thumbShown());
  if (!thumbShown()) return;
  bool vertical = direction_ == ScrollBarDirection::Vertical;
  double len = thumbLength();
  double w = vertical ? kThickness : len, h = vertical ? len : kThickness;
  // Inset across the bar so the track shows on both sides; drawn from (0, 0) so that the
  // thumb's position is its start.
  double ix = vertical ? 2 : 0, iy = vertical ? 0 : 2;
  g.beginFill(kThumbEdge);
  g.drawRoundRect(ix, iy, w - 2 * ix, h - 2 * iy, 6);
  g.endFill();
  g.beginFill(dragging_ ? kThumbFacePressed : kThumbFace);
  g.drawRoundRect(ix + 1, iy + 1, w - 2 * ix - 2, h - 2 * iy - 2, 4);
  g.endFill();
  if (len >= 24) {
    // Three grip lines across the middle.
    g.beginFill(kGrip);
    for (int i = -1; i <= 1; ++i) {
      // For a thumb 35 long the lines start at 14, 17 and 20 along it, each inset 5 from both
      // sides of the bar.
      Rect r = rectAt(len / 2 + i * 3 - 0.5, 5, 1, kThickness - 10);
      g.drawRect(std::round(r.x), std::round(r.y), r.width, r.height);
    }
    g.endFill();
  }
}

void ScrollBarView::placeThumb() {
  if (!thumbShown()) return;
  // Whole pixels keep the thumb's edges crisp.
  Rect r = rectAt(std::round(thumbStart()), 0, 0, 0);
  thumb_->setPosition(r.x, r.y);
}

void ScrollBarView::userScrollTo(double p) {
  p = std::clamp(finiteOr(p, 0), 0.0, max_);
  // Holding an arrow at the end of the range therefore raises no further events.
  if (p == position_) return;
  position_ = p;
  placeThumb();
  // Dispatched last, so listeners read the new position and may write it back through
  // setScrollPosition without causing another event.
  dispatch(SCROLL);
}

void ScrollBarView::pressArrow(int dir) {
  if (!stage()) return;
  // start() runs the action at once, and a SCROLL listener may drop the last outside reference to
  // the bar; this one holds it until the method is done.
  Ref<ScrollBarView> keep(this);
  pressedArrow_ = dir;
  drawArrow(dir < 0 ? *decArrow_ : *incArrow_, dir, true);
  // The stage sends the release to the pressed part, wherever the pointer is by then.
  dragUp_ = on(MouseEvent::MOUSE_UP, [this](Event&) { stopGestures(); });
  // Started after the release listener and pressedArrow_ are set: if the first step takes the bar
  // off the stage, stopGestures then finds both and clears them.
  repeater_.start(*this, [this, dir] {
    Ref<ScrollBarView> keep(this);
    userScrollTo(position_ + dir * line_);
  });
}

void ScrollBarView::pressTrack() {
  if (!thumbShown()) return;
  Ref<ScrollBarView> keep(this);
  double at = pointerAlong();
  // The direction is fixed at the press, so a thumb that jumps past the pointer stops there
  // instead of paging back and forth.
  int dir = at < thumbStart() ? -1 : 1;
  repeater_.start(*this, [this, dir] {
    Ref<ScrollBarView> keep(this);
    // Paging stops once the thumb has reached the pointer.
    double at = pointerAlong();
    if (dir < 0 && at < thumbStart()) userScrollTo(position_ - page_);
    // With the thumb at 15 to 50, page 70 and max_ 70, a press at 60 pages once; the thumb then
    // covers 50 to 85 and later repeats do nothing.
    if (dir > 0 && at >= thumbStart() + thumbLength()) userScrollTo(position_ + page_);
  });
}

void ScrollBarView::beginDrag() {
  if (!stage() || !thumbShown()) return;
  dragging_ = true;
  // Remembers where along the thumb it was grabbed, so it does not jump to the pointer on the
  // first move.
  dragOffset_ = pointerAlong() - thumbStart();
  drawThumb();
  // The held thumb gets every move and the release until the button goes up.
  dragMove_ = thumb_->on(MouseEvent::MOUSE_MOVE, [this](Event&) {
    Ref<ScrollBarView> keep(this);
    // Worked out on each move because the page or range may change during the drag.
    double room = trackLength() - thumbLength();
    if (room <= 0) return;
    double start = pointerAlong() - dragOffset_ - trackStart();
    // The inverse of thumbStart: with room 35 and max_ 70, moving the pointer 10 scrolls by 20.
    userScrollTo(start / room * max_);
  });
  dragUp_ = thumb_->on(MouseEvent::MOUSE_UP, [this](Event&) { stopGestures(); });
}

void ScrollBarView::endDrag() {
  // Makes the call harmless when no drag is running, as stopGestures relies on.
  if (!dragging_) return;
  dragging_ = false;
  dragMove_.reset();
  drawThumb();
  placeThumb();
}

void ScrollBarView::stopGestures() {
  repeater_.stop();
  endDrag();
  dragUp_.reset();
  // Read before it is cleared, since it tells which arrow has to lose its pressed look.
  if (pressedArrow_ != 0) {
    int dir = pressedArrow_;
    pressedArrow_ = 0;
    drawArrow(dir < 0 ? *decArrow_ : *incArrow_, dir, false);
  }
}

}  // namespace platform
