// The small toolkit over the surface: the exact-size window, pauses, and the one choice
// mechanism (a list of zones, the first one hit wins), with top-down forms for the menus.
#pragma once

#include <cstddef>
#include <variant>
#include <vector>

#include "ui/surface.h"

namespace vaurel {

// Covers x..x+width and y..y+height, both bounds included.
struct RectZone {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const RectZone&, const RectZone&) = default;
};
struct CircleZone {
  int x = 0;
  int y = 0;
  int r = 0;
  friend bool operator==(const CircleZone&, const CircleZone&) = default;
};
struct KeyZone {
  unsigned char character = 0;
  friend bool operator==(const KeyZone&, const KeyZone&) = default;
};
using Zone = std::variant<RectZone, CircleZone, KeyZone>;

void open_game_window(Surface& s, int w, int h, int x, int y);
void wait_seconds(Surface& s, double seconds);
void wait_click(Surface& s);
// Returns the position in the list of the first zone hit.
std::size_t wait_zone(Surface& s, const std::vector<Zone>& zones);
std::size_t wait_zone_top_down(Surface& s, const std::vector<Zone>& zones);
// A top-down zone as wait_zone_top_down tests it, on a surface of that height.
Zone flipped(const Zone& zone, int height);
void draw_picture_top_down(Surface& s, const Picture& p, int x, int y);
void draw_rectangle_top_down(Surface& s, int x, int y, int w, int h);
void move_to_top_down(Surface& s, int x, int y);

}  // namespace vaurel
