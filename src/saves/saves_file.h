// The saved-games file "vaurel.sauv": nine lines, one per slot, read once at start-up and
// rewritten whole, by a replace that never leaves a half-written file, after every change of a slot.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "model/game_state.h"

namespace vaurel {

// What the program knows of the file beside the slots. The game passes the working
// directory; tests pass a fresh temporary one.
struct SavesFile {
  std::filesystem::path folder = ".";
  // Lines of a read that failed part-way which were not read into a slot (the failing line
  // and those after it), by slot. They are written back unchanged until the player fills
  // their slot, so a damaged file loses nothing the player did not replace.
  std::array<std::optional<std::string>, 10> kept_lines{};
  // The file exists but could not be read: it is never replaced or removed.
  bool unreadable = false;
};

std::filesystem::path saves_file_path(const SavesFile& file);
// Empties the slots, reads them from the file and returns the message shown at start-up.
std::string read_saved_games(SaveSlots& slots, SavesFile& file);
// Makes the file match the slots (removes it when nothing is left to keep). On failure
// returns false and the previous file stays whole.
bool write_saved_games(const SaveSlots& slots, SavesFile& file);

}  // namespace vaurel
