/*
 * Holds each picture as one row-major block of pixels and fills shapes through paint, which drops
 * what falls outside. Colour mixing, segment distance and path smoothing work on their arguments
 * alone and keep no state between calls.
 */
#include "ui/paint.h"

#include <algorithm>

namespace vaurel {

Picture blank_picture(int width, int height, std::int32_t colour) {
  Picture p;
  p.width = width;
  p.height = height;
  p.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour);
  return p;
}

void paint_rect(Picture& p, int x, int y, int w, int h, std::int32_t colour) {
  // Cut to the picture before looping, so an oversized rectangle costs no extra passes and a zero
  // or negative w or h paints nothing.
  const int x0 = std::max(x, 0);
  const int y0 = std::max(y, 0);
  const int x1 = std::min(x + w, p.width);
  const int y1 = std::min(y + h, p.height);
  for (int yy = y0; yy < y1; ++yy) {
    for (int xx = x0; xx < x1; ++xx) paint(p, xx, yy, colour);
  }
}

void paint_disc(Picture& p, int cx, int cy, int radius2, std::int32_t colour) {
  // Ends as the whole part of sqrt(radius2): 240 gives 15, as 225 fits and 256 does not.
  int r = 0;
  while ((r + 1) * (r + 1) <= radius2) ++r;
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      if (dx * dx + dy * dy <= radius2) paint(p, cx + dx, cy + dy, colour);
    }
  }
}

std::int32_t mix(std::int32_t a, std::int32_t b, int amount) {
  std::int32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ca = (a >> shift) & 0xFF;
    const int cb = (b >> shift) & 0xFF;
    // The weights add up to 256, so amount must stay within 0 to 256 or a channel spills into its
    // neighbour. 0x00 and 0xFF at 128 give 127.
    out |= ((ca * (256 - amount) + cb * amount) >> 8) << shift;
  }
  return out;
}

std::int64_t segment_distance2_16(int x, int y, Point a, Point b) {
  // Coordinates scaled by 16 so the result keeps sub-pixel precision without floating point.
  const std::int64_t apx = static_cast<std::int64_t>(x - a.x) * 16;
  const std::int64_t apy = static_cast<std::int64_t>(y - a.y) * 16;
  const std::int64_t dx = static_cast<std::int64_t>(b.x - a.x) * 16;
  const std::int64_t dy = static_cast<std::int64_t>(b.y - a.y) * 16;
  const std::int64_t len2 = dx * dx + dy * dy;
  const std::int64_t dot = apx * dx + apy * dy;
  const std::int64_t ap2 = apx * apx + apy * apy;
  // Nearest to a itself; leaving here also keeps a zero-length segment from the division below.
  if (dot <= 0 || len2 == 0) return ap2;
  if (dot >= len2) {
    const std::int64_t bpx = apx - dx;
    const std::int64_t bpy = apy - dy;
    return bpx * bpx + bpy * bpy;
  }
  // The square of the distance to a, less the square of its part along the segment. Pictures
  // are a few thousand sixteenths across, so dot * dot stays far below the int64 limit.
  return ap2 - dot * dot / len2;
}

std::vector<Point> smooth_path(const std::vector<Point>& points, int rounds) {
  std::vector<Point> path = points;
  // A round turns n points into 2n, so 3 become 6, then 12; a path of two points or fewer has no
  // corner to cut.
  for (int round = 0; round < rounds && path.size() > 2; ++round) {
    std::vector<Point> next;
    next.push_back(path.front());
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      const Point a = path[i];
      const Point b = path[i + 1];
      next.push_back({(3 * a.x + b.x) / 4, (3 * a.y + b.y) / 4});
      next.push_back({(a.x + 3 * b.x) / 4, (a.y + 3 * b.y) / 4});
    }
    next.push_back(path.back());
    path = next;
  }
  return path;
}

}  // namespace vaurel
