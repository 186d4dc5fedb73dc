#pragma once
// A vertical column of segments, green at the bottom, then yellow, then red, lit from the
// bottom up to a level from 0 to 1. Redrawn from scratch at every assignment; it keeps no
// other state.

#include <string>

#include "objects/KVClip.h"

class LevelMeter : public KVClip {
 public:
  explicit LevelMeter(int greenSteps = 10, int yellowSteps = 6, int redSteps = 4);
  ~LevelMeter() override;

  int greenSteps, yellowSteps, redSteps;
  int stepWidth = 16;
  int stepHeight = 6;
  int verticalSpacing = 3;
  int lineSize = 1;
  std::string lineColor = "000000";
  std::string greenOffColor = "009900";
  std::string greenOnColor = "00ff00";
  std::string yellowOffColor = "999900";
  std::string yellowOnColor = "ffff00";
  std::string redOffColor = "990000";
  std::string redOnColor = "ff0000";

  // Lights level × the number of segments, rounded half up (none below 0, all above 1).
  void setLevel(double value);
  // How many segments the last assignment lit.
  int litCount() const { return lit_; }

 private:
  int lit_ = 0;
};
