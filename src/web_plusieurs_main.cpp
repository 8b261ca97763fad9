// The program of a game played across devices in the browser page: the game server plays the game,
// and this draws the game screen on the page's platform and plays this device's turns. A second
// program beside the single-screen one, from the same sources, so that the single-screen page does
// not carry it; the page loads it when it makes or joins a room (web/salon.js): with --salon it shows
// the form that makes the room.
#include <memory>
#include <string_view>

#include "flow/remote_game.h"
#include "flow/room_form.h"
#include "ui/pictures.h"
#include "ui/web_platform.h"

int main(int argc, char** argv) {
  const std::unique_ptr<vaurel::Platform> platform = vaurel::make_web_platform();
  vaurel::Surface surface = vaurel::make_surface(*platform);
  if (argc > 1 && std::string_view(argv[1]) == "--salon") return vaurel::start_room_form(surface);
  const vaurel::BoardGraph board = vaurel::make_board();
  vaurel::GameState game;
  vaurel::SaveSlots save_slots;
  vaurel::Random random = vaurel::make_random(0);  // the server draws everything: never used
  return vaurel::start_remote_game(surface, board, game, save_slots, random);
}

// As the single-screen program's: the browser's compiler sees the drawing code before the game starts.
extern "C" void vaurel_warm_up() { static_cast<void>(vaurel::make_pictures(vaurel::make_board())); }
