// The program's entry, until the start-up screens and the main menu exist: the game window, then one
// new game after another, so that a whole game can already be played.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "flow/new_game.h"
#include "flow/rounds.h"
#include "flow/table.h"
#include "model/board.h"
#include "model/random.h"
#include "ui/graphics2.h"
#include "ui/latin1.h"
#include "ui/pictures.h"
#include "ui/sdl_platform.h"

int main() {
  using namespace vaurel;
  try {
    auto platform = make_sdl_platform();
    Surface surface = make_surface(*platform);
    open_game_window(surface, 1000, 603, 10, 10);
    set_title(surface, "Le vaurel"_l1);
    const BoardGraph board = make_board();
    const Pictures pictures = make_pictures(board);
    GameState game;
    SaveSlots save_slots;
    Random random = make_random(static_cast<std::uint64_t>(std::llabs(platform->wall_clock_seconds())));
    Table table{surface, board, game, random, pictures, save_slots};

    // Escape between rounds comes back to the configuration screen; Escape there resumes the game
    // left, or ends the program when no game is in progress.
    bool in_progress = false;
    for (;;) {
      if (new_game(table) || in_progress) {
        in_progress = start_playing(table);
      } else {
        close_window(surface);
        return 0;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Le vaurel : %s\n", e.what());
    return 1;
  }
}
