// The "confirmé" players: one look at the position, judged by rules of thumb.
#include <cstddef>

#include "ai/levels.h"
#include "ai/rules_of_thumb.h"
#include "ai/simulation.h"

namespace vaurel {

// Finds the top score in one pass over the choices, drawing among equals as it goes, so no list of
// ties is built.
std::vector<Move> best_scored_fugitive_move(const BoardGraph& board, const SearchBoard& sb,
                                            const GameState& game, Random& random) {
  const std::vector<FugitiveChoice> options = scored_fugitive_choices(board, sb, game);
  if (options.empty()) return fugitive_without_choices(board, game, random);
  std::size_t best = 0;
  int ties = 1;
  for (std::size_t i = 1; i < options.size(); ++i) {
    // The k-th tied choice replaces the current one with chance 1/k, which leaves all ties equally
    // likely: with three, the first survives with 1/2 * 2/3 = 1/3. A higher score restarts the
    // count.
    if (options[i].score > options[best].score) {
      best = i;
      ties = 1;
    } else if (options[i].score == options[best].score && draw_below(random, ++ties) == 0) {
      best = i;
    }
  }
  return options[best].legs;
}

// The improved plan holds indexes into this planner's own move lists, so it must be turned into
// moves by the same planner.
JointMove rules_of_thumb_plan(const BoardGraph& board, const SearchBoard& sb, const GameState& game,
                              Random& random, const DetectiveFlags& which) {
  const DetectivePlanner planner = make_detective_planner(board, sb, with_likely_locations(sb, game), which);
  return as_joint_move(planner, improve_plan(planner, random));
}

// Builds a search board for each call; a caller that already has one uses
// best_scored_fugitive_move directly.
std::vector<Move> choose_fugitive_move_confirme(const BoardGraph& board, const GameState& game,
                                                Random& random) {
  return best_scored_fugitive_move(board, make_search_board(board), game, random);
}

JointMove plan_detective_moves_confirme(const BoardGraph& board, const GameState& game, Random& random,
                                        const DetectiveFlags& which) {
  return rules_of_thumb_plan(board, make_search_board(board), game, random, which);
}

}  // namespace vaurel
