// The program's entry: makes the window's platform, the surface, the map, the one game, the
// saved-game slots and the generator, and hands them to the start-up, which runs until the
// players quit. The name the program was started under may silence the opening. Started from the
// desktop menu (whose entry alone gives the switch), the game first moves into the player's data
// folder, so that its files live there; from a terminal it keeps the folder it is started in.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "flow/data_folder.h"
#include "flow/start_up.h"
#include "ui/sdl_platform.h"

namespace {

void enter_player_data_folder() {
  const std::string folder = vaurel::player_data_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (vaurel::make_folder(folder) && ::chdir(folder.c_str()) == 0) return;
  // Playing matters more than where the files go: they stay in the folder the game was started in.
  std::fprintf(stderr, "Le vaurel : %s%s, les fichiers du jeu restent dans le dossier courant.\n",
               folder.empty() ? "pas de dossier de données (ni XDG_DATA_HOME ni HOME n'en donnent un)"
                              : "dossier inutilisable : ",
               folder.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && argv[1] == vaurel::data_folder_switch) enter_player_data_folder();
  try {
    const std::unique_ptr<vaurel::Platform> platform = vaurel::make_sdl_platform();
    vaurel::Surface surface = vaurel::make_surface(*platform);
    const vaurel::BoardGraph board = vaurel::make_board();
    vaurel::GameState game;
    vaurel::SaveSlots save_slots;
    const vaurel::SavesFile saves_file;              // in the working folder
    vaurel::Random random = vaurel::make_random(0);  // seeded from the clock by the start-up
    return vaurel::start_up(surface, board, game, save_slots, saves_file, random, argc > 0 ? argv[0] : "");
  } catch (const std::exception& e) {
    // Only a missing display gets here: the game itself has no error to report.
    std::fprintf(stderr, "Le vaurel : %s\n", e.what());
    return 1;
  }
}
