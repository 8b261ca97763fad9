// The saved-games file's text without the file: its first nine lines taken from its bytes in
// bounded memory, the slots they give, one slot changed, and the bytes that take their place.
// Nothing here touches a file, so every case can be tried on plain strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "saves/game_record.h"
#include "saves/save_slots.h"

namespace vaurel {

inline constexpr std::size_t saves_file_lines = 9;
// The longest line the game writes; a line read may be a few kilobytes longer (edited by hand),
// and a file with a longer line among its first nine cannot be read.
inline constexpr std::size_t longest_saves_line = longest_game_name + 1 + longest_game_record;
inline constexpr std::size_t longest_read_line = longest_saves_line + 4096;

// The first nine lines of a file, taken from its bytes as they come, chunk by chunk. Besides
// them only the line begun is held, and never beyond the longest line read: a file of any size
// is judged in a few kilobytes.
struct FirstLines {
  std::vector<std::string> lines;  // without their line ends; a CR just before a LF is none of a line
  std::string begun;               // the line whose line end has not come yet
  std::uint64_t length = 0;        // the bytes taken: where the rest of the file starts
  bool too_long = false;           // a line longer than the longest line read: the file cannot be read
};

// Whether the lines need no more bytes: all nine are there, or one was too long.
bool first_lines_done(const FirstLines& first);
// Takes the next bytes of the file, up to the end of the ninth line.
void take_bytes(FirstLines& first, std::string_view bytes);
// The file has no more bytes: a last line without a line end still counts, its CR included.
void end_of_bytes(FirstLines& first);
// The first nine lines of bytes held whole.
FirstLines first_lines(std::string_view bytes);

// Empties the slots and fills them from the lines, slot 1 first, up to the first line that is
// not a slot ("#", or a name, "#" and a record; a second "#" and what follows it are dropped).
// True when all nine were slots.
bool slots_from_lines(const std::vector<std::string>& lines, SaveSlots& slots);

// What putting a game into slot k (or emptying it) makes of the first lines found in the file,
// for a player who was last shown `shown`.
struct SlotChange {
  enum Outcome {
    write,         // the file is to hold `lines`
    already_done,  // the slot to empty is empty already: nothing to write
    taken,         // another copy of the game has put another game there: the player sees it first
  };
  Outcome outcome = write;
  SaveSlots found;                 // the slots the lines found give
  std::vector<std::string> lines;  // the nine lines with the change, when it is written
  SaveSlots changed;               // the slots they give
};
SlotChange change_slot(const std::vector<std::string>& found_lines, const SaveSlots& shown, std::size_t slot,
                       const std::optional<SavedGame>& game);

// Whether every line is an empty slot ("#") or empty.
bool only_empty_slots(const std::vector<std::string>& lines);

// The bytes of the lines, each ended by a LF; a line that ends in a CR of its own keeps it
// behind a CR LF, since before a lone LF a reader would take that CR for part of the line end.
std::string lines_text(const std::vector<std::string>& lines);

// Whether the bytes after the ninth line hold anything but empty slots and empty lines, judged
// as they come with three bytes of each line at most.
struct RestScan {
  std::string line;  // the first bytes of the line begun
  bool something = false;
};
// Takes the next bytes; true once something is found.
bool scan_rest(RestScan& scan, std::string_view bytes);
// At the end of the bytes: a last line without a line end counts, its CR included.
bool rest_holds_something(const RestScan& scan);

}  // namespace vaurel
