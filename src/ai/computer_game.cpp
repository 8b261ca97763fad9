/*
 * Plays one round on a single GameState that both turns change in place. The fugitive's legs are
 * applied first, then the detectives move in one or more joint plans, and the location classes are
 * refreshed before each capture test. The hooks see that same state as it changes.
 */
#include "ai/computer_game.h"

#include <vector>

#include "ai/detective_ai.h"
#include "ai/fugitive_ai.h"
#include "ai/possible_locations.h"

namespace vaurel {

namespace {

// An unset hook is skipped, because calling an empty std::function throws.
template <class F, class... Args>
void notify(const F& hook, Args&&... args) {
  if (hook) hook(std::forward<Args>(args)...);
}

void fugitive_turn(const BoardGraph& board, GameState& game, Random& random, const RoundWatch& watch) {
  notify(watch.decision_started, game);
  const std::vector<Move> legs = choose_fugitive_move(board, game, random);
  notify(watch.decision_done, game);
  if (legs.empty()) {
    fugitive_pass(game);
    notify(watch.moved, game, Player::fugitive(), std::optional<Move>{});
    return;
  }
  for (const Move& leg : legs) {
    apply_fugitive_leg(board, game, leg.station, leg.ticket);
    notify(watch.moved, game, Player::fugitive(), std::optional<Move>{leg});
    // A first leg ending on a station that is not free stops the turn, so the second leg is not
    // played.
    if (!station_free(game, game.fugitive.station)) break;
  }
  // Counts the legs chosen, not those played: a double move cut short after one leg still costs
  // one.
  if (legs.size() == 2) --game.fugitive.double_moves;
}

void detectives_turn(const BoardGraph& board, GameState& game, Random& random, const RoundWatch& watch) {
  std::vector<int> to_move;
  for (int d = 0; d < detective_count; ++d) {
    if (game.detectives[d].kind != absent) to_move.push_back(d);
  }
  for (;;) {
    DetectiveFlags which{};
    bool anyone = false;
    for (const int d : to_move) {
      // Asked anew on each pass, since the moves just made change the stations and tickets it
      // depends on.
      which[d] = detective_can_move(board, game, d);
      anyone = anyone || which[d];
    }
    if (!anyone) return;
    notify(watch.decision_started, game);
    const JointMove plan = plan_detective_moves(board, game, random, which);
    notify(watch.decision_done, game);
    std::vector<int> left;
    for (const int d : to_move) {
      // If the plan moves 0 to 3 and leaves out 4, the next pass asks for 4 alone.
      if (!plan[d]) left.push_back(d);
    }
    for (int d = 0; d < detective_count; ++d) {
      if (!plan[d]) continue;
      apply_detective_move(game, d, plan[d]->station, plan[d]->ticket);
      notify(watch.moved, game, Player::detective_number(d), plan[d]);
    }
    refresh_location_classes(game);
    // A plan always moves someone who could move, so the turn ends.
    if (!station_free(game, game.fugitive.station) || left.size() == to_move.size()) return;
    to_move = left;
  }
}

}  // namespace

GameEnd play_computer_round(const BoardGraph& board, GameState& game, Random& random,
                            const RoundWatch& watch) {
  fugitive_turn(board, game, random, watch);
  refresh_location_classes(game);
  if (capturing_detective(game)) return GameEnd::fugitive_on_detective;
  detectives_turn(board, game, random, watch);
  if (capturing_detective(game)) return GameEnd::detective_found_fugitive;
  // Tested last, so a capture in the final round counts before the fugitive's win.
  if (fugitive_has_won(game)) return GameEnd::fugitive_won;
  return GameEnd::none;
}

}  // namespace vaurel
