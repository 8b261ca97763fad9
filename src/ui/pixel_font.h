// The small bitmap letters of the built-in artwork: 3 × 5 digits for the station markers and
// 5 × 7 capitals for buttons and ticket cards.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/surface.h"

namespace vaurel {

// Width in pixels of a number in the tiny digits ("1" is one pixel wide, the others three,
// one pixel between digits), so every number has an odd width and centres on a pixel.
int tiny_number_width(std::string_view digits);
// Centred on (cx, cy); the digits are 5 rows high, rows cy - 2 to cy + 2.
void draw_tiny_number(Picture& p, int cx, int cy, std::string_view digits, std::int32_t colour);

// Capitals A-Z, digits, space, '/', '?' and 'x'; other characters draw as blanks.
// Each glyph is 5 × 7 scaled by (sx, sy); bold thickens strokes one pixel to the right
// wherever that keeps the glyph's gaps open.
// Glyphs are spaced by sx pixels (plus one when bold).
int caps_width(std::string_view text, int sx, bool bold);
void draw_caps(Picture& p, int x, int top, std::string_view text, std::int32_t colour, int sx, int sy,
               bool bold);
// True where the glyph of c has a pixel at column gx (0-4), row gy (0-6).
bool caps_pixel(char c, int gx, int gy);

}  // namespace vaurel
