// The program's entry and outermost loop: window, saved games, opening and welcome, then the main menu.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "flow/table.h"
#include "saves/saves_file.h"
#include "ui/graphics2.h"

namespace vaurel {

inline constexpr std::string_view program_version = VAUREL_VERSION;

// The window the game asks for: its drawing area, and its place from the screen's top left.
inline constexpr int game_window_width = 1000;
inline constexpr int game_window_height = 603;
inline constexpr Point game_window_position{10, 10};

// "Bienvenue dans Le vaurel", our credit block, what the reading of the saved games found and the
// invitation to click.
std::string welcome_text(SavesReading reading);
std::string farewell_text();
// Clears the window and shows the farewell in magenta.
void show_farewell(Surface& s);

// The entries of the main menu, 1 to 5 from the top.
enum MenuEntry : int { new_game_entry = 1, load_entry = 2, save_entry = 3, resume_entry = 4, quit_entry = 5 };

// The entries that answer clicks, from the top: loading needs a saved game, saving and resuming a
// game in progress.
std::vector<int> available_menu_entries(bool saves_exist, bool game_in_progress);
// Where an entry's button lies and answers clicks, top-down (as wait_zone_top_down takes it).
RectZone menu_entry_zone(const Surface& s, int entry);
bool any_saved_game(const SaveSlots& slots);
// Clears the window and draws the five entries, greyed where they do not answer.
void draw_main_menu(Surface& s, const Pictures& pictures, bool saves_exist, bool game_in_progress);
// Waits for a click on an available entry and returns its number.
int choose_menu_entry(Surface& s, bool saves_exist, bool game_in_progress);

// Shows the menu and performs its entries until the players quit: the farewell in magenta for
// 2.5 s, then the window closes. Returns the exit status, 0.
int main_menu(Table& table, const SavesFile& saves_file, bool game_in_progress);

// The whole program from the opening of the window, on a surface whose window is not yet open.
// started_as is the name the program was started under (it may silence the opening). The game,
// the slots, the saved-games file and the generator are those of the whole run. Returns the exit
// status, 0, also when the player closes the window (the game then ends where it is, unsaved).
int start_up(Surface& s, const BoardGraph& board, GameState& game, SaveSlots& save_slots,
             const SavesFile& saves_file, Random& random, std::string_view started_as);

}  // namespace vaurel
