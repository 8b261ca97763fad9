// A game screen on the headless platform, with pictures whose every pixel tells where it came
// from: the board picture never uses black nor a network or detective colour, and each panel
// picture is one colour of its own, so a probe tells which button is drawn where.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "model/board.h"
#include "model/game_state.h"
#include "ui/board_view.h"
#include "ui/headless_platform.h"
#include "ui/pictures.h"
#include "ui/surface.h"

namespace vaurel {

inline std::uint32_t test_board_pixel(int column, int row) {
  const auto r = static_cast<std::uint32_t>(0x40 + column % 64);
  const auto g = static_cast<std::uint32_t>(0x40 + row % 64);
  const auto b = static_cast<std::uint32_t>(0x80 + (column / 64 + 11 * (row / 64)) % 64);
  return r << 16U | g << 8U | b;
}

inline std::uint32_t test_panel_colour(int field) {
  return 0x203040U + static_cast<std::uint32_t>(field) * 0x0B0000U;
}

inline Picture solid_picture(int width, int height, std::uint32_t colour) {
  return make_picture(
      width, height,
      std::vector<std::int32_t>(static_cast<std::size_t>(width * height), static_cast<std::int32_t>(colour)));
}

inline Pictures test_pictures() {
  Pictures p;
  std::vector<std::int32_t> board(700 * 529);
  for (int row = 0; row < 529; ++row) {
    for (int column = 0; column < 700; ++column) {
      board[static_cast<std::size_t>(row * 700 + column)] =
          static_cast<std::int32_t>(test_board_pixel(column, row));
    }
  }
  p.board = make_picture(700, 529, std::move(board));
  for (int field = 0; field < 9; ++field) {
    const bool small = field == bus_switch_picture || field == metro_switch_picture ||
                       field == taxi_switch_picture || field == locations_switch_picture;
    p.images[static_cast<std::size_t>(field)] =
        solid_picture(small ? 22 : 75, small ? 20 : 44, test_panel_colour(field));
  }
  return p;
}

struct GameScreenTest : ::testing::Test {
  HeadlessPlatform platform;
  Surface surface = make_surface(platform);
  BoardGraph board = make_board();
  Pictures pictures = test_pictures();
  GameState game;
  DisplaySwitches display;
  GameScreen screen{surface, board, pictures, game, display};

  GameScreenTest() { open_window(surface, 1000, 603, 10, 10); }

  // The picture's own pixel under window point (x, y).
  static std::uint32_t board_pixel_at(int x, int y) { return test_board_pixel(x - 10, 592 - y); }
  Point at(int station) const { return board.station_coords[static_cast<std::size_t>(station)]; }
  std::uint32_t pixel(int x, int y) const { return pixel_color(surface, x, y); }

  void click(int x, int y) { platform.press(x, y); }
  void type(unsigned char key) { platform.type(key); }
};

}  // namespace vaurel
