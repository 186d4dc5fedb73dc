/*
 * Converts a level into a count of lit segments and redraws the whole column in on and off
 * colours. Changed sizes, counts or colours show at the next setLevel().
 */
#include "objects/LevelMeter.h"

#include <algorithm>
#include <cmath>

#include "Utils.h"

using namespace platform;

LevelMeter::LevelMeter(int green, int yellow, int red)
    : greenSteps(green), yellowSteps(yellow), redSteps(red) {
  setLevel(0);
}

LevelMeter::~LevelMeter() = default;

void LevelMeter::setLevel(double value) {
  const int n = std::max(0, greenSteps + yellowSteps + redSteps);
  // Peaks come from the mixer every frame: anything that is no number lights nothing.
  const double k = std::isnan(value) ? 0 : std::floor(value * n + 0.5);
  // Clamped while still a double, since converting an infinite or huge value to int is undefined.
  // With 20 segments, 0.52 gives floor(10.9) = 10.
  lit_ = static_cast<int>(std::clamp(k, 0.0, static_cast<double>(n)));

  const std::uint32_t line = Utils::colorValue(lineColor);
  Graphics& g = graphics();
  g.clear();
  g.lineStyle(lineSize, line);
  for (int i = 0; i < n; ++i) {
    const bool on = i < lit_;
    const std::string& colour = i < greenSteps ? (on ? greenOnColor : greenOffColor)
                                : i < greenSteps + yellowSteps
                                    ? (on ? yellowOnColor : yellowOffColor)
                                    : (on ? redOnColor : redOffColor);
    g.beginFill(Utils::colorValue(colour));
    // Segment 0 has the largest y and so lies at the bottom. With the default sizes it is drawn at
    // 180 and segment 19 at 9.
    g.drawRect(0, (n - i) * (stepHeight + verticalSpacing), stepWidth, stepHeight);
    g.endFill();
  }
}
