#include "ui/surface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "ui/font_8x13.h"

namespace vaurel {

namespace {

constexpr std::uint32_t white = 0xFFFFFF;

bool inside(const Surface& s, int x, int y) { return x >= 0 && y >= 0 && x < s.width && y < s.height; }

std::size_t index_of(const Surface& s, int x, int y) {
  return static_cast<std::size_t>(s.height - 1 - y) * static_cast<std::size_t>(s.width) +
         static_cast<std::size_t>(x);
}

void put(Surface& s, int x, int y) {
  if (inside(s, x, y)) s.pixels[index_of(s, x, y)] = s.colour;
}

// One row of pixels x0..x1 (both included), clipped to the drawing area.
void span(Surface& s, int y, int x0, int x1) {
  if (y < 0 || y >= s.height) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, s.width - 1);
  if (x0 > x1) return;
  const std::size_t row = index_of(s, 0, y);
  std::fill(s.pixels.begin() + static_cast<std::ptrdiff_t>(row + static_cast<std::size_t>(x0)),
            s.pixels.begin() + static_cast<std::ptrdiff_t>(row + static_cast<std::size_t>(x1) + 1), s.colour);
}

// One-pixel line, both ends included (Bresenham, all octants).
void thin_line(Surface& s, int x0, int y0, int x1, int y1) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    put(s, x0, y0);
    if (x0 == x1 && y0 == y1) return;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

struct Vec {
  double x;
  double y;
};

// A wide line is the set of pixels within half the width of the segment: a capsule, so
// that successive segments of a path meet in round joins and nothing looks like a staircase
// of offset copies. The capsule is convex, so each row meets it in one run of pixels. For
// even widths the stroke is sampled half a pixel off the pixel centres, so that it is
// exactly that many pixels thick across its length.
void wide_line(Surface& s, int x0, int y0, int x1, int y1, int width) {
  const double shift = width % 2 == 0 ? 0.5 : 0.0;
  const Vec a{x0 - shift, y0 - shift};
  const Vec b{x1 - shift, y1 - shift};
  const double radius = width / 2.0;
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  Vec corners[4]{};
  if (length > 0) {
    const Vec n{-(b.y - a.y) / length * radius, (b.x - a.x) / length * radius};
    corners[0] = {a.x + n.x, a.y + n.y};
    corners[1] = {b.x + n.x, b.y + n.y};
    corners[2] = {b.x - n.x, b.y - n.y};
    corners[3] = {a.x - n.x, a.y - n.y};
  }
  const int row_low = static_cast<int>(std::floor(std::min(a.y, b.y) - radius));
  const int row_high = static_cast<int>(std::ceil(std::max(a.y, b.y) + radius));
  for (int y = std::max(row_low, 0); y <= std::min(row_high, s.height - 1); ++y) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const Vec& c : {a, b}) {
      const double dy = y - c.y;
      if (dy * dy <= radius * radius) {
        const double half = std::sqrt(radius * radius - dy * dy);
        lo = std::min(lo, c.x - half);
        hi = std::max(hi, c.x + half);
      }
    }
    if (length > 0) {
      for (int i = 0; i < 4; ++i) {
        const Vec& p = corners[i];
        const Vec& q = corners[(i + 1) % 4];
        if ((p.y - y) * (q.y - y) > 0) continue;
        if (p.y == q.y) {
          lo = std::min({lo, p.x, q.x});
          hi = std::max({hi, p.x, q.x});
        } else {
          const double x = p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
      }
    }
    if (lo <= hi) span(s, y, static_cast<int>(std::ceil(lo - 1e-9)), static_cast<int>(std::floor(hi + 1e-9)));
  }
}

void stroke(Surface& s, int x0, int y0, int x1, int y1) {
  if (s.line_width <= 1) {
    thin_line(s, x0, y0, x1, y1);
  } else {
    wide_line(s, x0, y0, x1, y1, s.line_width);
  }
}

// Largest d >= 0 with d * d <= n, or -1 when n < 0.
int isqrt(long long n) {
  if (n < 0) return -1;
  auto d = static_cast<long long>(std::sqrt(static_cast<double>(n)));
  while (d * d > n) --d;
  while ((d + 1) * (d + 1) <= n) ++d;
  return static_cast<int>(d);
}

unsigned kind_bit(PlatformEvent::Kind kind) {
  switch (kind) {
    case PlatformEvent::button_press:
      return button_down_events;
    case PlatformEvent::key_press:
      return key_events;
    case PlatformEvent::quit:
    case PlatformEvent::message:
      break;
  }
  return 0;
}

// An event that has just arrived: kept only if some wait has asked for its kind before.
void accept(Surface& s, const PlatformEvent& e) {
  // The player closed the window: the program has nothing to save or ask, it just ends.
  if (e.kind == PlatformEvent::quit) throw QuitRequested{};
  if (e.kind == PlatformEvent::message) {
    if (s.messages_interrupt) throw MessageArrived{};
    return;
  }
  if ((s.queued_kinds & kind_bit(e.kind)) == 0) return;
  s.queue.push_back(e);
  while (s.queue.size() > max_queued_events) s.queue.pop_front();
}

// Takes in whatever input arrived while the program was busy.
void drain(Surface& s) {
  while (auto e = s.platform->next_event(false)) accept(s, *e);
}

EventStatus status_of(const PlatformEvent& e) {
  EventStatus st;
  st.mouse_x = e.x;
  st.mouse_y = e.y;
  st.button = e.kind == PlatformEvent::button_press || e.button_down;
  st.key_pressed = e.kind == PlatformEvent::key_press;
  st.key = st.key_pressed ? e.key : 0;
  st.reach = e.kind == PlatformEvent::button_press ? e.reach : 0;
  return st;
}

}  // namespace

Surface make_surface(Platform& platform) {
  Surface s;
  s.platform = &platform;
  return s;
}

void open_window(Surface& s, int width, int height, int x, int y) {
  s.platform->open_window(width, height, x, y);
  s.width = s.platform->window_width();
  s.height = s.platform->window_height();
  s.pixels.assign(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height), white);
  present(s);
}

void close_window(Surface& s) { s.platform->close_window(); }

void set_title(Surface& s, std::string_view latin1_title) { s.platform->set_title(latin1_title); }

int surface_width(const Surface& s) { return s.width; }
int surface_height(const Surface& s) { return s.height; }

void present(Surface& s) {
  s.platform->present(s.pixels.data(), s.width, s.height);
  drain(s);
}

void clear_surface(Surface& s) {
  std::fill(s.pixels.begin(), s.pixels.end(), white);
  if (s.platform != nullptr) s.platform->game_screen(false);
}

void set_color(Surface& s, std::uint32_t colour) { s.colour = colour & 0xFFFFFFU; }

void set_line_width(Surface& s, int width) { s.line_width = std::max(width, 1); }

void move_to(Surface& s, int x, int y) { s.current = {x, y}; }

Point current_point(const Surface& s) { return s.current; }

void line_to(Surface& s, int x, int y) {
  stroke(s, s.current.x, s.current.y, x, y);
  s.current = {x, y};
}

void plot(Surface& s, int x, int y) { put(s, x, y); }

std::uint32_t pixel_color(const Surface& s, int x, int y) {
  return inside(s, x, y) ? s.pixels[index_of(s, x, y)] : white;
}

void draw_rectangle(Surface& s, int x, int y, int w, int h) {
  stroke(s, x, y, x + w, y);
  stroke(s, x + w, y, x + w, y + h);
  stroke(s, x + w, y + h, x, y + h);
  stroke(s, x, y + h, x, y);
}

void fill_rectangle(Surface& s, int x, int y, int w, int h) {
  for (int row = y; row < y + h; ++row) span(s, row, x, x + w - 1);
}

void draw_circle(Surface& s, int cx, int cy, int r) {
  if (r < 0) return;
  if (s.line_width <= 1) {
    int x = r;
    int y = 0;
    int err = 1 - r;
    while (x >= y) {
      for (const auto& [px, py] :
           {std::pair{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}}) {
        put(s, cx + px, cy + py);
      }
      ++y;
      if (err < 0) {
        err += 2 * y + 1;
      } else {
        --x;
        err += 2 * (y - x) + 1;
      }
    }
    return;
  }
  // A ring as wide as the line, centred on the radius.
  const double inner = std::max(0.0, r - s.line_width / 2.0);
  const double outer = r + s.line_width / 2.0;
  const int reach = static_cast<int>(std::ceil(outer));
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      const double d2 = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
      if (d2 >= inner * inner && d2 < outer * outer) put(s, cx + dx, cy + dy);
    }
  }
}

// The disc of the pixels nearer than r + 1/2 to the centre, so that it fills the one-pixel
// outline of the same radius exactly, without the lone pixels that stick out at the four
// ends of a disc of radius r.
void fill_circle(Surface& s, int cx, int cy, int r) {
  if (r < 0) return;
  const long long limit = static_cast<long long>(r) * r + r;
  for (int dy = -r; dy <= r; ++dy) {
    const int half = isqrt(limit - static_cast<long long>(dy) * dy);
    span(s, cy + dy, cx - half, cx + half);
  }
}

// Even-odd fill of the pixel centres inside, plus the outline itself, so that a polygon
// covers its vertices and edges like the lines drawn through them.
void fill_polygon(Surface& s, const std::vector<Point>& points) {
  if (points.empty()) return;
  int low = points[0].y;
  int high = points[0].y;
  for (const Point& p : points) {
    low = std::min(low, p.y);
    high = std::max(high, p.y);
  }
  std::vector<double> crossings;
  for (int y = std::max(low, 0); y <= std::min(high, s.height - 1); ++y) {
    crossings.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Point& p = points[i];
      const Point& q = points[(i + 1) % points.size()];
      if (p.y == q.y) continue;
      const Point& lo = p.y < q.y ? p : q;
      const Point& hi = p.y < q.y ? q : p;
      if (y < lo.y || y >= hi.y) continue;
      crossings.push_back(lo.x + static_cast<double>(y - lo.y) * (hi.x - lo.x) / (hi.y - lo.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      span(s, y, static_cast<int>(std::ceil(crossings[i])), static_cast<int>(std::floor(crossings[i + 1])));
    }
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    const Point& q = points[(i + 1) % points.size()];
    thin_line(s, p.x, p.y, q.x, q.y);
  }
}

void draw_text(Surface& s, std::string_view latin1) {
  int x = s.current.x;
  const int y = s.current.y;
  for (char ch : latin1) {
    const std::uint8_t* cell = font_8x13[static_cast<unsigned char>(ch)];
    for (int row = 0; row < glyph_height; ++row) {
      const unsigned bits = cell[row];
      if (bits == 0) continue;
      const int py = y + glyph_height - 1 - row;
      for (int col = 0; col < glyph_width; ++col) {
        if ((bits & (0x80U >> static_cast<unsigned>(col))) != 0) put(s, x + col, py);
      }
    }
    x += glyph_width;
  }
  s.current.x = x;
}

Size text_size(const Surface&, std::string_view latin1) {
  return {glyph_width * static_cast<int>(latin1.size()), glyph_height};
}

Picture make_picture(int width, int height, std::vector<std::int32_t> matrix) {
  if (width < 0 || height < 0 ||
      matrix.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw std::invalid_argument("make_picture: the matrix does not have width x height pixels");
  }
  return {width, height, std::move(matrix)};
}

void draw_picture(Surface& s, const Picture& p, int x, int y) {
  for (int row = 0; row < p.height; ++row) {
    const int sy = y + p.height - 1 - row;
    if (sy < 0 || sy >= s.height) continue;
    const std::size_t from = static_cast<std::size_t>(row) * static_cast<std::size_t>(p.width);
    for (int col = std::max(0, -x); col < p.width && x + col < s.width; ++col) {
      const std::int32_t c = p.pixels[from + static_cast<std::size_t>(col)];
      if (c != -1) s.pixels[index_of(s, x + col, sy)] = static_cast<std::uint32_t>(c) & 0xFFFFFFU;
    }
  }
}

Picture capture_picture(const Surface& s, int x, int y, int w, int h) {
  Picture p{std::max(w, 0), std::max(h, 0), {}};
  p.pixels.reserve(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  for (int row = 0; row < p.height; ++row) {
    const int sy = y + p.height - 1 - row;
    for (int col = 0; col < p.width; ++col) {
      p.pixels.push_back(
          inside(s, x + col, sy) ? static_cast<std::int32_t>(s.pixels[index_of(s, x + col, sy)]) : -1);
    }
  }
  return p;
}

EventStatus wait_event(Surface& s, unsigned kinds) {
  drain(s);  // what came before this wait is judged by the kinds asked before it
  s.queued_kinds |= kinds;
  present(s);
  for (;;) {
    while (!s.queue.empty()) {
      const PlatformEvent e = s.queue.front();
      s.queue.pop_front();
      if ((kind_bit(e.kind) & kinds) != 0) return status_of(e);
    }
    if (auto e = s.platform->next_event(true)) accept(s, *e);
  }
}

void beep(Surface& s, int frequency_hz, int duration_ms) {
  present(s);
  s.platform->beep(frequency_hz, duration_ms);
}

}  // namespace vaurel
