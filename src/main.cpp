// The program's entry: makes the window's platform, the surface, the map, the one game, the
// saved-game slots and the generator, and hands them to the start-up, which runs until the
// players quit. The name the program was started under may silence the opening.
#include <cstdio>
#include <exception>
#include <memory>

#include "flow/start_up.h"
#include "ui/sdl_platform.h"

int main(int argc, char** argv) {
  try {
    const std::unique_ptr<vaurel::Platform> platform = vaurel::make_sdl_platform();
    vaurel::Surface surface = vaurel::make_surface(*platform);
    const vaurel::BoardGraph board = vaurel::make_board();
    vaurel::GameState game;
    vaurel::SaveSlots save_slots;
    vaurel::Random random = vaurel::make_random(0);  // seeded from the clock by the start-up
    return vaurel::start_up(surface, board, game, save_slots, random, argc > 0 ? argv[0] : "");
  } catch (const std::exception& e) {
    // Only a missing display gets here: the game itself has no error to report.
    std::fprintf(stderr, "Le vaurel : %s\n", e.what());
    return 1;
  }
}
