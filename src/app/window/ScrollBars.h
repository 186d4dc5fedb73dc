#pragma once
// The scroll bars of one window: a vertical and a horizontal bar that appear only when the
// content is larger than the window's visible area, the corner square where they meet,
// and the arithmetic that ties the sliders to the content layer's offset. Arrows step by
// the window's scrollStep, the track zones page by one visible extent, and holding either
// repeats after a delay. The window drags the sliders and hands the result over as a
// fraction.

#include <string>
#include <vector>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/core/Timer.h"
#include "platform/symbols/Symbol.h"

namespace window {

class Win;
class XPwinBtn;
class SliderBack;
class VerticalScrollSlider;
class HorizontalScrollSlider;

class ScrollBars : public KVClip {
 public:
  static constexpr double kHoldDelayMs = 500, kRepeatMs = 50;

  ScrollBars();
  ~ScrollBars() override;

  // The window whose content layer the bars move and whose clip they size.
  void setWin(Win* w) { win_ = w; }
  Win* win() const { return win_; }
  // "xp" (the only type): metrics, looks and the presses of arrows and zones.
  void setType(const std::string& type);
  const std::string& scrollType() const { return scrollType_; }

  // Written by the window before refreshScrollBars: the visible area before the bars take
  // their room, the scroll extent and the two fractions (0 start, 1 end).
  double winW = 0, winH = 0;
  double contentW = 0, contentH = 0;
  double vScrollingPercentage = 0, hScrollingPercentage = 0;

  double vBtnW = 16, vBtnH = 17, hBtnH = 16, hBtnW = 17;
  double cornerSize = 16;
  double minSliderSize = 10;

  // Binds the stage-wide release (it ends a hold); the window calls it once on the stage.
  void setMouseUp();
  void refreshScrollBars();
  // The fractions from the content layer's offsets (capped at 1).
  void computePercentage();
  // The content layer's offsets from the fractions.
  void moveContent();
  // Sliders and track zones from the fractions.
  void moveSliders();
  void destroy() override;

  // What the last layout gave.
  bool verticalShown() const { return vShown_; }
  bool horizontalShown() const { return hShown_; }
  double visibleWidth() const { return vw_; }
  double visibleHeight() const { return vh_; }
  double overflowX() const { return contentW - vw_; }
  double overflowY() const { return contentH - vh_; }
  // Tracks begin after the first arrow (at vBtnH resp. hBtnW along the bar).
  double verticalTrackLength() const { return lv_; }
  double horizontalTrackLength() const { return lh_; }
  bool holding() const { return repeat_ != nullptr; }

  platform::Symbol* verticalBars() const { return vBars_.get(); }
  platform::Symbol* horizontalBars() const { return hBars_.get(); }
  platform::Symbol* corner() const { return corner_.get(); }
  XPwinBtn* upBtn() const { return upBtn_.get(); }
  XPwinBtn* downBtn() const { return downBtn_.get(); }
  XPwinBtn* leftBtn() const { return leftBtn_.get(); }
  XPwinBtn* rightBtn() const { return rightBtn_.get(); }
  SliderBack* sliderBackTop() const { return zoneTop_.get(); }
  SliderBack* sliderBackBottom() const { return zoneBottom_.get(); }
  SliderBack* sliderBackLeft() const { return zoneLeft_.get(); }
  SliderBack* sliderBackRight() const { return zoneRight_.get(); }
  VerticalScrollSlider* verticalSlider() const { return vSlider_.get(); }
  HorizontalScrollSlider* horizontalSlider() const { return hSlider_.get(); }

 private:
  enum class Step { Up, Down, Left, Right, PageUp, PageDown, PageLeft, PageRight };
  struct Shown {
    bool v, h;
    double vw, vh;
  };

  Win* win_ = nullptr;
  std::string scrollType_ = "xp";
  platform::Ref<platform::Symbol> vBars_, hBars_, corner_;
  platform::Ref<XPwinBtn> upBtn_, downBtn_, leftBtn_, rightBtn_;
  platform::Ref<SliderBack> zoneTop_, zoneBottom_, zoneLeft_, zoneRight_;
  platform::Ref<VerticalScrollSlider> vSlider_;
  platform::Ref<HorizontalScrollSlider> hSlider_;
  platform::DisplayObject* vTrack_ = nullptr;
  platform::DisplayObject* hTrack_ = nullptr;
  bool bound_ = false;
  std::vector<platform::Subscription> presses_;
  platform::Subscription stageUp_;
  platform::Ref<platform::Timer> repeat_;
  platform::Subscription repeatSub_;
  platform::DisplayObject* held_ = nullptr;
  Step heldStep_ = Step::Up;

  bool vShown_ = false, hShown_ = false;
  double vw_ = 0, vh_ = 0, lv_ = 0, lh_ = 0, sv_ = 0, sh_ = 0;

  // Which bars the current sizes show (the other bar's room counted as an arrow's length).
  Shown shown() const;
  void hold(platform::DisplayObject* part, Step step);
  void stopRepeat();
  void step();
  bool pointerOnHeld() const;
};

}  // namespace window
