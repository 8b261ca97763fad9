// The program's entry in the browser page: the same game as on the desktop, on the page's
// platform, in a working folder that the page keeps in the browser's storage: every change of the
// saved games reads it back from there first, under a lock the page's tabs share, and stores it
// there after. The page starts it again after the players quit. The name it
// is started under may silence the opening, as on the desktop: the page gives one ending in "muet"
// when its address asks for silence.
#include <memory>
#include <string>

#include "flow/start_up.h"
#include "saves/saves_file.h"
#include "ui/pictures.h"
#include "ui/web_platform.h"

int main(int argc, char** argv) {
  const std::unique_ptr<vaurel::Platform> platform = vaurel::make_web_platform();
  vaurel::Surface surface = vaurel::make_surface(*platform);
  const vaurel::BoardGraph board = vaurel::make_board();
  vaurel::GameState game;
  vaurel::SaveSlots save_slots;
  vaurel::SavesFile saves_file;
  saves_file.folder_to_change = vaurel::take_page_folder;
  saves_file.folder_changed = vaurel::store_page_folder;
  vaurel::Random random = vaurel::make_random(0);  // seeded from the clock by the start-up
  return vaurel::start_up(surface, board, game, save_slots, saves_file, random, argc > 0 ? argv[0] : "");
}

// For the page's import: reads the saved-games file of `folder` as the game reads it at start-up.
// Returns how many games it holds, or -1 when the game could not read it whole.
extern "C" int vaurel_saved_games_in(const char* folder) {
  vaurel::SavesFile file;
  file.folder = folder;
  vaurel::SaveSlots slots;
  if (vaurel::read_saved_games(slots, file) != vaurel::SavesReading::read) return -1;
  int count = 0;
  for (const auto& slot : slots) count += slot.has_value() ? 1 : 0;
  return count;
}

// Builds the map and the pictures once and drops them, while the page waits for its start button:
// the browser's compiler has then seen their code, and the game's own start-up goes faster.
extern "C" void vaurel_warm_up() { static_cast<void>(vaurel::make_pictures(vaurel::make_board())); }
