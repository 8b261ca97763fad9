// The "confirmé" players: one look at the position, judged by rules of thumb.
#include <cstddef>

#include "ai/levels.h"
#include "ai/rules_of_thumb.h"
#include "ai/simulation.h"

namespace vaurel {

std::vector<Move> choose_fugitive_move_confirme(const BoardGraph& board, const GameState& game,
                                                Random& random) {
  const SearchBoard sb = make_search_board(board);
  const std::vector<FugitiveChoice> options = scored_fugitive_choices(board, sb, game);
  if (options.empty()) return fugitive_without_choices(board, game, random);
  std::size_t best = 0;
  int ties = 1;
  for (std::size_t i = 1; i < options.size(); ++i) {
    if (options[i].score > options[best].score) {
      best = i;
      ties = 1;
    } else if (options[i].score == options[best].score && draw_below(random, ++ties) == 0) {
      best = i;
    }
  }
  return options[best].legs;
}

JointMove plan_detective_moves_confirme(const BoardGraph& board, const GameState& game, Random& random,
                                        const DetectiveFlags& which) {
  const SearchBoard sb = make_search_board(board);
  const DetectivePlanner planner = make_detective_planner(board, sb, with_likely_locations(sb, game), which);
  return as_joint_move(planner, improve_plan(planner, random));
}

}  // namespace vaurel
