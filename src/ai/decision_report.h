// The computer players' choices laid open: the pools from which their final uniform picks would be made,
// as text, so that they can be checked against an independent reading of the rules.
#pragma once

#include <string>

#include "model/board.h"
#include "model/game_state.h"

namespace vaurel {

// "fugitive pool N", N lines "S/K" or "S1/K1 S2/K2"; then "detectives pool M", M lines of five entries
// "S/K" or "-", detective 0 first. The detectives' plan is made for the computer detectives that can move.
// Every line ends with a line feed. The game is left as it was found.
std::string decision_report(const BoardGraph& board, const GameState& game);

}  // namespace vaurel
