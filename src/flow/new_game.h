// Setting up a new game: shuffled start stations, dealt tickets, the first possible locations.
#pragma once

#include "flow/game_configuration.h"
#include "flow/table.h"
#include "model/board.h"
#include "model/game_state.h"
#include "model/random.h"

namespace vaurel {

// Overwrites every member of the game but the detectives' colours.
void deal_new_game(const BoardGraph& board, GameState& game, const GameConfiguration& configuration,
                   Random& random);

// The configuration screen with the starting choice, then the deal. False when the players left
// the screen with Escape: the game in memory is then untouched and can still be resumed.
bool new_game(Table& table);

}  // namespace vaurel
