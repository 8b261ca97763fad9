/*
 * Sends each side's decision to the players of the chosen level, with a plain switch that passes
 * the arguments on and returns the answer unchanged.
 */
#include "ai/levels.h"

#include "ai/fugitive_ai.h"

namespace vaurel {

std::vector<Move> choose_fugitive_move_at(ComputerLevel level, const BoardGraph& board, const GameState& game,
                                          const ComputerMemory& memory, Random& random) {
  switch (level) {
    case ComputerLevel::confirme:
      return choose_fugitive_move_confirme(board, game, random);
    case ComputerLevel::expert:
      return choose_fugitive_move_expert(board, game, memory, random);
    // The first players are called after the switch, so a level that matched no case would end
    // there too and every path returns a result.
    case ComputerLevel::debutant:
      break;
  }
  return choose_fugitive_move(board, game, random);
}

JointMove plan_detective_moves_at(ComputerLevel level, const BoardGraph& board, const GameState& game,
                                  const ComputerMemory& memory, Random& random, const DetectiveFlags& which) {
  switch (level) {
    case ComputerLevel::confirme:
      return plan_detective_moves_confirme(board, game, random, which);
    case ComputerLevel::expert:
      return plan_detective_moves_expert(board, game, memory, random, which);
    case ComputerLevel::debutant:
      break;
  }
  return plan_detective_moves(board, game, random, which);
}

}  // namespace vaurel
