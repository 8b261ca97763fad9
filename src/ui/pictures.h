// Every picture of the game, drawn by our own code: the city map with its station markers,
// the nine control-panel pictures and the eight main-menu buttons. Same pixels on every run.
#pragma once

#include <array>
#include <cstdint>

#include "model/board.h"
#include "ui/surface.h"

namespace vaurel {

// Fields of the control-panel pictures, by their fixed numbers.
enum ImageField : int {
  bus_switch_picture = 0,       // 22 × 20, green B on near-black
  metro_switch_picture = 1,     // 22 × 20, red M
  taxi_switch_picture = 2,      // 22 × 20, yellow T
  black_ticket_picture = 3,     // 75 × 44
  bus_ticket_picture = 4,       // 75 × 44
  taxi_ticket_picture = 5,      // 75 × 44
  metro_ticket_picture = 6,     // 75 × 44
  double_move_picture = 7,      // 75 × 44, red "2x" card
  locations_switch_picture = 8  // 22 × 20, blue question mark
};

// Main-menu buttons, 318 × 22, by their fixed numbers (normal and greyed looks).
enum MenuButtonField : int {
  load_button = 0,
  load_button_greyed = 1,
  new_game_button = 2,
  quit_button = 3,
  resume_button = 4,
  resume_button_greyed = 5,
  save_button = 6,
  save_button_greyed = 7
};

constexpr int board_picture_width = 700;
constexpr int board_picture_height = 529;

// A station marker: a light disc with a dark one-pixel outline and the station's number,
// covering the pixels within sqrt(marker_radius2) of the station's pixel (13 across).
// The city itself never uses these colours, so a marker can always be told from the map.
constexpr int marker_radius2 = 42;
constexpr int marker_inner_radius2 = 30;
constexpr std::int32_t marker_fill_colour = 0xFFFBEE;
constexpr std::int32_t marker_outline_colour = 0x2B2622;
constexpr std::int32_t marker_digit_colour = 0x1A1410;

struct Pictures {
  Picture board;                  // 700 × 529, drawn with its lower-left corner at (10, 64)
  std::array<Picture, 9> images;  // by ImageField
  std::array<Picture, 8> menu;    // by MenuButtonField
};

Picture make_board_picture(const BoardGraph& board);
std::array<Picture, 9> make_panel_pictures();
std::array<Picture, 8> make_menu_pictures();
Pictures make_pictures(const BoardGraph& board);

}  // namespace vaurel
