#pragma once
// A drawn horizontal slider: a bevelled frame holding a title, a number at the right end
// of the title line, a track and a round handle. Its value runs from 0 to 1 and every
// assignment raises KVEvent::CHANGE. The number shown is set separately.
//
// The public fields show at the next draw().

#include <string>

#include "objects/KVClip.h"
#include "objects/KVTextField.h"
#include "platform/core/Subscription.h"
#include "platform/display/Shape.h"
#include "platform/core/Ref.h"

class HorizontalValueSlider : public KVClip {
 public:
  explicit HorizontalValueSlider(const std::string& title = "");
  ~HorizontalValueSlider() override;

  std::string borderColor = "c230c8";
  std::string backgroundColor = "7c7c7c";
  std::string borderLineColor = "000000";
  int borderWidth = 5;
  std::string textColor = "e8e6dc";
  std::string valueLineColor = "363636";
  int fontSize = 12;
  std::string handleGradientColor1 = "f300fb";
  std::string handleGradientColor2 = "9c02a1";

  // Redraws everything and applies the value again (which raises KVEvent::CHANGE).
  void draw();

  // Shown at the right end of the title line; independent of the value.
  double number() const { return number_; }
  void setNumber(double n);

  double value() const { return value_; }
  // Clamped to 0 … 1; moves the handle and raises KVEvent::CHANGE.
  void setValue(double v);

  // The drawn size; assigning redraws (it does not scale).
  double width() const override { return drawnW_; }
  void setWidth(double w) override;
  double height() const override { return drawnH_; }
  void setHeight(double h) override;

  // The track, in the slider's own coordinates.
  double trackLeft() const;
  double trackLength() const;
  double trackY() const { return 0.6 * drawnH_; }
  KVClip* handle() const { return handle_.get(); }
  KVTextField* titleField() const { return title_.get(); }
  KVTextField* numberField() const { return numberTf_.get(); }
  bool dragging() const { return moveSub_.active(); }

  // Ends a drag, stops listening, then the base destroy.
  void destroy() override;

 private:
  platform::Ref<platform::Shape> face_;
  platform::Ref<KVTextField> title_;
  platform::Ref<KVTextField> numberTf_;
  platform::Ref<KVClip> handle_;
  double drawnW_ = 160, drawnH_ = 50;
  double value_ = 0.5;
  double number_ = 0;
  double lastPointerX_ = 0;
  platform::Subscription pressSub_, moveSub_, releaseSub_;

  void placeNumber();
  void drawHandle();
  void doHandleDown();
  void doDrag();
  void doMouseUp();
};
