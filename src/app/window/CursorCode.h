#pragma once
// The resize zones of a window's borders, numbered clockwise from the top edge. A window
// writes the zone under the pointer into the cursor registry; the cursor manager shows the
// matching double-headed arrow.

namespace window {

enum CursorCode : int {
  kNone = 0,
  kTop = 1,
  kTopRight = 2,
  kRight = 3,
  kBottomRight = 4,
  kBottom = 5,
  kBottomLeft = 6,
  kLeft = 7,
  kTopLeft = 8,
};

}  // namespace window
