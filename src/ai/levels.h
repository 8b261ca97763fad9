// The computer players' three levels: "débutant" (the game's first players, exactly as they always were),
// "confirmé" (quick rules of thumb) and "expert" (a look-ahead over many played-out futures).
// Each decision is legal by the rules, leaves the game as it found it, draws only from the given Random
// and does a fixed amount of work, so a seed replays a game at every level on every platform.
// The detectives' decisions read only what the detectives may know: the possible locations, the
// players' tickets and stations, the count of moves; never the fugitive's station.
#pragma once

#include <vector>

#include "ai/detective_ai.h"
#include "ai/reading.h"
#include "model/board.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/rules.h"

namespace vaurel {

// Empty: pass; one move; or the two legs of a double move, in playing order. The expert reads the memory
// of the game so far; the other levels read the game alone.
std::vector<Move> choose_fugitive_move_at(ComputerLevel level, const BoardGraph& board, const GameState& game,
                                          const ComputerMemory& memory, Random& random);
// One move for each detective asked for that can move, to pairwise different free stations.
JointMove plan_detective_moves_at(ComputerLevel level, const BoardGraph& board, const GameState& game,
                                  const ComputerMemory& memory, Random& random, const DetectiveFlags& which);

std::vector<Move> choose_fugitive_move_confirme(const BoardGraph& board, const GameState& game,
                                                Random& random);
JointMove plan_detective_moves_confirme(const BoardGraph& board, const GameState& game, Random& random,
                                        const DetectiveFlags& which);
std::vector<Move> choose_fugitive_move_expert(const BoardGraph& board, const GameState& game,
                                              const ComputerMemory& memory, Random& random);
JointMove plan_detective_moves_expert(const BoardGraph& board, const GameState& game,
                                      const ComputerMemory& memory, Random& random,
                                      const DetectiveFlags& which);

}  // namespace vaurel
