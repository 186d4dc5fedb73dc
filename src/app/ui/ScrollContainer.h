#pragma once
// A masked viewport over a content clip. The content scrolls by dragging (touch), by the
// mouse wheel, and by a swipe that throws it on for a second. The container can also
// hold one text field inside its content, for long text.
//
// Owners put their children into mcContent(). The viewport is top-left aligned: content
// smaller than it stays at (0, 0), larger content never scrolls past its far edge (with
// a margin of kBottomMargin below it while dragging or wheeling).

#include <string>
#include <vector>

#include "objects/KVClip.h"
#include "objects/KVTextField.h"
#include "platform/core/Subscription.h"
#include "platform/display/Geometry.h"
#include "platform/display/Tween.h"
#include "platform/core/Ref.h"

namespace ui {

class ScrollContainer : public KVClip {
 public:
  static constexpr double kBottomMargin = 40;
  static constexpr double kThrowMs = 1000;
  // A swipe throws the content 2.5 times as far as the pointer moved over the last frames
  // (the history entries compared), when that was more than 15 pixels.
  static constexpr double kThrowFactor = 2.5;
  static constexpr double kThrowThreshold = 15;
  static constexpr int kThrowFrames = 10;

  explicit ScrollContainer(const std::string& backgroundColor = "000000",
                           double backgroundAlpha = 0);
  ~ScrollContainer() override;

  double scrollWheelSpeed = 10;  // pixels per wheel step
  bool scrollX = false;
  bool scrollY = true;

  KVClip* mcContent() const { return content_.get(); }
  // The text field, or null while there is none.
  KVTextField* mcTextField() const { return textField_.get(); }

  // The viewport. Mask and background take the size rounded to whole pixels; the getters
  // return it with the fraction dropped.
  double width() const override { return viewW_; }
  void setWidth(double w) override;
  double height() const override { return viewH_; }
  void setHeight(double h) override;

  // Narrows the text field: it is the viewport width − 2 × padding wide, inset by padding.
  int padding() const { return padding_; }
  void setPadding(int p);
  // false stops drag scrolling for good (the wheel keeps working); true changes nothing.
  void setUseMouse(bool use);

  // Replaces the text field (if any) by a new one inside the content.
  KVTextField* makeTextField(double size = 25, const std::string& colour = "000000",
                             const std::string& align = "left", const std::string& font = "");
  // These make a text field with the defaults first when there is none.
  void setText(const std::string& text);
  void setHtmlText(const std::string& html);
  void setMultiline(bool v);
  void setWordwrap(bool v);
  void setSelectable(bool v);
  // Applied to the present text and to text set later.
  void setFontColor(const std::string& colour);
  void setFontSize(int size);

  // Content back to the top.
  void reset();
  // Moves the content towards (x, y): only along the axes that scroll, and never past the
  // far edge (content − viewport − the bottom margin below) nor past 0.
  void scrollTo(double x, double y);

  bool dragging() const { return frameSub_.active(); }
  bool throwing() const { return throw_ && throw_->running(); }

  // Stops a drag or a throw in progress, removes every listener, takes its parts apart,
  // then the base destroy. The children owners put into the content are theirs to destroy.
  void destroy() override;

 protected:
  // The room left below the content when dragged or wheeled to the end.
  double bottomMargin_ = kBottomMargin;

 private:
  platform::Ref<KVClip> background_;
  platform::Ref<KVClip> content_;
  platform::Ref<KVClip> mask_;
  platform::Ref<KVTextField> textField_;
  platform::Ref<platform::Tween> throw_;
  double viewW_ = 0, viewH_ = 0;
  double roundedW_ = 0;
  int padding_ = 0;

  platform::Point pressPoint_;
  platform::Point contentStart_;
  std::vector<platform::Point> history_;  // per frame of the drag: offset from the press

  platform::Subscription pressSub_, wheelSub_;
  platform::Subscription frameSub_, releaseSub_;

  KVTextField& ensureTextField();
  void layoutTextField();
  void doMouseDown();
  void doDragFrame();
  void doMouseUp();
  void doMouseWheel(int delta);
  void detectSwipe();
  void stopThrow();
  platform::Point contentEnd() const;
};

}  // namespace ui
