// Shared by the drawing tests: a headless 1000 × 603 window and pixel helpers.
#pragma once

#include <cstdint>
#include <vector>

#include "model/board.h"
#include "ui/headless_platform.h"
#include "ui/surface.h"

namespace vaurel::test {

struct HeadlessWindow {
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  HeadlessWindow() { open_window(s, 1000, 603, 10, 10); }
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;
};

// Every pixel that is not white, bottom row first, in the whole surface or below and left
// of (x_end, y_end).
inline std::vector<Point> painted(const Surface& s, int x_end = 1 << 30, int y_end = 1 << 30) {
  std::vector<Point> out;
  for (int y = 0; y < surface_height(s) && y < y_end; ++y) {
    for (int x = 0; x < surface_width(s) && x < x_end; ++x) {
      if (pixel_color(s, x, y) != 0xFFFFFF) out.push_back({x, y});
    }
  }
  return out;
}

}  // namespace vaurel::test
