#pragma once
// A small round knob with a pointer bar, turned by dragging around its centre within
// ±lockDegrees of straight up; its level runs from 0 (fully anticlockwise) to 1 (fully
// clockwise). The knob's origin is its centre and its rotation is its only state. It turns
// as the held pointer moves, and while it is held it raises KVEvent::CHANGE on every frame.
//
// The public fields show at the next draw().

#include <string>

#include "objects/KVClip.h"
#include "platform/core/Subscription.h"

class Knob2 : public KVClip {
 public:
  Knob2();
  ~Knob2() override;

  std::string borderColor = "858e8d";
  std::string innerColor = "57616d";
  std::string pointerColor = "e8e6dc";
  std::string lineColor = "000000";
  int borderSize = 4;
  int pointerWidth = 4;
  int pointerYOffset = 2;  // how far the bar reaches below the centre
  int lockDegrees = 150;

  void draw();

  // (rotation + lockDegrees) / (2 × lockDegrees).
  double level() const;
  // Turns the knob to the level (not clamped); no event.
  void setLevel(double value);

  // The drawn diameter; assigning redraws at that size (it does not scale).
  double width() const override { return diameter_; }
  void setWidth(double w) override;

  bool dragging() const { return frameSub_.active(); }

  // Ends a drag, stops listening for presses, moves, frames and the release, then the
  // base destroy.
  void destroy() override;

 private:
  double diameter_ = 20;
  platform::Subscription pressSub_, moveSub_, frameSub_, releaseSub_;

  void doMouseDown();
  void turnToPointer();
  void doMouseUp();
};
