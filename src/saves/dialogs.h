// The load and save dialogs: keyboard-only screens that list the nine slots, load, delete and
// fill them, and the entry of a saved game's name.
#pragma once

#include <string>
#include <string_view>

#include "model/game_state.h"
#include "saves/save_slots.h"
#include "saves/saves_file.h"
#include "ui/surface.h"

namespace vaurel {

// A name read from the file may be of any length: beyond 30 characters only the first 30 are
// shown, followed by "...", so every screen that shows a name can lay it out.
std::string shown_name(std::string_view name);
// Nine lines "k : name" or "k : [vide]", each ending in a line end.
std::string slot_list(const SaveSlots& slots);

// The first screens of the dialogs, drawn on a cleared surface in blue.
void draw_load_list(Surface& s, const SaveSlots& slots);
void draw_save_list(Surface& s, const SaveSlots& slots);
// The question asked once a filled slot is chosen in the load dialog.
void draw_load_choice(Surface& s, const SavedGame& saved);

// True when a game has been loaded into `game`; false when the player went back with Escape.
// A record that cannot be loaded leaves the game as it was.
bool load_dialog(Surface& s, GameState& game, SaveSlots& slots, const SavesFile& file);
// Returns once the game is saved or the player went back with Escape.
void save_dialog(Surface& s, const GameState& game, SaveSlots& slots, const SavesFile& file);
// The name typed, 1 to 30 characters, confirmed with Enter; starts from `text`.
std::string enter_game_name(Surface& s, std::string text);

}  // namespace vaurel
