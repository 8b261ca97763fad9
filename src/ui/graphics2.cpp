#include "ui/graphics2.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <optional>

namespace vaurel {

namespace {

bool covers(const Zone& zone, int mx, int my) {
  if (const auto* r = std::get_if<RectZone>(&zone)) {
    return r->x <= mx && mx <= r->x + r->width && r->y <= my && my <= r->y + r->height;
  }
  if (const auto* c = std::get_if<CircleZone>(&zone)) {
    const long long dx = mx - c->x;
    const long long dy = my - c->y;
    return dx * dx + dy * dy <= static_cast<long long>(c->r) * c->r;
  }
  return false;
}

// The round zone whose edge is nearest to a press that hit none, if one lies within reach.
std::optional<std::size_t> nearest_round_zone(const std::vector<Zone>& zones, int mx, int my, int reach) {
  std::optional<std::size_t> nearest;
  double nearest_gap = 0.0;
  for (std::size_t i = 0; i < zones.size(); ++i) {
    const auto* c = std::get_if<CircleZone>(&zones[i]);
    if (c == nullptr) continue;
    const double gap = std::hypot(mx - c->x, my - c->y) - c->r;
    if (gap <= reach && (!nearest || gap < nearest_gap)) {
      nearest = i;
      nearest_gap = gap;
    }
  }
  return nearest;
}

}  // namespace

Zone flipped(const Zone& zone, int height) {
  if (const auto* r = std::get_if<RectZone>(&zone)) return RectZone{r->x, height - r->y, r->width, r->height};
  if (const auto* c = std::get_if<CircleZone>(&zone)) return CircleZone{c->x, height - c->y, c->r};
  return zone;
}

void open_game_window(Surface& s, int w, int h, int x, int y) {
  open_window(s, w, h, x, y);
  const int obtained_w = surface_width(s);
  const int obtained_h = surface_height(s);
  if (obtained_w == w && obtained_h == h) return;
  // The frame took its share of the first request: ask for that much more.
  close_window(s);
  open_window(s, 2 * w - obtained_w, 2 * h - obtained_h, x, y);
}

// Sleeps instead of spinning, with the same end: the first clock reading strictly past
// start + seconds. Input that comes meanwhile stays with the platform for the next wait.
void wait_seconds(Surface& s, double seconds) {
  present(s);
  const double start = s.platform->clock_seconds();
  const double end = start + seconds;
  for (;;) {
    const double now = s.platform->clock_seconds();
    if (now > end) return;
    s.platform->sleep_seconds(std::max(end - now, 0.001));
  }
}

void wait_click(Surface& s) { wait_event(s, button_down_events); }

std::size_t wait_zone(Surface& s, const std::vector<Zone>& zones) {
  constexpr int most = 256;
  std::array<unsigned char, most> keys{};
  std::array<int, 3 * most> circles{};
  int key_count = 0;
  int circle_count = 0;
  for (const Zone& zone : zones) {
    if (const auto* k = std::get_if<KeyZone>(&zone); k != nullptr && key_count < most) {
      keys[static_cast<std::size_t>(key_count++)] = k->character;
    }
    if (const auto* c = std::get_if<CircleZone>(&zone); c != nullptr && circle_count < most) {
      const auto at = static_cast<std::size_t>(3 * circle_count++);
      circles[at] = c->x;
      circles[at + 1] = c->y;
      circles[at + 2] = c->r;
    }
  }
  s.platform->choices(keys.data(), key_count, circles.data(), circle_count);
  for (;;) {
    const EventStatus e = wait_event(s, button_down_events | key_events);
    std::optional<std::size_t> hit;
    for (std::size_t i = 0; i < zones.size() && !hit; ++i) {
      if (e.button) {
        // A key typed with a button held down counts as a click where the mouse is.
        if (covers(zones[i], e.mouse_x, e.mouse_y)) hit = i;
      } else if (const auto* k = std::get_if<KeyZone>(&zones[i])) {
        if (k->character == e.key) hit = i;
      }
    }
    if (!hit && e.button && e.reach > 0) hit = nearest_round_zone(zones, e.mouse_x, e.mouse_y, e.reach);
    if (hit) {
      s.platform->choices(nullptr, 0, nullptr, 0);
      return *hit;
    }
  }
}

std::size_t wait_zone_top_down(Surface& s, const std::vector<Zone>& zones) {
  std::vector<Zone> converted;
  converted.reserve(zones.size());
  for (const Zone& z : zones) converted.push_back(flipped(z, surface_height(s)));
  return wait_zone(s, converted);
}

void draw_picture_top_down(Surface& s, const Picture& p, int x, int y) {
  draw_picture(s, p, x, surface_height(s) - y);
}

void draw_rectangle_top_down(Surface& s, int x, int y, int w, int h) {
  draw_rectangle(s, x, surface_height(s) - y, w, h);
}

void move_to_top_down(Surface& s, int x, int y) { move_to(s, x, surface_height(s) - y); }

}  // namespace vaurel
