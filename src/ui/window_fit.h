// Where the drawing area goes in a window of any size (scaled with its proportions kept,
// centred between bars), and where a point of the window falls on the drawing area.
#pragma once

#include "model/board.h"

namespace vaurel {

struct Viewport {
  int x = 0;  // from the window's left edge
  int y = 0;  // from the window's top edge
  int width = 0;
  int height = 0;

  bool operator==(const Viewport&) const = default;
};

Viewport fit_viewport(int window_width, int window_height, int area_width, int area_height);
// The same at the largest whole-number scale where the area fits at least once, so every pixel of
// the area covers the same square of window pixels; a smaller window gets fit_viewport.
Viewport sharp_viewport(int window_width, int window_height, int area_width, int area_height);

// A window point (origin top left, y downwards) as a drawing-area point (origin bottom left,
// y upwards); points on the bars are brought to the nearest edge of the area.
Point window_to_area(const Viewport& v, int area_width, int area_height, int window_x, int window_y);

}  // namespace vaurel
