// The rounds of a game in which the computer plays every role, without a screen: the same order of turns,
// capture tests and passes as the game's own round loop, so the two can be compared step by step.
#pragma once

#include <functional>
#include <optional>

#include "model/board.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/rules.h"

namespace vaurel {

enum class GameEnd { none, fugitive_on_detective, detective_found_fugitive, fugitive_won };

// Optional observers: around every decision, and after every leg, pass or detective move (a pass has no
// move).
struct RoundWatch {
  std::function<void(const GameState&)> decision_started;
  std::function<void(const GameState&)> decision_done;
  std::function<void(const GameState&, Player, std::optional<Move>)> moved;
};

// The fugitive's turn, capture test, the detectives' turn (every playing detective is played by the
// computer; those left out of a plan get another pass), capture test, then the 24-move win.
GameEnd play_computer_round(const BoardGraph& board, GameState& game, Random& random,
                            const RoundWatch& watch);

}  // namespace vaurel
