// The nine saved-game slots the player sees, and the file that keeps them between runs.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace vaurel {

// A saved game: its name (Latin-1 bytes) and its game record text.
struct SavedGame {
  std::string name;
  std::string record;
  friend bool operator==(const SavedGame&, const SavedGame&) = default;
};

// Entries 1 to 9 are the slots the player sees; entry 0 stays empty.
using SaveSlots = std::array<std::optional<SavedGame>, 10>;

inline constexpr const char* saves_file_name = "vaurel.sauv";

// The longest name the save dialog takes; a name read from the file may be longer.
inline constexpr std::size_t longest_game_name = 30;

}  // namespace vaurel
