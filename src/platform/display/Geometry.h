#pragma once
// Points, rectangles and 2-D affine matrices in the display tree's units.

#include "platform/display/Matrix.h"
#include "platform/display/Point.h"
#include "platform/display/Rect.h"
