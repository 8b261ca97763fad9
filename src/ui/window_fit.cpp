/*
 * Scales a drawing area into a window and turns window points back into area points. The
 * conversion undoes the scaling and the offset of a viewport, so it needs the viewport the area is
 * shown in and the same area size.
 */
#include "ui/window_fit.h"

#include <algorithm>
#include <cmath>

namespace vaurel {

namespace {

// Floor division, so that points left of or above the viewport map below 0 and get clamped.
long long floor_div(long long a, long long b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

Viewport fit_viewport(int window_width, int window_height, int area_width, int area_height) {
  if (window_width <= 0 || window_height <= 0 || area_width <= 0 || area_height <= 0) {
    return {0, 0, std::max(area_width, 0), std::max(area_height, 0)};
  }
  // The tighter side sets the scale: a 1000 × 603 area in a 1920 × 1080 window becomes 1791 × 1080
  // at x 64, y 0.
  const double scale = std::min(static_cast<double>(window_width) / area_width,
                                static_cast<double>(window_height) / area_height);
  // The lower bound keeps a very thin result at 1 pixel, since window_to_area divides by these
  // sizes.
  const int width = std::clamp(static_cast<int>(std::lround(area_width * scale)), 1, window_width);
  const int height = std::clamp(static_cast<int>(std::lround(area_height * scale)), 1, window_height);
  return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

Viewport sharp_viewport(int window_width, int window_height, int area_width, int area_height) {
  if (area_width > 0 && area_height > 0) {
    // Whole division gives 0 when either side is too small for the area, which leads to
    // fit_viewport below.
    const int scale = std::min(window_width / area_width, window_height / area_height);
    if (scale >= 1) {
      const int width = area_width * scale;
      const int height = area_height * scale;
      return {(window_width - width) / 2, (window_height - height) / 2, width, height};
    }
  }
  return fit_viewport(window_width, window_height, area_width, area_height);
}

Point window_to_area(const Viewport& v, int area_width, int area_height, int window_x, int window_y) {
  if (v.width <= 0 || v.height <= 0) return {0, 0};
  // Widened before the multiplication, so that the product does not overflow an int.
  const long long column = floor_div(static_cast<long long>(window_x - v.x) * area_width, v.width);
  const long long row = floor_div(static_cast<long long>(window_y - v.y) * area_height, v.height);
  const int x = static_cast<int>(std::clamp<long long>(column, 0, area_width - 1));
  const int r = static_cast<int>(std::clamp<long long>(row, 0, area_height - 1));
  // Rows count down from the top, so row 0 becomes y area_height - 1.
  return {x, area_height - 1 - r};
}

}  // namespace vaurel
