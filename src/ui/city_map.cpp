/*
 * Paints an invented town seen from above, pixel by pixel, and returns it as a picture. The river,
 * the avenues and the round place are worked out first as geometry, because house lots are tested
 * against them before anything is built. Painting then runs from the ground up: blocks, avenues,
 * round place, river, island, bridges, boats. One generator with a fixed seed is passed through
 * the steps, so an extra or missing draw changes what is drawn after it. Fine texture comes from a
 * hash of the pixel's position instead and leaves that sequence alone.
 */
#include "ui/city_map.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/random.h"
#include "ui/paint.h"

namespace vaurel {

namespace {

// A constant seed makes the layout repeatable: the same picture size goes through the same
// sequence of draws.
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
constexpr std::int32_t court_colour = 0xB9BC94;

constexpr std::int32_t roof_colours[] = {0xB8614A, 0xC7784F, 0xA9533F, 0xC98F5A, 0xB36E55,
                                         0xD08A62, 0x9E5B48, 0xBF7B66, 0xC49A6C, 0x8E7A70};

// Integer hash of a pixel, for texture that does not depend on drawing order.
std::uint32_t hash2(int x, int y, std::uint32_t salt) {
  // The casts to unsigned make negative coordinates and overflowing products wrap in a defined
  // way. The salt gives each material its own pattern at the same pixel.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343U ^
                    static_cast<std::uint32_t>(y) * 0xD8163841U ^ salt * 0xCB1AB31FU;
  h ^= h >> 13U;
  h *= 0x85EBCA6BU;
  h ^= h >> 16U;
  return h;
}

// Shifts the colour by an amount from -spread to spread. With a spread of 2 the hash is taken
// modulo 5, giving 0 to 4, and 2 is subtracted.
std::int32_t speckle(std::int32_t colour, int x, int y, int spread, std::uint32_t salt) {
  return shade(colour,
               static_cast<int>(hash2(x, y, salt) % static_cast<std::uint32_t>(2 * spread + 1)) - spread);
}

// Both ends are included, so hi must not be below lo. Callers whose range could turn over raise hi
// to lo first.
int between(Random& r, int lo, int hi) { return lo + draw_below(r, hi - lo + 1); }

// The right and bottom edges lie outside: x = 10 with w = 4 covers columns 10 to 13.
struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// Both fields are stored row by row and have the picture's size, so one index serves for the
// picture and for them. They must be filled before lots are tested or the river and avenues are
// drawn.
struct Map {
  Picture picture;
  // Distances in 1/16 pixel to the river's middle line and to the avenues' middle lines.
  std::vector<std::int32_t> river;
  std::vector<std::int32_t> avenues;
  Point circus{-1000, -1000};  // centre of the round place where the boulevards cross
};

constexpr int circus_radius = 30;

// In sixteenths of a pixel this is 65536 pixels, beyond any width tested here, so "not near" needs
// no separate flag.
constexpr std::int32_t far_away = 1 << 20;
constexpr int river_half_width = 13;
constexpr int quay_width = 2;
constexpr int bank_width = 9;
constexpr int avenue_half_width = 6;

// A pixel outside the picture counts as far away, which lets callers look past the edges without
// checking bounds themselves.
int distance_at(const Map& m, const std::vector<std::int32_t>& field, int x, int y) {
  if (x < 0 || y < 0 || x >= m.picture.width || y >= m.picture.height) return far_away;
  return field[static_cast<std::size_t>(y) * static_cast<std::size_t>(m.picture.width) +
               static_cast<std::size_t>(x)];
}

int river_distance(const Map& m, int x, int y) { return distance_at(m, m.river, x, y); }
int avenue_distance(const Map& m, int x, int y) { return distance_at(m, m.avenues, x, y); }

// Square root rounded down, found one binary digit at a time. For 10 the first useful bit is 4:
// the remainder becomes 6 and r becomes 4; then bit 1 fits, as 6 >= 5, and r becomes 2 + 1 = 3.
// The argument must not be negative, or the first loop would not end.
std::int64_t isqrt(std::int64_t v) {
  std::int64_t r = 0;
  std::int64_t bit = std::int64_t{1} << 32;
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

// Distance of every pixel to the nearest of some polylines, exact within band pixels of them.
std::vector<std::int32_t> distance_field(int w, int h, const std::vector<std::vector<Point>>& paths,
                                         int band) {
  // Squared distances first, capped just beyond the band so they fit in 32 bits.
  const std::int64_t cap = std::int64_t{band + 2} * (band + 2) * 256;
  // Pixels start at the cap, so those no segment reaches turn into far_away at the end. For the
  // river the band is 28, giving 30 * 30 * 256 = 230400.
  std::vector<std::int32_t> field(static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                                  static_cast<std::int32_t>(cap));
  for (const std::vector<Point>& path : paths) {
    // A path with fewer than two points has no segment and adds nothing.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      const Point a = path[i];
      const Point b = path[i + 1];
      // Only the segment's bounding box, widened by the band and clipped to the picture, is
      // visited. A pixel within the band of the segment cannot lie outside that box, so the saving
      // loses nothing.
      const int x0 = std::max(std::min(a.x, b.x) - band, 0);
      const int x1 = std::min(std::max(a.x, b.x) + band, w - 1);
      const int y0 = std::max(std::min(a.y, b.y) - band, 0);
      const int y1 = std::min(std::max(a.y, b.y) + band, h - 1);
      for (int y = y0; y <= y1; ++y) {
        std::int32_t* row = field.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = x0; x <= x1; ++x) {
          const std::int64_t d2 = segment_distance2_16(x, y, a, b);
          // Keeping the smaller value makes the result independent of the order of segments and
          // paths.
          if (d2 < row[x]) row[x] = static_cast<std::int32_t>(d2);
        }
      }
    }
  }
  // The root is taken once per pixel after the minimum is known, turning squared 1/256 units into
  // 1/16 pixel.
  for (std::int32_t& d : field) d = d >= cap ? far_away : static_cast<std::int32_t>(isqrt(d));
  return field;
}

// Nearest the river or an avenue of any pixel of the rectangle, in pixels.
int rect_distance(const Map& m, const std::vector<std::int32_t>& field, const Rect& r) {
  int best = far_away;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) best = std::min(best, distance_at(m, field, x, y));
  }
  // The division rounds down: 399 sixteenths count as 24 pixels and 400 as 25. An empty rectangle
  // comes out as far away.
  return best / 16;
}

// ---- Houses ----------------------------------------------------------------------------

void draw_shadow(Picture& p, const Rect& r) {
  // The darkened area is shifted one pixel right and down and is one pixel larger each way, so a
  // two-pixel strip stays visible once the roof is painted. It must therefore come before the
  // roof. It darkens what is already there, so shadows that overlap add up.
  for (int y = r.y + 1; y < r.y + r.h + 2; ++y) {
    for (int x = r.x + 1; x < r.x + r.w + 2; ++x) {
      const std::int32_t c = pixel_at(p, x, y);
      if (c >= 0) paint(p, x, y, shade(c, -34));
    }
  }
}

// A gabled roof seen from above, lit from the upper left; the ridge runs across (left to right)
// or down the picture.
void draw_roof(Picture& p, const Rect& r, bool ridge_across, std::int32_t colour, Random& rng) {
  const std::int32_t lit = shade(colour, 12);
  const std::int32_t dim = shade(colour, -16);
  const std::int32_t eave = shade(colour, -46);
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      // Doubling the offset avoids halving an odd size: with a height of 7, rows 0 to 3 are lit (6
      // < 7) and rows 4 to 6 are dim.
      const bool first_half = ridge_across ? (y - r.y) * 2 < r.h : (x - r.x) * 2 < r.w;
      std::int32_t c = first_half ? lit : dim;
      // Courses of tiles: a faint line every third pixel along the ridge.
      if ((ridge_across ? (y - r.y) : (x - r.x)) % 3 == 2) c = shade(c, -7);
      paint(p, x, y, speckle(c, x, y, 2, 7));
    }
  }
  // The ridge stops one pixel short at each end, where the eaves are painted next.
  if (ridge_across) {
    paint_rect(p, r.x + 1, r.y + r.h / 2, r.w - 2, 1, shade(colour, 30));
  } else {
    paint_rect(p, r.x + r.w / 2, r.y + 1, 1, r.h - 2, shade(colour, 30));
  }
  paint_rect(p, r.x, r.y, r.w, 1, eave);
  paint_rect(p, r.x, r.y + r.h - 1, r.w, 1, eave);
  paint_rect(p, r.x, r.y, 1, r.h, eave);
  paint_rect(p, r.x + r.w - 1, r.y, 1, r.h, eave);
  // About one larger roof in three gets a small two-by-two block. The size tests come first, so
  // small roofs take no draw. The limits keep it off the eaves: at a width of 7 it starts in
  // column 2 or 3 and ends by column 4.
  if (r.w >= 7 && r.h >= 7 && draw_below(rng, 3) == 0) {
    const int cx = r.x + between(rng, 2, r.w - 4);
    const int cy = r.y + between(rng, 2, r.h - 4);
    paint_rect(p, cx, cy, 2, 2, 0x6A5046);
    paint(p, cx, cy, 0x8A7064);
  }
}

// A roof rising to a point from four sides (towers, pavilions).
void draw_hip_roof(Picture& p, const Rect& r, std::int32_t colour) {
  // Twice the centre is used so that an even size needs no fractions: a width of 10 starting at 0
  // gives 9, and dx runs from -9 to 9.
  const int cx2 = 2 * r.x + r.w - 1;
  const int cy2 = 2 * r.y + r.h - 1;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      const int dx = 2 * x - cx2;
      const int dy = 2 * y - cy2;
      // Which of the four faces: the one the pixel lies over, by its larger offset.
      int light = 0;
      // Compares dx / w with dy / h by cross-multiplying, so the faces meet along the rectangle's
      // diagonals even when it is not square.
      if (std::abs(dx) * r.h >= std::abs(dy) * r.w) {
        light = dx < 0 ? 14 : -22;
      } else {
        light = dy < 0 ? 22 : -12;
      }
      paint(p, x, y, speckle(shade(colour, light), x, y, 2, 31));
    }
  }
}

// ---- Trees and parks -------------------------------------------------------------------

void draw_tree(Picture& p, int cx, int cy, int r, std::int32_t leaf) {
  // Adding r makes a rounder disc than r * r alone. For a radius of 3 the limit is 12, so the
  // offset (3, 1), at 10, is inside; a limit of 9 would leave a single pixel sticking out on each
  // side.
  const int r2 = r * r + r;
  for (int dy = -r; dy <= r + 2; ++dy) {
    for (int dx = -r; dx <= r + 2; ++dx) {
      const int sx = dx - 2;
      const int sy = dy - 2;
      // The shadow is the same disc moved by (2, 2), less the part under the crown. Each pixel is
      // darkened once, and the loops run to r + 2 to reach it.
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
      // The rim is the outer 30 percent of the squared radius, on the side away from the light.
      if (d2 * 10 > r2 * 7 && dx + dy > 0) c = shade(c, -14);
      paint(p, cx + dx, cy + dy, speckle(c, cx + dx, cy + dy, 6, 11));
    }
  }
}

// The river banks and the island use the same spread and salt for grass, so the texture runs on
// without a seam where they meet.
void fill_grass(Picture& p, const Rect& r) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) paint(p, x, y, speckle(grass_colour, x, y, 5, 3));
  }
}

void draw_park(Picture& p, const Rect& r, Random& rng) {
  fill_grass(p, r);
  // Two crossing paths, one of them diagonal.
  const int mx = r.x + r.w / 2 + between(rng, -r.w / 6, r.w / 6);
  // The upright path has its place shifted by up to a sixth of the width; the other runs from the
  // top left corner to the bottom right.
  paint_rect(p, mx - 1, r.y, 3, r.h, path_colour);
  for (int t = 0; t < r.w; ++t) {
    const int y = r.y + t * r.h / std::max(r.w, 1);
    paint_rect(p, r.x + t, y - 1, 1, 3, path_colour);
  }
  const int trees = r.w * r.h / 120;
  // This is a number of attempts, one per 120 pixels: a park of 60 by 48 gets 24, less those that
  // fall on the upright path.
  for (int i = 0; i < trees; ++i) {
    const int radius = between(rng, 3, 6);
    const int tx = r.x + between(rng, radius, std::max(radius, r.w - radius - 1));
    const int ty = r.y + between(rng, radius, std::max(radius, r.h - radius - 1));
    // Only the upright path is kept clear; crowns may hang over the diagonal one. A rejected tree
    // skips the tint draw below, so moving this test would change the trees that follow.
    if (std::abs(tx - mx) < radius + 1) continue;
    draw_tree(p, tx, ty, radius, shade(tree_colour, between(rng, -10, 10)));
  }
}

void draw_square(Picture& p, const Rect& r, Random& rng, bool fountain) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      const bool joint = (x - r.x) % 6 == 0 || (y - r.y) % 6 == 0;
      paint(p, x, y, speckle(joint ? shade(square_colour, -10) : square_colour, x, y, 3, 5));
    }
  }
  const int cx = r.x + r.w / 2;
  const int cy = r.y + r.h / 2;
  if (fountain) {
    // The number before the colour is a squared radius, so 64 is a disc 8 pixels in radius. The
    // discs go from large to small, each leaving a ring of the one beneath.
    paint_disc(p, cx + 1, cy + 1, 64, shade(square_colour, -40));
    paint_disc(p, cx, cy, 64, 0xA89E8C);
    paint_disc(p, cx, cy, 42, 0x7FB0CC);
    paint_disc(p, cx - 1, cy - 1, 6, 0xD8ECF4);
    paint_disc(p, cx, cy, 2, 0xA89E8C);
  }
  const int inset = 5;
  draw_tree(p, r.x + inset, r.y + inset, 4, tree_colour);
  draw_tree(p, r.x + r.w - inset - 1, r.y + inset, 4, tree_colour);
  draw_tree(p, r.x + inset, r.y + r.h - inset - 1, 4, tree_colour);
  draw_tree(p, r.x + r.w - inset - 1, r.y + r.h - inset - 1, 4, shade(tree_colour, between(rng, -8, 8)));
}

// ---- Blocks ----------------------------------------------------------------------------

bool touches_circus(const Map& m, const Rect& r) {
  // Clamping the centre into the rectangle finds its nearest pixel. With the centre level with the
  // block, a block starting 33 pixels to the right is free (1089 > 1024), while one starting 32 to
  // the right touches.
  const int nx = std::clamp(m.circus.x, r.x, r.x + r.w - 1) - m.circus.x;
  const int ny = std::clamp(m.circus.y, r.y, r.y + r.h - 1) - m.circus.y;
  return nx * nx + ny * ny <= (circus_radius + 2) * (circus_radius + 2);
}

// The river needs more than 13 + 2 + 9 = 24 whole pixels and an avenue more than 7, so houses stay
// off the banks and off the avenues' pavements.
bool lot_is_free(const Map& m, const Rect& lot) {
  return rect_distance(m, m.river, lot) > river_half_width + quay_width + bank_width &&
         rect_distance(m, m.avenues, lot) > avenue_half_width + 1 && !touches_circus(m, lot);
}

// The ridge runs along the street the house faces: across for rows, down the picture for the
// sides.
struct Lot {
  Rect r;
  bool ridge_across = true;
};

// Houses side by side along a street: their fronts on the street line, their depths varied.
void lots_along(std::vector<Lot>& lots, int x0, int x1, int y, int depth, bool front_on_top, Random& rng) {
  for (int x = x0; x < x1;) {
    int w = between(rng, 8, 16);
    // A rest too narrow for another house is given to this one: with 20 pixels left and a draw of
    // 14, the 6 left over make it 20 wide. The same line cuts back a draw that would pass x1.
    if (x1 - (x + w) < 8) w = x1 - x;
    const int d = depth - between(rng, 0, 2);
    // One lot in sixteen stays empty. When the front is at the bottom, the top moves instead of
    // the front: at y = 100 with depth 14 and d = 12 the house covers 102 to 113, still ending on
    // the street line.
    if (draw_below(rng, 16) != 0) lots.push_back({{x, front_on_top ? y : y + depth - d, w, d}, true});
    x += w;
  }
}

// The same walk turned a quarter, for the sides of a block: h runs along the street and d is
// measured back from it.
void lots_down(std::vector<Lot>& lots, int x, int y0, int y1, int depth, bool front_on_left, Random& rng) {
  for (int y = y0; y < y1;) {
    int h = between(rng, 8, 14);
    if (y1 - (y + h) < 8) h = y1 - y;
    const int d = depth - between(rng, 0, 2);
    if (draw_below(rng, 16) != 0) lots.push_back({{front_on_left ? x : x + depth - d, y, d, h}, false});
    y += h;
  }
}

void fill_court(Picture& p, const Rect& r) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) paint(p, x, y, speckle(court_colour, x, y, 5, 13));
  }
}

void draw_lots(Map& m, const std::vector<Lot>& lots, Random& rng) {
  std::vector<Lot> kept;
  for (const Lot& lot : lots) {
    // Lots near the river, an avenue or the round place are dropped whole, not trimmed, and leave
    // the ground already painted there. Slivers under 4 pixels go too.
    if (lot.r.w >= 4 && lot.r.h >= 4 && lot_is_free(m, lot.r)) kept.push_back(lot);
  }
  // All the shadows are laid before the first roof, otherwise a house would darken the roof of a
  // neighbour painted earlier.
  for (const Lot& lot : kept) draw_shadow(m.picture, lot.r);
  const int palette = static_cast<int>(sizeof(roof_colours) / sizeof(roof_colours[0]));
  for (const Lot& lot : kept) {
    // Two draws in two statements: the order of a call's arguments differs between compilers.
    const std::int32_t base = roof_colours[draw_below(rng, palette)];
    const std::int32_t colour = shade(base, between(rng, -8, 8));
    draw_roof(m.picture, lot.r, lot.ridge_across, colour, rng);
  }
}

void pave(Picture& p, const Rect& block) {
  for (int y = block.y; y < block.y + block.h; ++y) {
    for (int x = block.x; x < block.x + block.w; ++x) paint(p, x, y, speckle(pavement_colour, x, y, 2, 9));
  }
}

// A block of houses round a green courtyard.
void draw_houses(Map& m, const Rect& block, Random& rng) {
  Picture& p = m.picture;
  pave(p, block);
  const Rect inner{block.x + 2, block.y + 2, block.w - 4, block.h - 4};
  // A block too small for houses stays bare pavement.
  if (inner.w < 10 || inner.h < 10) return;
  // Limiting the depth to half the height keeps the top and bottom rows from overlapping.
  const int depth = std::min(between(rng, 12, 16), inner.h / 2);
  const int middle_top = inner.y + depth;
  const int middle_bottom = inner.y + inner.h - depth;
  std::vector<Lot> lots;
  if (middle_bottom - middle_top >= 0) fill_court(p, {inner.x, inner.y, inner.w, inner.h});
  lots_along(lots, inner.x, inner.x + inner.w, inner.y, depth, true, rng);
  if (inner.h - depth >= 10) lots_along(lots, inner.x, inner.x + inner.w, middle_bottom, depth, false, rng);
  // Side houses fill the gap between the two rows only if it is at least 8 high. With an inner
  // height of 34, a depth of 12 leaves 10 and gets them; a depth of 14 leaves 6 and does not.
  if (middle_bottom - middle_top >= 8) {
    // A third of the width at most for each side leaves a third or more for the courtyard.
    const int side = std::min(depth, inner.w / 3);
    lots_down(lots, inner.x, middle_top, middle_bottom, side, true, rng);
    if (inner.w - side >= 8)
      lots_down(lots, inner.x + inner.w - side, middle_top, middle_bottom, side, false, rng);
    const int court_h = middle_bottom - middle_top;
    // The coin toss comes last, so it is drawn only when the court has room. The radius follows
    // the court: a height of 9 gives 4 - 1 = 3.
    if (inner.w - 2 * side > 10 && court_h > 8 && draw_below(rng, 2) == 0) {
      draw_tree(p, inner.x + inner.w / 2, middle_top + court_h / 2, std::min(5, court_h / 2 - 1),
                tree_colour);
    }
  }
  // The lots were only collected so far; painting them last lets shadows fall on the court and
  // roofs cover its edges.
  draw_lots(m, lots, rng);
}

constexpr std::int32_t slate_colour = 0x7E8590;

// A church on its square: a cross-shaped slate roof, a round apse and a tower at the front.
void draw_church(Map& m, const Rect& block, Random& rng) {
  Picture& p = m.picture;
  draw_square(p, block, rng, false);
  const int cx = block.x + block.w / 2;
  const int nave_w = 12;
  // For a block 38 high the nave is 28 long and starts 7 pixels down. The tower then ends at 37,
  // just inside the block.
  const int nave_h = std::min(block.h - 10, 36);
  const int top = block.y + (block.h - nave_h) / 2 + 2;
  const Rect nave{cx - nave_w / 2, top, nave_w, nave_h};
  const Rect transept{cx - 14, top + 8, 28, 9};
  const Rect tower{cx - 5, top + nave_h - 8, 10, 10};
  draw_shadow(p, nave);
  draw_shadow(p, transept);
  // The apse is centred on the nave's top edge and is as wide as the nave. The nave roof painted
  // afterwards hides its lower half, leaving the rounded end.
  paint_disc(p, cx + 1, top + 1, 40, shade(square_colour, -36));
  paint_disc(p, cx, top, 36, shade(slate_colour, -20));
  paint_disc(p, cx, top, 25, slate_colour);
  draw_roof(p, nave, false, slate_colour, rng);
  draw_roof(p, transept, true, slate_colour, rng);
  // The transept's roof has just covered the nave's ridge; this line carries it through, inside
  // the transept's eaves.
  paint_rect(p, cx, top + 9, 1, 7, shade(slate_colour, 30));
  // Two passes darken the same strip twice, which makes the tower look taller than the nave.
  draw_shadow(p, tower);
  draw_shadow(p, tower);
  draw_hip_roof(p, tower, shade(slate_colour, -8));
}

// The town hall: three wings round a paved court opening on the street below.
void draw_town_hall(Map& m, const Rect& block, Random& rng) {
  Picture& p = m.picture;
  pave(p, block);
  const Rect inner{block.x + 3, block.y + 3, block.w - 6, block.h - 6};
  const int wing = 11;
  // The side wings start where the back wing ends, so the three roofs meet without overlapping.
  const Rect back{inner.x, inner.y, inner.w, wing};
  const Rect left{inner.x, inner.y + wing, wing, inner.h - wing};
  const Rect right{inner.x + inner.w - wing, inner.y + wing, wing, inner.h - wing};
  for (int y = inner.y + wing; y < inner.y + inner.h; ++y) {
    for (int x = inner.x + wing; x < inner.x + inner.w - wing; ++x) {
      const bool joint = (x + y) % 5 == 0;
      paint(p, x, y, speckle(joint ? shade(square_colour, -8) : square_colour, x, y, 2, 5));
    }
  }
  // As with houses, the shadows go down before the roofs, so they stay visible only on the ground.
  draw_shadow(p, back);
  draw_shadow(p, left);
  draw_shadow(p, right);
  draw_roof(p, left, false, slate_colour, rng);
  draw_roof(p, right, false, slate_colour, rng);
  draw_roof(p, back, true, slate_colour, rng);
  // One pixel higher and two taller than the back wing, so the clock tower stands out on both
  // sides of it.
  const Rect clock{inner.x + inner.w / 2 - 5, inner.y - 1, 10, 13};
  draw_shadow(p, clock);
  draw_hip_roof(p, clock, shade(slate_colour, -6));
  paint_disc(p, inner.x + inner.w / 2, inner.y + wing + (inner.h - wing) / 2, 5, 0xA89E8C);
}

// ---- The river -------------------------------------------------------------------------

void draw_river(Map& m, Random& rng) {
  Picture& p = m.picture;
  // The limits are in the field's units, sixteenths of a pixel: 208 for water, 240 for the quay
  // and 384 for the bank.
  const int water = river_half_width * 16;
  const int quay = (river_half_width + quay_width) * 16;
  const int bank = (river_half_width + quay_width + bank_width) * 16;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const int d = river_distance(m, x, y);
      if (d < water) {
        // Deeper, darker water towards the middle.
        const int depth = (water - d) * 22 / water;
        // The darkening runs from 0 at the quay to 22 on the middle line; halfway, at 104, it is
        // 11.
        paint(p, x, y, speckle(shade(water_colour, -depth), x, y, 2, 17));
      } else if (d < quay) {
        paint(p, x, y, speckle(quay_colour, x, y, 4, 19));
      } else if (d < bank) {
        const int edge = bank - d;
        // The outermost pixel of the bank is a plain darker line that closes the grass off from
        // the street.
        paint(p, x, y, edge < 16 ? shade(grass_colour, -12) : speckle(grass_colour, x, y, 5, 3));
      }
    }
  }
  // Glints on the water.
  for (int i = 0; i < 260; ++i) {
    const int x = draw_below(rng, p.width);
    const int y = draw_below(rng, p.height);
    // Both ends of the longest glint, 5 pixels, must be at least 3 pixels inside the water. A miss
    // is not tried again, so 260 is an upper limit, and x + 4 past the right edge counts as far
    // away.
    if (river_distance(m, x, y) < water - 48 && river_distance(m, x + 4, y) < water - 48) {
      paint_rect(p, x, y, between(rng, 2, 5), 1, shade(water_colour, 40));
    }
  }
  // A row of trees along each bank.
  for (int y = 3; y < p.height; y += 3) {
    for (int x = 3; x < p.width; x += 3) {
      const int d = river_distance(m, x, y);
      // On a grid of every third pixel, only points 18 to 19 pixels from the middle line qualify,
      // and the hash keeps about one in eleven. The hash is used here so the row takes no draws
      // from the generator.
      if (d >= quay + 48 && d < quay + 64 && hash2(x, y, 23) % 11 == 0) {
        draw_tree(p, x, y, 3, shade(tree_colour, static_cast<int>(hash2(x, y, 29) % 15) - 7));
      }
    }
  }
}

// Compares block centres. On a tie the earlier block wins, and the -1 marks that none has been
// measured yet. An empty list also gives 0, so the caller must have at least one block.
std::size_t nearest_block(const std::vector<Rect>& blocks, Point target) {
  std::size_t best = 0;
  std::int64_t best_d2 = -1;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::int64_t dx = blocks[i].x + blocks[i].w / 2 - target.x;
    const std::int64_t dy = blocks[i].y + blocks[i].h / 2 - target.y;
    if (best_d2 < 0 || dx * dx + dy * dy < best_d2) {
      best_d2 = dx * dx + dy * dy;
      best = i;
    }
  }
  return best;
}

// Where (dx, dy) lies against the ellipse of half-axes a and b: below 0 inside, above 0 outside,
// in units that grow about a * b per pixel of distance.
std::int64_t ellipse_side(int dx, int dy, int a, int b) {
  // This is the ellipse equation multiplied by a * a * b * b to stay in whole numbers. With a = 10
  // and b = 5, the point (10, 0) gives 2500 - 2500 = 0, on the edge, and (11, 0) gives 525,
  // outside.
  const std::int64_t bx = static_cast<std::int64_t>(dx) * b;
  const std::int64_t ay = static_cast<std::int64_t>(dy) * a;
  return bx * bx + ay * ay - static_cast<std::int64_t>(a) * a * b * b;
}

// A public garden: a pond with a walk round it, paths in from the four sides, trees about.
void draw_garden(Picture& p, const Rect& r, Random& rng) {
  fill_grass(p, r);
  const int cx = r.x + r.w / 2;
  const int cy = r.y + r.h / 2;
  const int a = r.w / 4;
  const int b = r.h / 4 + 1;
  const int walk_a = a + 8;
  const int walk_b = b + 7;
  // The straight paths cross the whole garden here, but the loop below repaints everything within
  // the walk, so they end at its outer edge.
  paint_rect(p, cx - 1, r.y, 3, r.h, path_colour);
  paint_rect(p, r.x, cy - 1, r.w, 3, path_colour);
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      const int dx = x - cx;
      const int dy = y - cy;
      const std::int64_t walk_outer = ellipse_side(dx, dy, walk_a + 1, walk_b + 1);
      const std::int64_t walk_inner = ellipse_side(dx, dy, walk_a - 2, walk_b - 2);
      const std::int64_t pond = ellipse_side(dx, dy, a, b);
      const std::int64_t rim = ellipse_side(dx, dy, a + 1, b + 1);
      // The tests go from the inside out, each relying on the one before having failed. Pixels
      // beyond the walk match none and keep the grass or path already there.
      if (pond <= 0) {
        // Scales the depth to just under 20 at the centre and 0 at the shore. The added 1 keeps
        // the divisor above zero.
        const int depth = static_cast<int>(-pond * 20 / (static_cast<std::int64_t>(a) * a * b * b + 1));
        paint(p, x, y, speckle(shade(water_colour, -depth), x, y, 2, 53));
      } else if (rim <= 0) {
        paint(p, x, y, quay_colour);
      } else if (walk_outer <= 0 && walk_inner > 0) {
        paint(p, x, y, speckle(path_colour, x, y, 3, 59));
      } else if (walk_inner <= 0) {
        paint(p, x, y, speckle(shade(grass_colour, 6), x, y, 4, 3));
      }
    }
  }
  paint_rect(p, cx - a / 2, cy - 1, 3, 1, shade(water_colour, 40));
  paint_rect(p, cx + a / 3, cy + 2, 4, 1, shade(water_colour, 40));
  // Trees outside the walk, clear of the straight paths.
  for (int i = 0; i < r.w * r.h / 70; ++i) {
    const int radius = between(rng, 3, 5);
    const int tx = r.x + between(rng, radius, r.w - radius - 1);
    const int ty = r.y + between(rng, radius, r.h - radius - 1);
    // These tests come before the tint draw, so a rejected tree takes three draws and a planted
    // one four. The second test widens the walk's ellipse by the crown's radius and 2 pixels.
    if (std::abs(tx - cx) <= radius + 2 || std::abs(ty - cy) <= radius + 2) continue;
    if (ellipse_side(tx - cx, ty - cy, walk_a + radius + 2, walk_b + radius + 2) <= 0) continue;
    draw_tree(p, tx, ty, radius, shade(tree_colour, between(rng, -10, 10)));
  }
}

// A wooded island in mid-stream, its shores following the river.
void draw_island(Map& m, Point centre) {
  Picture& p = m.picture;
  constexpr int length = 26;
  for (int y = centre.y - length; y <= centre.y + length; ++y) {
    for (int x = centre.x - length; x <= centre.x + length; ++x) {
      const int along2 = (x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y);
      if (along2 > length * length) continue;
      // Narrower towards both tips.
      const int half = 6 * 16 - along2 * 6 * 16 / (length * length);
      // The half width is 96 sixteenths (6 pixels) at the centre and 0 at 26 pixels from it; at 13
      // pixels it is 96 - 24 = 72, or 4.5 pixels. Measuring it from the river's middle line is
      // what bends the island with the stream. The outer pixel becomes a stone shore.
      const int d = river_distance(m, x, y);
      if (d < half - 16) {
        paint(p, x, y, speckle(grass_colour, x, y, 5, 3));
      } else if (d < half) {
        paint(p, x, y, speckle(quay_colour, x, y, 4, 19));
      }
    }
  }
  const Point trees[] = {{-12, 0}, {-5, -1}, {2, 0}, {9, 1}, {15, 0}};
  for (const Point& t : trees) {
    const int x = centre.x + t.x;
    const int y = centre.y + t.y;
    int best = y;
    // The offsets assume a straight river, so each tree slides up or down by at most 6 pixels to
    // the spot nearest the middle line.
    for (int yy = y - 6; yy <= y + 6; ++yy) {
      if (river_distance(m, x, yy) < river_distance(m, x, best)) best = yy;
    }
    draw_tree(p, x, best, 3, shade(tree_colour, t.x % 7));
  }
}

void draw_avenues(Map& m) {
  Picture& p = m.picture;
  // The road reaches 6 pixels from the middle line and the pavement 7.5. The road's texture
  // matches that of the plain streets, so crossings show no seam.
  const int road = avenue_half_width * 16;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const int d = avenue_distance(m, x, y);
      if (d < road) {
        paint(p, x, y, speckle(street_colour, x, y, 2, 1));
      } else if (d < road + 24) {
        paint(p, x, y, speckle(pavement_colour, x, y, 2, 9));
      }
    }
  }
}

// The round place: a ring of road round a garden island with trees and a column in the middle.
void draw_circus(Map& m) {
  Picture& p = m.picture;
  const Point c = m.circus;
  // This pavement disc has the radius tested when lots are chosen, so it does not cut into a
  // house.
  paint_disc(p, c.x, c.y, (circus_radius + 2) * (circus_radius + 2), pavement_colour);
  for (int dy = -circus_radius; dy <= circus_radius; ++dy) {
    for (int dx = -circus_radius; dx <= circus_radius; ++dx) {
      const int d2 = dx * dx + dy * dy;
      if (d2 > circus_radius * circus_radius) continue;
      // Later tests override earlier ones, so their order matters. From the middle outwards:
      // paving up to 6 pixels, grass up to 17, a pavement rim up to 19, then road.
      std::int32_t colour = street_colour;
      if (d2 <= 19 * 19) colour = grass_colour;
      if (d2 <= 19 * 19 && d2 > 17 * 17) colour = pavement_colour;
      if (d2 <= 6 * 6) colour = square_colour;
      paint(p, c.x + dx, c.y + dy, speckle(colour, c.x + dx, c.y + dy, 3, 47));
    }
  }
  constexpr Point ring[8] = {{12, 0}, {8, 8}, {0, 12}, {-8, 8}, {-12, 0}, {-8, -8}, {0, -12}, {8, -8}};
  for (const Point& at : ring) draw_tree(p, c.x + at.x, c.y + at.y, 3, tree_colour);
  paint_disc(p, c.x + 1, c.y + 1, 8, shade(square_colour, -50));
  paint_disc(p, c.x, c.y, 8, 0xB3A78F);
  paint_disc(p, c.x - 1, c.y - 1, 2, 0xE6DCC6);
}

// A barge moored mid-stream, bow to the right.
void draw_boat(Map& m, Point at) {
  Picture& p = m.picture;
  const Rect hull{at.x - 8, at.y - 2, 16, 5};
  for (int y = hull.y; y < hull.y + hull.h; ++y) {
    for (int x = hull.x; x < hull.x + hull.w; ++x) {
      // Trims the last three columns into a point: the third from last keeps all five rows, the
      // next loses its outer two and the last keeps only the middle one.
      const bool bow = x >= hull.x + hull.w - 3 && std::abs(y - at.y) > (hull.x + hull.w - 1 - x);
      if (bow) continue;
      const bool edge = y == hull.y || y == hull.y + hull.h - 1 || x == hull.x;
      paint(p, x, y, edge ? 0x4E3A2E : 0x8C6A4C);
    }
  }
  paint_rect(p, hull.x + 2, at.y - 1, 4, 3, 0xE2DACA);
  paint_rect(p, hull.x + 2, at.y + 1, 4, 1, 0xB8AE9C);
  paint_rect(p, hull.x - 5, at.y - 1, 4, 1, shade(water_colour, 30));
  paint_rect(p, hull.x - 4, at.y + 1, 3, 1, shade(water_colour, 30));
}

// A bridge carries a north-south street over the river.
void draw_bridge(Map& m, int x, int w) {
  Picture& p = m.picture;
  // The deck reaches 17 pixels from the middle line, 2 beyond the quay, so it rests on the bank at
  // both ends.
  const int reach = (river_half_width + quay_width + 2) * 16;
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < p.height; ++y) {
    bool wet = false;
    // One column more on each side is tested, where the parapets go, so a slanting river is
    // spanned at its widest.
    for (int xx = x - 1; xx <= x + w; ++xx) wet = wet || river_distance(m, xx, y) < reach;
    if (wet) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  // The street does not come near the river, so there is nothing to carry.
  if (top < 0) return;
  for (int y = top + 1; y <= bottom + 2; ++y) {
    for (int xx = x + w + 1; xx <= x + w + 2; ++xx) {
      // The shadow falls only on water; the quay and grass beside the bridge stay as they are.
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

  // These points, like the landmark targets below, are fixed pixel positions and do not scale with
  // width and height. They begin left of the picture so that no river end shows there.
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
                                                    3);
  // The band is 28 pixels. The farthest test made on this field, for boulevard trees, asks for
  // more than 24 + 4, so widening that test means widening the band too.
  m.river = distance_field(width, height, {river_path}, river_half_width + quay_width + bank_width + 4);

  // Streets: an irregular grid of blocks, with one wide tree-lined boulevard each way.
  constexpr int street = 6;
  // Boulevards are recognised later only by this gap width, so it must differ from the street's.
  constexpr int boulevard = 14;
  std::vector<Rect> column_spans;  // x and w of each column of blocks
  // The first column starts 10 to 30 pixels outside, so the grid does not visibly begin at the
  // edge.
  for (int x = -between(rng, 10, 30); x < width;) {
    const int w = between(rng, 46, 74);
    column_spans.push_back({x, 0, w, 0});
    // The gap that first reaches 330 becomes the boulevard: x = 280 and w = 50 give 336, so the
    // next column starts at 344. From then on x is above 330, and the test cannot succeed again.
    x += w + (x < 330 && x + w + street >= 330 ? boulevard : street);
  }
  std::vector<Rect> row_spans;  // y and h of each row of blocks
  for (int y = -between(rng, 8, 24); y < height;) {
    const int h = between(rng, 38, 58);
    row_spans.push_back({0, y, 0, h});
    y += h + (y < 110 && y + h + street >= 110 ? boulevard : street);
  }

  // The boulevards cross at a round place, from which two avenues run out diagonally.
  for (std::size_t c = 0; c + 1 < column_spans.size(); ++c) {
    const int x0 = column_spans[c].x + column_spans[c].w;
    // If a direction has no boulevard, this coordinate keeps its default far outside the picture.
    if (column_spans[c + 1].x - x0 == boulevard) m.circus.x = x0 + boulevard / 2;
  }
  for (std::size_t r = 0; r + 1 < row_spans.size(); ++r) {
    const int y0 = row_spans[r].y + row_spans[r].h;
    if (row_spans[r + 1].y - y0 == boulevard) m.circus.y = y0 + boulevard / 2;
  }
  const Point c = m.circus;
  // Needs the centre found above, and must come before the blocks, since houses consult this
  // field.
  m.avenues = distance_field(width, height, {{c, {c.x - 400, c.y + 200}}, {c, {c.x + 400, c.y - 200}}},
                             avenue_half_width + 4);

  std::vector<Rect> blocks;
  for (const Rect& row : row_spans) {
    // Blocks are stored row by row, so the next index is the neighbour on the right, or the start
    // of the next row. The garden pair relies on this.
    for (const Rect& column : column_spans) blocks.push_back({column.x, row.y, column.w, row.h});
  }
  // Landmarks go to the blocks nearest these points; the others are drawn by chance. The garden
  // takes two blocks side by side and the street between them.
  const std::size_t church = nearest_block(blocks, {520, 110});
  const std::size_t town_hall = nearest_block(blocks, {190, 450});
  const std::size_t garden = nearest_block(blocks, {600, 400});
  // Comparing y rules out a pair when the garden is last in its row.
  const bool garden_pair = garden + 1 < blocks.size() && blocks[garden + 1].y == blocks[garden].y;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Rect& block = blocks[i];
    // Drawn for landmarks too, although they ignore it. Of the rest, 0 to 10 make a park, 11 to 13
    // a square with a fountain, and the other 86 values houses.
    const int kind = draw_below(rng, 100);
    if (i == church) {
      draw_church(m, block, rng);
    } else if (i == town_hall) {
      draw_town_hall(m, block, rng);
    } else if (i == garden || (garden_pair && i == garden + 1)) {
      // The garden waits until after the loop because it spans two blocks and the street between
      // them.
      continue;
    } else if (kind < 11) {
      draw_park(p, block, rng);
    } else if (kind < 14) {
      draw_square(p, block, rng, true);
    } else {
      draw_houses(m, block, rng);
    }
  }
  const Rect& g = blocks[garden];
  const int garden_right = garden_pair ? blocks[garden + 1].x + blocks[garden + 1].w : g.x + g.w;
  draw_garden(p, {g.x, g.y, garden_right - g.x, g.h}, rng);

  // Avenues cut across blocks, and parks and squares do not avoid them, so they are painted over
  // the finished blocks. The round place follows to cover the point where they meet.
  draw_avenues(m);
  draw_circus(m);

  // Plane trees down the middle of the boulevards.
  const int bank_reach = (river_half_width + quay_width + bank_width) * 16;
  for (std::size_t c = 0; c + 1 < column_spans.size(); ++c) {
    const int x0 = column_spans[c].x + column_spans[c].w;
    if (column_spans[c + 1].x - x0 != boulevard) continue;
    for (int y = 6; y < height; y += 13) {
      // Keeps the trees more than 4 pixels beyond the bank and clear of the round place.
      if (river_distance(m, x0 + boulevard / 2, y) > bank_reach + 64 &&
          std::abs(y - m.circus.y) > circus_radius + 4) {
        draw_tree(p, x0 + boulevard / 2, y, 4,
                  shade(tree_colour, static_cast<int>(hash2(x0, y, 41) % 13) - 6));
      }
    }
  }
  for (std::size_t r = 0; r + 1 < row_spans.size(); ++r) {
    const int y0 = row_spans[r].y + row_spans[r].h;
    if (row_spans[r + 1].y - y0 != boulevard) continue;
    for (int x = 6; x < width; x += 13) {
      if (river_distance(m, x, y0 + boulevard / 2) > bank_reach + 64 &&
          std::abs(x - m.circus.x) > circus_radius + 4) {
        draw_tree(p, x, y0 + boulevard / 2, 4,
                  shade(tree_colour, static_cast<int>(hash2(x, y0, 43) % 13) - 6));
      }
    }
  }

  // The river is painted over streets, avenues and parks alike; the bridges below then put back
  // the streets that cross it. The island must come after the water.
  draw_river(m, rng);
  draw_island(m, river_path[river_path.size() * 5 / 8]);
  for (std::size_t c = 0; c + 1 < column_spans.size(); ++c) {
    const int x = column_spans[c].x + column_spans[c].w;
    const int w = column_spans[c + 1].x - x;
    // A boulevard always gets its bridge and takes no draw; other streets get one two times in
    // three, and otherwise stop at the banks.
    if (w == boulevard || draw_below(rng, 3) != 0) draw_bridge(m, x, w);
  }
  // The boats lie a little past each quarter of the path: with 96 points, at indexes 27, 51 and
  // 75. The path needs at least 13 points for the last index to stay within it.
  for (int i = 1; i <= 3; ++i)
    draw_boat(m, river_path[river_path.size() * static_cast<std::size_t>(i) / 4 + 3]);

  // A thin frame finishes the picture.
  paint_rect(p, 0, 0, width, 1, 0x6A6052);
  paint_rect(p, 0, height - 1, width, 1, 0x6A6052);
  paint_rect(p, 0, 0, 1, height, 0x6A6052);
  paint_rect(p, width - 1, 0, 1, height, 0x6A6052);
  return p;
}

}  // namespace vaurel
