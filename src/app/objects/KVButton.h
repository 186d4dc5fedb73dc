#pragma once
// The bevelled button drawn in code: a face raised up and to the left over its base when
// up, nearly flush when down, with a text label and an optional glyph. Plain (clicks on
// release, wherever the pointer is), toggle (isPushbutton: flips and clicks on press) or
// auto-repeating (isRapidFire: clicks on press and every rapidFireSpeed ms while held).
// Activation is KVEvent::CLICK on the button.
//
// The public fields may be set by the owner at any time; they show at the next redraw
// (draw(), a state change or a size change).

#include <string>

#include "objects/KVButtonImage.h"
#include "objects/KVClip.h"
#include "objects/KVTextField.h"
#include "platform/core/Subscription.h"
#include "platform/core/Timer.h"
#include "platform/display/Shape.h"
#include "platform/core/Ref.h"

namespace platform {
class Stage;
}

class KVButton : public KVClip {
 public:
  // The label is a KVTextField of fontSize (used as given) in upTextColor, made also for
  // an empty label.
  explicit KVButton(const std::string& label = "", double fontSize = 25);
  ~KVButton() override;

  double angleHeight = 5;  // bevel depth when up (whole pixels; fractions are dropped)
  double pinlineSize = 1;  // outline thickness
  std::string upColor = "aaaaaa";
  std::string downColor = "eeeeee";
  std::string lineColor = "000000";
  std::string upTextColor = "000000";
  std::string downTextColor = "000000";
  std::string upBorderColor = "aaaaaa";
  std::string downBorderColor = "eeeeee";
  bool isDown = false;
  bool isPushbutton = false;
  bool isRapidFire = false;
  int rapidFireSpeed = 200;  // ms between repeats

  // Set the state shown and redraw; no event.
  void turnOn();
  void turnOff();
  // Keeps the glyph, gives it the button's state, adds it above the label, redraws.
  void addGraphic(platform::Ref<KVButtonImage> glyph);
  // Drawn width = label width + 16.
  void sizeToTFWidth();
  void draw();

  // The drawn size; assigning redraws at that size (it does not scale).
  double width() const override { return drawnW_; }
  void setWidth(double w) override;
  double height() const override { return drawnH_; }
  void setHeight(double h) override;

  KVTextField* label() const { return tf_.get(); }
  KVButtonImage* graphic() const { return glyph_.get(); }
  // True while the repeat timer of a held rapid-fire button runs.
  bool repeating() const { return repeatTimer_ && repeatTimer_->running(); }

  // Stops listening for presses and for a pending release, stops the repeat timer, then
  // the base destroy. No KVEvent::CLICK follows, also when the pointer is still held.
  void destroy() override;

 private:
  platform::Ref<platform::Shape> face_;
  platform::Ref<KVTextField> tf_;
  platform::Ref<KVButtonImage> glyph_;
  platform::Ref<platform::Timer> repeatTimer_;
  double drawnW_ = 100, drawnH_ = 100;
  platform::Subscription pressSub_;
  platform::Subscription releaseSub_;  // only between press and release
  platform::Subscription repeatSub_;

  void doMouseDown();
  void doMouseUp();
  void stopRepeat();
  void click();
};
