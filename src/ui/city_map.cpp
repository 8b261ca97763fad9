#include "ui/city_map.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/random.h"
#include "ui/paint.h"

namespace vaurel {

namespace {

constexpr std::uint64_t city_seed = 0x5EED'C17E'0001ULL;

// Calm, warm, mid-toned colours: the bright network lines and the pale markers must stand out.
constexpr std::int32_t street_colour = 0xC4BBA8;
constexpr std::int32_t pavement_colour = 0xD6CDB9;
constexpr std::int32_t grass_colour = 0x9DB874;
constexpr std::int32_t path_colour = 0xDCCCA4;
constexpr std::int32_t tree_colour = 0x5F8A45;
constexpr std::int32_t water_colour = 0x6E9DBA;
constexpr std::int32_t quay_colour = 0x9C9282;
constexpr std::int32_t square_colour = 0xDBD0B8;
constexpr std::int32_t court_colour = 0xB7C08E;

constexpr std::int32_t roof_colours[] = {0xB8614A, 0xC7784F, 0xA9533F, 0xC98F5A, 0xB36E55,
                                         0xD08A62, 0x9E5B48, 0xBF7B66, 0xC49A6C, 0x8E7A70};

// Integer hash of a pixel, for texture that does not depend on drawing order.
std::uint32_t hash2(int x, int y, std::uint32_t salt) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343U ^
                    static_cast<std::uint32_t>(y) * 0xD8163841U ^ salt * 0xCB1AB31FU;
  h ^= h >> 13U;
  h *= 0x85EBCA6BU;
  h ^= h >> 16U;
  return h;
}

std::int32_t speckle(std::int32_t colour, int x, int y, int spread, std::uint32_t salt) {
  return shade(colour,
               static_cast<int>(hash2(x, y, salt) % static_cast<std::uint32_t>(2 * spread + 1)) - spread);
}

int between(Random& r, int lo, int hi) { return lo + draw_below(r, hi - lo + 1); }

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

struct Map {
  Picture picture;
  std::vector<std::int32_t> river_distance;  // in 1/16 pixel, capped
};

constexpr std::int32_t far_away = 1 << 20;
constexpr int river_half_width = 13;
constexpr int quay_width = 2;
constexpr int bank_width = 9;

int river_distance(const Map& m, int x, int y) {
  if (x < 0 || y < 0 || x >= m.picture.width || y >= m.picture.height) return far_away;
  return m.river_distance[static_cast<std::size_t>(y) * static_cast<std::size_t>(m.picture.width) +
                          static_cast<std::size_t>(x)];
}

std::int64_t isqrt(std::int64_t v) {
  std::int64_t r = 0;
  std::int64_t bit = std::int64_t{1} << 40;
  while (bit > v) bit >>= 2;
  while (bit != 0) {
    if (v >= r + bit) {
      v -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return r;
}

void compute_river(Map& m, const std::vector<Point>& path, int band) {
  const int w = m.picture.width;
  const int h = m.picture.height;
  std::vector<std::int64_t> best(static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                                 std::int64_t{far_away} * far_away);
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const Point a = path[i];
    const Point b = path[i + 1];
    const int x0 = std::max(std::min(a.x, b.x) - band, 0);
    const int x1 = std::min(std::max(a.x, b.x) + band, w - 1);
    const int y0 = std::max(std::min(a.y, b.y) - band, 0);
    const int y1 = std::min(std::max(a.y, b.y) + band, h - 1);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        std::int64_t& slot =
            best[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
        slot = std::min(slot, segment_distance2_16(x, y, a, b));
      }
    }
  }
  m.river_distance.resize(best.size());
  for (std::size_t i = 0; i < best.size(); ++i) {
    const std::int64_t d = best[i] >= std::int64_t{far_away} * far_away / 2 ? far_away : isqrt(best[i]);
    m.river_distance[i] = static_cast<std::int32_t>(std::min<std::int64_t>(d, far_away));
  }
}

// Nearest the river of any pixel of the rectangle, in pixels.
int rect_river_distance(const Map& m, const Rect& r) {
  int best = far_away;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) best = std::min(best, river_distance(m, x, y));
  }
  return best / 16;
}

// ---- Houses ----------------------------------------------------------------------------

void draw_shadow(Picture& p, const Rect& r) {
  for (int y = r.y + 1; y < r.y + r.h + 2; ++y) {
    for (int x = r.x + 1; x < r.x + r.w + 2; ++x) {
      const std::int32_t c = pixel_at(p, x, y);
      if (c >= 0) paint(p, x, y, shade(c, -34));
    }
  }
}

// A gabled roof seen from above, lit from the upper left: the ridge runs along the longer side.
void draw_roof(Picture& p, const Rect& r, std::int32_t colour, Random& rng) {
  const bool ridge_across = r.w >= r.h;
  const std::int32_t lit = shade(colour, 14);
  const std::int32_t dim = shade(colour, -18);
  const std::int32_t eave = shade(colour, -52);
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      const bool first_half = ridge_across ? (y - r.y) * 2 < r.h : (x - r.x) * 2 < r.w;
      std::int32_t c = first_half ? lit : dim;
      // Rows of tiles: a faint line every third pixel across the slope.
      if ((ridge_across ? (y - r.y) : (x - r.x)) % 3 == 2) c = shade(c, -8);
      paint(p, x, y, speckle(c, x, y, 3, 7));
    }
  }
  if (ridge_across) {
    paint_rect(p, r.x + 1, r.y + r.h / 2, r.w - 2, 1, shade(colour, 34));
  } else {
    paint_rect(p, r.x + r.w / 2, r.y + 1, 1, r.h - 2, shade(colour, 34));
  }
  paint_rect(p, r.x, r.y, r.w, 1, eave);
  paint_rect(p, r.x, r.y + r.h - 1, r.w, 1, eave);
  paint_rect(p, r.x, r.y, 1, r.h, eave);
  paint_rect(p, r.x + r.w - 1, r.y, 1, r.h, eave);
  if (r.w >= 7 && r.h >= 7 && draw_below(rng, 3) == 0) {
    const int cx = r.x + between(rng, 2, r.w - 4);
    const int cy = r.y + between(rng, 2, r.h - 4);
    paint_rect(p, cx, cy, 2, 2, 0x6A5046);
    paint(p, cx, cy, 0x8A7064);
  }
}

// ---- Trees and parks -------------------------------------------------------------------

void draw_tree(Picture& p, int cx, int cy, int r, std::int32_t leaf) {
  const int r2 = r * r + r;
  for (int dy = -r; dy <= r + 2; ++dy) {
    for (int dx = -r; dx <= r + 2; ++dx) {
      const int sx = dx - 2;
      const int sy = dy - 2;
      if (sx * sx + sy * sy <= r2 && dx * dx + dy * dy > r2) {
        const std::int32_t c = pixel_at(p, cx + dx, cy + dy);
        if (c >= 0) paint(p, cx + dx, cy + dy, shade(c, -38));
      }
    }
  }
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      const int d2 = dx * dx + dy * dy;
      if (d2 > r2) continue;
      // Light from the upper left: brighter towards it, darker at the far rim.
      const int lightness = -(dx + dy) * 18 / (r + 1);
      std::int32_t c = shade(leaf, lightness);
      if (d2 * 10 > r2 * 7 && dx + dy > 0) c = shade(c, -14);
      paint(p, cx + dx, cy + dy, speckle(c, cx + dx, cy + dy, 6, 11));
    }
  }
}

void fill_grass(Picture& p, const Rect& r) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) paint(p, x, y, speckle(grass_colour, x, y, 5, 3));
  }
}

void draw_park(Picture& p, const Rect& r, Random& rng) {
  fill_grass(p, r);
  // Two crossing paths, one of them diagonal.
  const int mx = r.x + r.w / 2 + between(rng, -r.w / 6, r.w / 6);
  paint_rect(p, mx - 1, r.y, 3, r.h, path_colour);
  for (int t = 0; t < r.w; ++t) {
    const int y = r.y + t * r.h / std::max(r.w, 1);
    paint_rect(p, r.x + t, y - 1, 1, 3, path_colour);
  }
  const int trees = r.w * r.h / 120;
  for (int i = 0; i < trees; ++i) {
    const int radius = between(rng, 3, 6);
    const int tx = r.x + between(rng, radius, std::max(radius, r.w - radius - 1));
    const int ty = r.y + between(rng, radius, std::max(radius, r.h - radius - 1));
    if (std::abs(tx - mx) < radius + 1) continue;
    draw_tree(p, tx, ty, radius, shade(tree_colour, between(rng, -10, 10)));
  }
}

void draw_square(Picture& p, const Rect& r, Random& rng) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      const bool joint = (x - r.x) % 6 == 0 || (y - r.y) % 6 == 0;
      paint(p, x, y, speckle(joint ? shade(square_colour, -10) : square_colour, x, y, 3, 5));
    }
  }
  const int cx = r.x + r.w / 2;
  const int cy = r.y + r.h / 2;
  paint_disc(p, cx + 1, cy + 1, 64, shade(square_colour, -40));
  paint_disc(p, cx, cy, 64, 0xA89E8C);
  paint_disc(p, cx, cy, 42, 0x7FB0CC);
  paint_disc(p, cx - 1, cy - 1, 6, 0xD8ECF4);
  paint_disc(p, cx, cy, 2, 0xA89E8C);
  const int inset = 5;
  draw_tree(p, r.x + inset, r.y + inset, 4, tree_colour);
  draw_tree(p, r.x + r.w - inset - 1, r.y + inset, 4, tree_colour);
  draw_tree(p, r.x + inset, r.y + r.h - inset - 1, 4, tree_colour);
  draw_tree(p, r.x + r.w - inset - 1, r.y + r.h - inset - 1, 4, shade(tree_colour, between(rng, -8, 8)));
}

// ---- Blocks ----------------------------------------------------------------------------

bool lot_is_free(const Map& m, const Rect& lot) {
  return rect_river_distance(m, lot) > river_half_width + quay_width + bank_width;
}

void draw_lots_along(Map& m, std::vector<Rect>& lots, int x0, int x1, int y, int depth, Random& rng) {
  int x = x0;
  while (x < x1) {
    int w = between(rng, 8, 15);
    if (x1 - (x + w) < 8) w = x1 - x;
    lots.push_back({x, y, w, depth});
    x += w;
  }
  (void)m;
}

void draw_lots_down(std::vector<Rect>& lots, int x, int y0, int y1, int depth, Random& rng) {
  int y = y0;
  while (y < y1) {
    int h = between(rng, 8, 14);
    if (y1 - (y + h) < 8) h = y1 - y;
    lots.push_back({x, y, depth, h});
    y += h;
  }
}

void draw_houses(Map& m, const Rect& block, Random& rng) {
  Picture& p = m.picture;
  for (int y = block.y; y < block.y + block.h; ++y) {
    for (int x = block.x; x < block.x + block.w; ++x) {
      paint(p, x, y, speckle(pavement_colour, x, y, 2, 9));
    }
  }
  const Rect inner{block.x + 2, block.y + 2, block.w - 4, block.h - 4};
  if (inner.w < 10 || inner.h < 10) return;
  std::vector<Rect> lots;
  const int depth = std::min(between(rng, 12, 16), inner.h / 2);
  draw_lots_along(m, lots, inner.x, inner.x + inner.w, inner.y, depth, rng);
  if (inner.h - depth >= 10)
    draw_lots_along(m, lots, inner.x, inner.x + inner.w, inner.y + inner.h - depth, depth, rng);
  const int middle_top = inner.y + depth;
  const int middle_bottom = inner.y + inner.h - depth;
  if (middle_bottom - middle_top >= 8) {
    const Rect court{inner.x, middle_top, inner.w, middle_bottom - middle_top};
    for (int y = court.y; y < court.y + court.h; ++y) {
      for (int x = court.x; x < court.x + court.w; ++x) paint(p, x, y, speckle(court_colour, x, y, 5, 13));
    }
    const int side = std::min(depth, inner.w / 3);
    draw_lots_down(lots, inner.x, middle_top, middle_bottom, side, rng);
    if (inner.w - side >= 8)
      draw_lots_down(lots, inner.x + inner.w - side, middle_top, middle_bottom, side, rng);
    if (court.w - 2 * side > 8 && court.h > 8 && draw_below(rng, 2) == 0) {
      draw_tree(p, court.x + court.w / 2, court.y + court.h / 2, std::min(5, court.h / 2 - 1), tree_colour);
    }
  }
  std::vector<Rect> kept;
  for (const Rect& lot : lots) {
    if (lot.w >= 4 && lot.h >= 4 && lot_is_free(m, lot)) kept.push_back(lot);
  }
  for (const Rect& lot : kept) draw_shadow(p, lot);
  const int palette = static_cast<int>(sizeof(roof_colours) / sizeof(roof_colours[0]));
  for (const Rect& lot : kept) {
    const std::int32_t colour = shade(roof_colours[draw_below(rng, palette)], between(rng, -8, 8));
    draw_roof(p, lot, colour, rng);
  }
}

// ---- The river -------------------------------------------------------------------------

void draw_river(Map& m, Random& rng) {
  Picture& p = m.picture;
  const int water = river_half_width * 16;
  const int quay = (river_half_width + quay_width) * 16;
  const int bank = (river_half_width + quay_width + bank_width) * 16;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const int d = river_distance(m, x, y);
      if (d < water) {
        // Deeper, darker water towards the middle.
        const int depth = (water - d) * 22 / water;
        paint(p, x, y, speckle(shade(water_colour, -depth), x, y, 2, 17));
      } else if (d < quay) {
        paint(p, x, y, speckle(quay_colour, x, y, 4, 19));
      } else if (d < bank) {
        const int edge = bank - d;
        paint(p, x, y, edge < 16 ? shade(grass_colour, -12) : speckle(grass_colour, x, y, 5, 3));
      }
    }
  }
  // Glints on the water.
  for (int i = 0; i < 260; ++i) {
    const int x = draw_below(rng, p.width);
    const int y = draw_below(rng, p.height);
    if (river_distance(m, x, y) < water - 48 && river_distance(m, x + 4, y) < water - 48) {
      paint_rect(p, x, y, between(rng, 2, 5), 1, shade(water_colour, 40));
    }
  }
  // A row of trees along each bank.
  for (int y = 3; y < p.height; y += 3) {
    for (int x = 3; x < p.width; x += 3) {
      const int d = river_distance(m, x, y);
      if (d >= quay + 48 && d < quay + 64 && hash2(x, y, 23) % 11 == 0) {
        draw_tree(p, x, y, 3, shade(tree_colour, static_cast<int>(hash2(x, y, 29) % 15) - 7));
      }
    }
  }
}

// A bridge carries a north-south street over the river.
void draw_bridge(Map& m, int x, int w) {
  Picture& p = m.picture;
  const int reach = (river_half_width + quay_width + 2) * 16;
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < p.height; ++y) {
    bool wet = false;
    for (int xx = x - 1; xx <= x + w; ++xx) wet = wet || river_distance(m, xx, y) < reach;
    if (wet) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  if (top < 0) return;
  for (int y = top + 1; y <= bottom + 2; ++y) {
    for (int xx = x + w + 1; xx <= x + w + 2; ++xx) {
      if (river_distance(m, xx, y) < river_half_width * 16) paint(p, xx, y, shade(water_colour, -40));
    }
  }
  paint_rect(p, x, top, w, bottom - top + 1, street_colour);
  paint_rect(p, x - 1, top, 1, bottom - top + 1, 0x8C8272);
  paint_rect(p, x + w, top, 1, bottom - top + 1, 0x7A7062);
  paint_rect(p, x - 2, top, 1, bottom - top + 1, 0xB0A690);
}

}  // namespace

Picture draw_city_map(int width, int height) {
  Random rng = make_random(city_seed);
  Map m;
  m.picture = blank_picture(width, height, street_colour);
  Picture& p = m.picture;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) paint(p, x, y, speckle(street_colour, x, y, 2, 1));
  }

  const std::vector<Point> river_path = smooth_path({{-30, 330},
                                                     {60, 352},
                                                     {130, 300},
                                                     {205, 268},
                                                     {265, 300},
                                                     {330, 334},
                                                     {395, 300},
                                                     {455, 250},
                                                     {525, 238},
                                                     {585, 282},
                                                     {645, 262},
                                                     {735, 196}},
                                                    4);
  compute_river(m, river_path, river_half_width + quay_width + bank_width + 4);

  // Streets: an irregular grid of blocks.
  constexpr int street = 6;
  std::vector<int> columns;  // left edges of the blocks
  std::vector<int> column_widths;
  for (int x = -between(rng, 10, 30); x < width;) {
    const int w = between(rng, 46, 74);
    columns.push_back(x);
    column_widths.push_back(w);
    x += w + street;
  }
  std::vector<int> rows;
  std::vector<int> row_heights;
  for (int y = -between(rng, 8, 24); y < height;) {
    const int h = between(rng, 38, 58);
    rows.push_back(y);
    row_heights.push_back(h);
    y += h + street;
  }

  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const Rect block{columns[c], rows[r], column_widths[c], row_heights[r]};
      const int kind = draw_below(rng, 100);
      if (kind < 11) {
        draw_park(p, block, rng);
      } else if (kind < 15) {
        draw_square(p, block, rng);
      } else {
        draw_houses(m, block, rng);
      }
    }
  }

  draw_river(m, rng);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const int x = columns[c] + column_widths[c];
    if (draw_below(rng, 3) != 0) draw_bridge(m, x, street);
  }

  // A thin frame finishes the picture.
  paint_rect(p, 0, 0, width, 1, 0x6A6052);
  paint_rect(p, 0, height - 1, width, 1, 0x6A6052);
  paint_rect(p, 0, 0, 1, height, 0x6A6052);
  paint_rect(p, width - 1, 0, 1, height, 0x6A6052);
  return p;
}

}  // namespace vaurel
