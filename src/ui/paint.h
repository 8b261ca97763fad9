// Painting on picture matrices while the built-in artwork is made: rectangles, discs,
// thick polylines and colour mixing, all in integers so every machine gets the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/board.h"
#include "ui/surface.h"

namespace vaurel {

Picture blank_picture(int width, int height, std::int32_t colour);

// Painting outside the picture is silently clipped. Inline: the city map calls these for
// every pixel, several times over.
inline void paint(Picture& p, int x, int y, std::int32_t colour) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
  p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)] =
      colour;
}

// -1 outside the picture.
inline std::int32_t pixel_at(const Picture& p, int x, int y) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return -1;
  return p
      .pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)];
}

void paint_rect(Picture& p, int x, int y, int w, int h, std::int32_t colour);
// Pixels whose centre lies within sqrt(radius2) of (cx, cy).
void paint_disc(Picture& p, int cx, int cy, int radius2, std::int32_t colour);

// amount 0 keeps a, 256 gives b.
std::int32_t mix(std::int32_t a, std::int32_t b, int amount);
// Adds delta to every channel, clamped.
inline std::int32_t shade(std::int32_t colour, int delta) {
  const auto channel = [delta](int c) {
    c += delta;
    return c < 0 ? 0 : (c > 255 ? 255 : c);
  };
  return channel((colour >> 16) & 0xFF) << 16 | channel((colour >> 8) & 0xFF) << 8 | channel(colour & 0xFF);
}

// Squared distance from (x, y) to the segment a-b, in 1/16 pixel units squared.
std::int64_t segment_distance2_16(int x, int y, Point a, Point b);

// Corner-cutting smoothing of a polyline (both ends kept), in integers.
std::vector<Point> smooth_path(const std::vector<Point>& points, int rounds);

}  // namespace vaurel
