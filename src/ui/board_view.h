// The map area of the game screen: the board picture, the three networks, the pawns and the rings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/board.h"
#include "model/game_state.h"
#include "ui/pictures.h"
#include "ui/surface.h"

namespace vaurel {

// What the map shows, flipped by the display buttons: the screen's own state, not the game's, so
// that the rules, the computer players and a saved game never see it.
struct DisplaySwitches {
  bool show_metro_network = true;
  bool show_bus_network = true;
  bool show_taxi_network = true;
  bool show_possible_locations = true;
  friend bool operator==(const DisplaySwitches&, const DisplaySwitches&) = default;
};

// How a new or loaded game first shows: every network, and the possible locations hidden.
inline constexpr DisplaySwitches fresh_display{true, true, true, false};

// What every drawing and every chooser of the game screen works on. The choosers flip the
// display switches, hence the mutable switches.
struct GameScreen {
  Surface& surface;
  const BoardGraph& board;
  const Pictures& pictures;
  const GameState& game;
  DisplaySwitches& display;
};

// One optional station per detective, in detective order (0 rouge to 4 bleu ciel): where the
// computer detectives plan to go, kept on the map while the human detectives choose.
using DestinationMarks = std::array<std::optional<int>, detective_count>;

// Lower-left corner of the board picture in the window.
inline constexpr Point board_corner{10, 64};

inline constexpr std::uint32_t metro_colour = 0xFF0000;
inline constexpr std::uint32_t bus_colour = 0x00FF00;
inline constexpr std::uint32_t taxi_colour = 0xFFFF00;
inline constexpr std::uint32_t fugitive_colour = 0x000000;

inline constexpr int pawn_ring_radius = 15;
inline constexpr int destination_ring_radius = 20;
// Class 1 (the lightest weights) gets the largest ring.
constexpr int location_ring_radius(int weight_class) { return 25 - 3 * weight_class; }

// Repaints the whole map area from the game state. Leaves the colour and line width as the
// last drawing set them.
void draw_board(const GameScreen& screen, bool show_fugitive, const DestinationMarks& destination_marks);

void draw_link(Surface& s, const BoardGraph& board, int a, int b);
void draw_station_dot(Surface& s, const BoardGraph& board, int radius, int station);
void draw_network(Surface& s, const BoardGraph& board, const std::vector<Link>& links, std::uint32_t colour,
                  int width, std::span<const int> dot_stations, int dot_radius);
void draw_pawn(Surface& s, const BoardGraph& board, std::uint32_t colour, int station);
void draw_destination_mark(Surface& s, const BoardGraph& board, std::uint32_t colour, int station);
void draw_location_mark(Surface& s, const BoardGraph& board, int weight_class, int station);

}  // namespace vaurel
