// The built-in fixed-pitch font: one 8 × 13 cell for each of the 256 Latin-1 byte values.
#pragma once

#include <cstdint>

namespace vaurel {

inline constexpr int glyph_width = 8;
inline constexpr int glyph_height = 13;

// font_8x13[byte][row]: row 0 is the top of the cell, bit 7 its leftmost pixel.
extern const std::uint8_t font_8x13[256][13];

}  // namespace vaurel
