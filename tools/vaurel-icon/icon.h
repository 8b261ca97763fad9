// The game's icon: the blue card of the opening with its coloured strokes, smoothed by drawing
// four times larger and averaging. Drawn by vaurel-icon for the desktop and by the browser build
// for the page's manifest.
#pragma once

#include <cstdint>
#include <vector>

namespace vaurel {

// size × size pixels, 0xRRGGBB, top row first. The desktop's icon is a rounded blue square on
// white; the maskable one (a phone cuts it to its own shape) is blue to the edges, with the
// card's strokes inside the central circle that every shape keeps.
std::vector<std::uint32_t> draw_icon(int size, bool maskable);

}  // namespace vaurel
