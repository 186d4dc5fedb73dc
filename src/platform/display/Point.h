#pragma once

namespace platform {

// A position in the display tree's units.
struct Point {
  double x = 0, y = 0;
};

}  // namespace platform
