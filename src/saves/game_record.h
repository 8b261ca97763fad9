// The game's one text form: eleven "/"-separated fields, used by saved games, the simulator and tests.
#pragma once

#include <string>
#include <string_view>

#include "model/game_state.h"

namespace vaurel {

std::string encode_game_record(const GameState& game);
// Commits the record into the game only when the whole of it is good and playable;
// on failure returns false and leaves the game untouched.
bool decode_game_record(GameState& game, std::string_view text);

}  // namespace vaurel
