#pragma once
// One scroll bar of a scroll pane: an arrow button at each end, the track between them and a
// thumb whose length shows the visible part of the content. Pressing an arrow scrolls a
// line, pressing the track pages toward the pointer (both repeat while held), dragging the
// thumb scrolls in proportion. The bar only reports: it raises SCROLL when the user moved
// it, and its owner moves the content.

#include <vector>

#include "platform/controls/PressRepeater.h"
#include "platform/display/Container.h"
#include "platform/core/Ref.h"

namespace platform {

enum class ScrollBarDirection { Vertical, Horizontal };

class ScrollBarView : public Container {
 public:
  // The user moved the bar (never raised for changes made by code).
  static constexpr const char* SCROLL = Event::SCROLL;
  static constexpr double kThickness = 15;
  static constexpr double kMinThumb = 14;

  explicit ScrollBarView(ScrollBarDirection direction);
  ~ScrollBarView() override;

  ScrollBarDirection direction() const { return direction_; }
  double length() const { return length_; }
  void setLength(double length);

  // pageSize: the extent that is visible; maxPosition: how far the content can move.
  void setScrollProperties(double pageSize, double maxPosition);
  double pageSize() const { return page_; }
  double maxScrollPosition() const { return max_; }
  double scrollPosition() const { return position_; }
  // Clamped to 0..maxScrollPosition; raises nothing.
  void setScrollPosition(double p);
  double lineScrollSize() const { return line_; }
  void setLineScrollSize(double px);

  // Where the thumb is, in the bar's own units; empty when the bar shows no thumb.
  Rect thumbRect() const;
  bool dragging() const { return dragging_; }

  // Stops a drag or a held arrow before the usual end of life.
  void dispose() override;

 private:
  ScrollBarDirection direction_;
  double length_ = 100;
  double page_ = 0, max_ = 0, position_ = 0, line_ = 20;
  Ref<Container> track_, thumb_, decArrow_, incArrow_;
  std::vector<Subscription> subs_;
  Subscription dragMove_, dragUp_;
  PressRepeater repeater_;
  double dragOffset_ = 0;
  bool dragging_ = false;
  int pressedArrow_ = 0;  // -1 the decreasing arrow, +1 the increasing one

  // Geometry along the bar.
  double arrowLength() const;
  double trackStart() const { return arrowLength(); }
  double trackLength() const;
  double thumbLength() const;
  double thumbStart() const;
  bool thumbShown() const;
  double pointerAlong() const;
  // (along, across, length along, length across) as a rectangle in the bar's space.
  Rect rectAt(double a, double c, double la, double lc) const;

  void redraw();
  void drawArrow(Container& arrow, int dir, bool pressed);
  void drawThumb();
  void placeThumb();

  void userScrollTo(double p);
  void pressArrow(int dir);
  void pressTrack();
  void beginDrag();
  void endDrag();
  void stopGestures();
};

}  // namespace platform
