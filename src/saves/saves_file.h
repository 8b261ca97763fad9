// The saved-games file "vaurel.sauv": nine lines, one per slot. Start-up reads its first nine lines;
// every save or deletion reads it again and changes the one slot's line, keeping every other byte,
// under a lock shared by every copy of the game and through a replace that never leaves a
// half-written file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "model/game_state.h"
#include "saves/game_record.h"

namespace vaurel {

// Where the file is. The game passes the working directory; tests pass a fresh temporary one.
struct SavesFile {
  std::filesystem::path folder = ".";
};

inline constexpr std::size_t longest_game_name = 30;
// The longest line the game writes; a line read may be a few kilobytes longer (edited by hand),
// and a file with a longer line among its first nine cannot be read.
inline constexpr std::size_t longest_saves_line = longest_game_name + 1 + longest_game_record;
inline constexpr std::size_t longest_read_line = longest_saves_line + 4096;

std::filesystem::path saves_file_path(const SavesFile& file);

// Empties the slots, reads them from the file and returns the message shown at start-up. Reads
// only the first nine lines, never waits (on a pipe, say) and never fails towards its caller.
std::string read_saved_games(SaveSlots& slots, const SavesFile& file);

// Puts `game` into slot `slot` (1 to 9) of the file, or empties the slot when there is none. The
// file is read again first: every other line is kept as it is found there, and the file is removed
// when no line holds anything but "#". Afterwards `slots` shows the file as that reading found it,
// with the change when it was made. Returns false when the file cannot be read or written, or
// when another copy of the game has meanwhile put another game into that slot; the file is then as
// it was (but for a write where the file stands, in a folder where no other file can be made,
// that failed part-way).
bool write_saved_games(SaveSlots& slots, const SavesFile& file, int slot,
                       const std::optional<SavedGame>& game);

}  // namespace vaurel
