// Games played at random through the rules, for tests that need real game states.
#pragma once

#include <cstdint>
#include <functional>

#include "model/board.h"
#include "model/game_state.h"
#include "model/random.h"

namespace vaurel::testing {

// Sets up a game from the first six start stations and plays random legal moves with
// unlimited tickets (so counts fall below zero), calling `look` after every fugitive leg and
// every detective move, until the fugitive is found, stuck, or has made his 24 moves.
void play_random_game(const BoardGraph& board, Random& random,
                      const std::function<void(const GameState&)>& look);

}  // namespace vaurel::testing
