/*
 * Plays whole games by drawing moves at random from those the rules allow, and hands every state
 * to the caller's function. The starting state is shown first, then the fugitive moves and each
 * detective in play follows, until a detective finds him, he cannot move or he reaches the last
 * move.
 */
#include "played_game.h"

#include <vector>

#include "model/rules.h"

namespace vaurel::testing {

namespace {

// A random usable ticket and a free destination for it, or nothing when the player is stuck.
bool random_move(const BoardGraph& board, const GameState& game, Player player, int station, Random& random,
                 Move& move) {
  const UsableTickets usable = usable_tickets(board, game, player, station);
  std::vector<Move> moves;
  for (int kind = metro; kind <= black_ticket; ++kind) {
    if (!usable.allows(kind)) continue;
    // A station within reach by several tickets is listed once for each, so it is drawn more
    // often.
    for (int to : destinations(board, game, station, kind, true)) moves.push_back(Move{to, kind});
  }
  if (moves.empty()) return false;
  move = moves[static_cast<std::size_t>(draw_below(random, static_cast<int>(moves.size())))];
  return true;
}

}  // namespace

void play_random_game(const BoardGraph& board, Random& random,
                      const std::function<void(const GameState&)>& look) {
  GameState game;
  game.fugitive = {board.start_stations[0], 4, 3, 3, 5, 2};
  for (std::size_t d = 0; d < game.detectives.size(); ++d) {
    DetectiveRecord& r = game.detectives[d];
    r.station = board.start_stations[d + 1];
    r.metro_tickets = 4;
    r.bus_tickets = 8;
    r.taxi_tickets = 10;
    // Gives the kinds 0, 1, 2, 0, 1: detectives 0 and 3 are absent, the others play.
    r.kind = static_cast<int>(d % 3);
  }
  game.limited_tickets = false;
  game.fugitive_is_human = false;
  for (std::size_t s = 0; s < board.start_stations.size(); ++s) {
    // Keeps the fugitive's own station and those no detective took, absent ones included.
    if (s == 0 || s > game.detectives.size()) game.possible_locations.push_back({board.start_stations[s], 1});
  }
  look(game);
  while (game.moves_made < final_move) {
    Move move;
    if (!random_move(board, game, Player::fugitive(), game.fugitive.station, random, move)) return;
    apply_fugitive_leg(board, game, move.station, move.ticket);
    look(game);
    for (int d = 0; d < detective_count; ++d) {
      const DetectiveRecord& r = game.detectives[static_cast<std::size_t>(d)];
      if (r.kind == absent) continue;
      // A stuck detective misses his turn, whereas a stuck fugitive ends the game.
      if (!random_move(board, game, Player::detective_number(d), r.station, random, move)) continue;
      const bool found = apply_detective_move(game, d, move.station, move.ticket);
      // Comes before the return, so the state in which he is found is shown too.
      look(game);
      if (found) return;
    }
  }
}

}  // namespace vaurel::testing
