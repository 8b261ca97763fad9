// The game's one text form: eleven "/"-separated fields (a twelfth for the computer's stronger levels),
// used by saved games, the simulator and tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "model/board.h"
#include "model/game_state.h"

namespace vaurel {

namespace record_widths {
// The widest text of each kind of number in a record: an absolute value of an int (fields 1 to
// 6), a signed int, and a signed 64-bit weight.
inline constexpr std::size_t absolute_int = std::numeric_limits<int>::digits10 + 1;
inline constexpr std::size_t signed_int = absolute_int + 1;
inline constexpr std::size_t signed_weight = std::numeric_limits<std::int64_t>::digits10 + 2;
}  // namespace record_widths

// The longest record encode_game_record can give: every number at its widest and every station
// in the possible locations. The saved-games file bounds its lines by it.
inline constexpr std::size_t longest_game_record =
    (6 * record_widths::absolute_int + 5)                      // fugitive
    + detective_count * (5 * record_widths::absolute_int + 4)  // detectives
    + 2                                                        // the two options
    + station_count * (record_widths::signed_int + 1 + record_widths::signed_weight) +
    (station_count - 1)              // possible locations
    + record_widths::signed_int + 1  // moves, who plays
    + 1                              // the computer's level, when it is not the first
    + 11;                            // the "/" between fields

std::string encode_game_record(const GameState& game);
// Commits the record into the game only when the whole of it is good and playable;
// on failure returns false and leaves the game untouched.
bool decode_game_record(GameState& game, std::string_view text);

}  // namespace vaurel
