// Setting up a new game: shuffled start stations, dealt tickets, the first possible locations.
#pragma once

#include "engine/game_configuration.h"
#include "model/board.h"
#include "model/game_state.h"
#include "model/random.h"

namespace vaurel {

// Overwrites every member of the game but the detectives' colours.
void deal_new_game(const BoardGraph& board, GameState& game, const GameConfiguration& configuration,
                   Random& random);

}  // namespace vaurel
