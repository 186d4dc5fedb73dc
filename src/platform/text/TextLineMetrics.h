#pragma once
// The measurements of one laid-out line of a text field, in the field's own pixels.

namespace platform {

struct TextLineMetrics {
  double x = 0;        // left edge of the line's text inside the field (gutter included)
  double width = 0;    // width of the line's text
  double height = 0;   // ascent + descent + leading
  double ascent = 0;   // baseline to the top of the line
  double descent = 0;  // baseline to the bottom of the line
  double leading = 0;  // extra space below the line
};

}  // namespace platform
