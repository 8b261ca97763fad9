/*
 * Measures positions for both sides by combining the rules' usable tickets with the board's
 * destinations. moves_from is the base: the one-move reach keeps its stations, the two-move reach
 * extends each first leg by its second legs, and the tables gather these lists by detective number
 * for threat_count to search. The penalty and look-ahead functions work on ticket counts from
 * which the move has already been paid.
 */
#include "ai/reach.h"

#include <algorithm>

#include "model/lists.h"

namespace vaurel {

namespace {

bool playing(const GameState& game, int detective) { return game.detectives[detective].kind != absent; }

int shortage(int count) {
  if (count == 0) return 2;
  if (count == 1) return 1;
  return 0;  // negative counts of unlimited play add nothing
}

}  // namespace

std::vector<Move> moves_from(const BoardGraph& board, const GameState& game, Player player, int station,
                             bool only_free) {
  std::vector<Move> moves;
  // Usable says nothing about who stands where: with only_free set, a usable kind whose
  // destinations are all occupied simply adds no moves.
  const UsableTickets usable = usable_tickets(board, game, player, station);
  for (int kind = metro; kind <= black_ticket; ++kind) {
    if (!usable.allows(kind)) continue;
    for (const int to : destinations(board, game, station, kind, only_free)) moves.push_back(Move{to, kind});
  }
  return moves;
}

std::vector<int> detective_reach_one(const BoardGraph& board, const GameState& game, int detective) {
  std::vector<int> reach;
  if (!playing(game, detective)) return reach;
  const Player who = Player::detective_number(detective);
  for (const Move& m : moves_from(board, game, who, game.detectives[detective].station, false)) {
    reach.push_back(m.station);
  }
  return reach;
}

std::vector<int> detective_reach_two(const BoardGraph& board, const GameState& game, int detective) {
  if (!playing(game, detective)) return {};
  const Player who = Player::detective_number(detective);
  std::vector<int> seconds;
  // The first leg must end on a free station, so a detective's two-move reach never passes through
  // a colleague.
  for (const Move& first : moves_from(board, game, who, game.detectives[detective].station, true)) {
    for (const DoubleMove& d : double_move_second_legs(board, game, who, first.station, first.ticket)) {
      seconds.push_back(d.station2);
    }
  }
  return dedupe_keep_last(seconds);
}

ReachTable reach_table_one(const BoardGraph& board, const GameState& game) {
  ReachTable table;
  for (int d = 0; d < detective_count; ++d) table[d] = detective_reach_one(board, game, d);
  return table;
}

ReachTable reach_table_two(const BoardGraph& board, const GameState& game) {
  ReachTable table;
  for (int d = 0; d < detective_count; ++d) table[d] = detective_reach_two(board, game, d);
  return table;
}

int threat_count(int station, const ReachTable& table) {
  int count = 0;
  for (const std::vector<int>& list : table) {
    // A detective counts once even if his list repeats the station, as the one-move reach does
    // when two ticket kinds lead there.
    if (std::find(list.begin(), list.end(), station) != list.end()) ++count;
  }
  return count;
}

// Counts of 3 metro, 1 bus, 2 taxi and 0 black left after spending give 0 + 1 + 0 + 2 = 3. Kinds
// that were already short count as well, not just those spent.
int fugitive_shortage_penalty(const GameState& game, const std::vector<int>& kinds) {
  TicketCounts held = held_tickets(game, Player::fugitive());
  for (const int kind : kinds) spend_ticket(held, kind);
  return shortage(held.metro) + shortage(held.bus) + shortage(held.taxi) + shortage(held.black);
}

int detective_shortage_penalty(const GameState& game, int detective, int kind) {
  TicketCounts held = held_tickets(game, Player::detective_number(detective));
  spend_ticket(held, kind);
  // Black is left out, since detectives do not travel by it here.
  return shortage(held.metro) + shortage(held.bus) + shortage(held.taxi);
}

bool fugitive_can_move_on(const BoardGraph& board, const GameState& game, Move move) {
  const Player who = Player::fugitive();
  TicketCounts held = held_tickets(game, who);
  spend_ticket(held, move.ticket);
  // The reduced counts are passed in because the game still holds the ticket: without them, a move
  // that spends the last usable ticket would look as if he could go on.
  return usable_tickets(board, game, who, move.station, held).any();
}

std::vector<int> detective_next_reach(const BoardGraph& board, const GameState& game, int detective,
                                      Move move) {
  const Player who = Player::detective_number(detective);
  TicketCounts held = held_tickets(game, who);
  spend_ticket(held, move.ticket);
  const UsableTickets usable = usable_tickets(board, game, who, move.station, held);
  std::vector<int> reach;
  // The loop stops at taxi, before black. Occupied stations are included, as whoever stands there
  // now may have moved on by that turn.
  for (int kind = metro; kind <= taxi; ++kind) {
    if (!usable.allows(kind)) continue;
    const std::vector<int> to = destinations(board, game, move.station, kind, false);
    reach.insert(reach.end(), to.begin(), to.end());
  }
  return dedupe_keep_last(reach);
}

}  // namespace vaurel
