/*
 * Paints the icon with hard edges on a canvas four times as large per side, then averages each 4 ×
 * 4 block into one pixel, which softens the edges. draw_icon lays down the blue ground first, then
 * the strokes, whose card points a CardFrame maps to canvas pixels. Later paint replaces earlier
 * paint, so the order decides what shows where strokes cross.
 */
#include "icon.h"

#include <cmath>
#include <cstddef>

namespace vaurel {

namespace {

struct Canvas {
  int size = 0;
  std::vector<std::uint32_t> pixels;
  void put(int x, int y, std::uint32_t colour) {
    if (x >= 0 && y >= 0 && x < size && y < size) pixels[static_cast<std::size_t>(y * size + x)] = colour;
  }
};

// Card coordinates: the opening's 157 × 122 card, y upwards, stretched onto the square.
struct CardFrame {
  double left, bottom, scale_x, scale_y;
  double x(double card_x) const { return left + card_x * scale_x; }
  // The canvas counts rows from the top, so y is turned over. For the plain icon at size 128, card
  // height 16 becomes 512 - (64 + 16 × 384 / 122), about 398.
  double y(double card_y, int size) const { return size - (bottom + card_y * scale_y); }
};

// Stamps a filled disc at each step along the segment. There is at least one step, so equal end
// points cause no division by zero, and steps lie less than a pixel apart, so no gaps show.
// Canvas::put drops whatever falls outside the canvas.
void stroke(Canvas& c, const CardFrame& f, int x0, int y0, int x1, int y1, double radius,
            std::uint32_t colour) {
  const double ax = f.x(x0), ay = f.y(y0, c.size), bx = f.x(x1), by = f.y(y1, c.size);
  const double length = std::hypot(bx - ax, by - ay);
  const int steps = static_cast<int>(length) + 1;
  const int r = static_cast<int>(std::ceil(radius));
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    const double px = ax + (bx - ax) * t, py = ay + (by - ay) * t;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (dx * dx + dy * dy <= radius * radius)
          c.put(static_cast<int>(std::lround(px)) + dx, static_cast<int>(std::lround(py)) + dy, colour);
  }
}

// Measures from the nearest corner centre, or straight across beside an edge. With lo 32, hi 480
// and corner 64, (32, 32) is measured from (96, 96): 8192 > 4096, outside; (32, 200) from (96,
// 200): 4096, inside.
bool inside_rounded_square(int x, int y, int lo, int hi, int corner) {
  if (x < lo || y < lo || x >= hi || y >= hi) return false;
  const int cx = x < lo + corner ? lo + corner : (x >= hi - corner ? hi - corner - 1 : x);
  const int cy = y < lo + corner ? lo + corner : (y >= hi - corner ? hi - corner - 1 : y);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= corner * corner;
}

}  // namespace

std::vector<std::uint32_t> draw_icon(int size, bool maskable) {
  constexpr int factor = 4;
  Canvas big{size * factor,
             std::vector<std::uint32_t>(static_cast<std::size_t>(size * factor * size * factor), 0xFFFFFF)};
  const int margin = big.size / 16;
  for (int y = 0; y < big.size; ++y)
    for (int x = 0; x < big.size; ++x)
      if (maskable || inside_rounded_square(x, y, margin, big.size - margin, big.size / 8))
        big.put(x, y, 0x0000FF);

  // The maskable icon's card fills the square inscribed in the central circle of 80 %.
  const double inner = maskable ? big.size * 0.8 / std::sqrt(2.0) : big.size - 4.0 * margin;
  const double left = (big.size - inner) / 2.0;
  const CardFrame f{left, left, inner / 157.0, inner / 122.0};
  // The stroke radius shrinks with the card: at size 128 it is about 14.2 canvas pixels, or 10.7
  // when maskable.
  const double r = (maskable ? inner / (big.size - 4.0 * margin) : 1.0) * big.size / 36.0;
  // The opening's strokes, in its order.
  stroke(big, f, 5, 16, 59, 91, r, 0xFF0000);
  stroke(big, f, 59, 91, 79, 14, r, 0xFF0000);
  stroke(big, f, 79, 14, 26, 46, r, 0xFF0000);
  stroke(big, f, 26, 46, 70, 50, r, 0xFF0000);
  stroke(big, f, 67, 65, 123, 101, r, 0xFFFF00);
  stroke(big, f, 96, 85, 85, 103, r, 0xFFFF00);
  // Covers the red corner at (79, 14), because it comes after the two red strokes that meet there.
  stroke(big, f, 79, 14, 124, 83, r, 0x00FF00);
  stroke(big, f, 124, 83, 149, 8, r, 0x00FF00);
  stroke(big, f, 59, 91, 117, 116, r, 0xFFFF00);

  std::vector<std::uint32_t> small(static_cast<std::size_t>(size * size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      unsigned sum[3] = {0, 0, 0};
      for (int dy = 0; dy < factor; ++dy)
        for (int dx = 0; dx < factor; ++dx) {
          const std::uint32_t c =
              big.pixels[static_cast<std::size_t>((y * factor + dy) * big.size + x * factor + dx)];
          sum[0] += (c >> 16U) & 0xFFU;
          sum[1] += (c >> 8U) & 0xFFU;
          sum[2] += c & 0xFFU;
        }
      // Division drops the remainder: eight blue and eight white samples give 2040 / 16 = 127 for
      // red and green, 255 for blue.
      const unsigned n = factor * factor;
      small[static_cast<std::size_t>(y * size + x)] =
          ((sum[0] / n) << 16U) | ((sum[1] / n) << 8U) | (sum[2] / n);
    }
  }
  return small;
}

}  // namespace vaurel
