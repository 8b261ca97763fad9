// The whole program on a driven headless platform, as the scenarios run it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "../support/driven_platform.h"
#include "flow/start_up.h"
#include "model/board.h"
#include "model/random.h"
#include "ui/graphics2.h"
#include "ui/headless_platform.h"
#include "ui/textes.h"

namespace vaurel::testing {

// One copy of the game: its window, board, game, slots and generator. It works in the process's
// working folder.
struct Program {
  static constexpr int window_height = 603;
  DrivenPlatform platform;
  Surface s = make_surface(platform);
  const BoardGraph board = make_board();
  GameState game;
  SaveSlots slots;
  SavesFile saves_file;  // in the working folder
  Random random = make_random(99);
  std::optional<int> exit_status;

  void run(std::string_view started_as = "vaurelmuet") {
    try {
      exit_status = start_up(s, board, game, slots, saves_file, random, started_as);
    } catch (const ScenarioEnded&) {
    }
  }
  void click(int x, int y) { platform.inner.press(x, y); }
  // Entry n of the menu spans the rows 32 n - 12 to 32 n + 10 from the top of the window.
  void click_menu_entry(int n) { click(500, window_height - (32 * n - 1)); }
  void key(unsigned char k) { platform.inner.type(k); }
  void type(std::string_view latin1) { platform.inner.type(latin1); }
};

// The program in a fresh working folder of its own.
struct ProgramRun : Program {
  WorkingFolder folder;
};

// What the window must show, drawn on a surface of its own.
struct Expected {
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  Expected() { open_window(s, 1000, Program::window_height, 10, 10); }
};

// The welcome text after the reading of the saved games.
inline std::vector<std::uint32_t> welcome_screen(SavesReading reading) {
  Expected e;
  set_color(e.s, 0x0000FF);
  draw_screen_text(e.s, 0, welcome_text(reading));
  return e.s.pixels;
}

}  // namespace vaurel::testing
