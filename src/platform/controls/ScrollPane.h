#pragma once
// Shows one content object through a window of a given size and scrolls it: a vertical and a
// horizontal scroll bar appear when the content is larger than the window (or always, or
// never, by policy), the wheel scrolls by lines, and the content can optionally be dragged
// by hand. The content is clipped by a mask to the visible area.
//
// The pane measures its content when the content is set, when the pane is resized and when
// update() is called: call update() after the content changed size.

#include <cstdint>
#include <vector>

#include "platform/controls/ScrollBarView.h"
#include "platform/display/Container.h"
#include "platform/display/InputEvents.h"
#include "platform/display/Shape.h"
#include "platform/core/Ref.h"

namespace platform {

enum class ScrollPolicy { Auto, On, Off };

class ScrollPane : public Container {
 public:
  // The user scrolled (bar, wheel or drag); changes made by code raise nothing.
  static constexpr const char* SCROLL = Event::SCROLL;
  static constexpr double kDefaultWidth = 100;
  static constexpr double kDefaultHeight = 100;
  static constexpr double kDefaultLineScrollSize = 20;

  ScrollPane();
  ~ScrollPane() override;

  // The object to scroll (null: none). It keeps its own x and y inside the pane's content
  // area; positions go back to the top left.
  void setSource(Ref<DisplayObject> content);
  DisplayObject* source() const { return source_.get(); }

  void setSize(double w, double h);
  double paneWidth() const { return width_; }
  double paneHeight() const { return height_; }
  // Writing width or height resizes the pane rather than scaling it.
  void setWidth(double w) override;
  void setHeight(double h) override;

  // Measures the content again and shows, hides and sizes the scroll bars to suit.
  void update();

  double verticalScrollPosition() const { return vPos_; }
  void setVerticalScrollPosition(double p);  // clamped to 0..max
  double maxVerticalScrollPosition() const { return vMax_; }
  double horizontalScrollPosition() const { return hPos_; }
  void setHorizontalScrollPosition(double p);  // clamped to 0..max
  double maxHorizontalScrollPosition() const { return hMax_; }

  // Pixels per wheel step and per arrow press.
  double lineScrollSize() const { return line_; }
  void setLineScrollSize(double px);
  // Whether pressing the content and moving the pointer drags it (off by default, so that
  // the content's own buttons and fields keep working).
  bool scrollDrag() const { return scrollDrag_; }
  void setScrollDrag(bool on);

  ScrollPolicy verticalScrollPolicy() const { return vPolicy_; }
  void setVerticalScrollPolicy(ScrollPolicy p);
  ScrollPolicy horizontalScrollPolicy() const { return hPolicy_; }
  void setHorizontalScrollPolicy(ScrollPolicy p);

  // Background under the content and a one-pixel frame around the pane.
  void setBackgroundColor(std::uint32_t rgb, double alpha = 1);
  void setBorderColor(std::uint32_t rgb);
  void setBorder(bool on);
  bool border() const { return border_; }

  // The visible part of the content area, in the pane's units.
  Rect viewRect() const;
  ScrollBarView* verticalScrollBar() const { return vBar_.get(); }
  ScrollBarView* horizontalScrollBar() const { return hBar_.get(); }

  // Ends a drag and the bars' gestures before the usual end of life.
  void dispose() override;

 private:
  double width_ = kDefaultWidth, height_ = kDefaultHeight;
  double contentWidth_ = 0, contentHeight_ = 0;
  double vPos_ = 0, hPos_ = 0, vMax_ = 0, hMax_ = 0;
  double viewWidth_ = 0, viewHeight_ = 0;
  double line_ = kDefaultLineScrollSize;
  bool scrollDrag_ = false;
  bool border_ = true;
  ScrollPolicy vPolicy_ = ScrollPolicy::Auto, hPolicy_ = ScrollPolicy::Auto;
  std::uint32_t background_ = 0xffffff;
  double backgroundAlpha_ = 1;
  std::uint32_t borderColor_ = 0xa3a3a3;

  Ref<Container> holder_;  // moves to scroll; masked
  Ref<Shape> mask_;
  Ref<DisplayObject> source_;
  Ref<ScrollBarView> vBar_, hBar_;
  std::vector<Subscription> subs_;
  Subscription dragMove_, dragUp_;
  bool dragging_ = false;
  Point dragFrom_;
  double dragH_ = 0, dragV_ = 0;

  double inset() const { return border_ ? 1 : 0; }
  void redrawFrame();
  void placeContent();
  // Sets both positions from a user gesture; raises SCROLL when either moved.
  void userScrollTo(double h, double v);
  void onWheel(MouseEvent& e);
  void onPress(MouseEvent& e);
  void endDrag();
};

}  // namespace platform
