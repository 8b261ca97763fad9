/*
 * Works out which moves are open to a player and carries a chosen move through the GameState.
 * usable_tickets weighs the counts held against the station's services, and destinations filters
 * the linked stations by where the detectives stand. The apply functions repeat none of these
 * checks, so the caller must pass a legal move. They keep the list of possible locations in step:
 * a fugitive's leg spreads it, a detective's move removes a station from it, and a reveal cuts it
 * down to one.
 */
#include "model/rules.h"

#include <cstddef>

#include "model/possible_locations.h"

namespace vaurel {

namespace {

// The count a ticket kind moves in or out of; nullptr for a kind the player cannot hold.
int* ticket_count(GameState& game, int kind, Player player) {
  if (player.is_fugitive) {
    FugitiveRecord& f = game.fugitive;
    switch (kind) {
      case metro:
        return &f.metro_tickets;
      case bus:
        return &f.bus_tickets;
      case taxi:
        return &f.taxi_tickets;
      case black_ticket:
        return &f.black_tickets;
      default:
        return nullptr;
    }
  }
  // The detective's number is used as an index unchecked, so it must be 0 to 4.
  DetectiveRecord& d = game.detectives[static_cast<std::size_t>(player.detective)];
  switch (kind) {
    case metro:
      return &d.metro_tickets;
    case bus:
      return &d.bus_tickets;
    case taxi:
      return &d.taxi_tickets;
    default:
      return nullptr;
  }
}

// Replaces the whole list, so the weights gathered over the hidden moves start again from 1.
void reveal_fugitive(GameState& game) { game.possible_locations = {Location{game.fugitive.station, 1}}; }

}  // namespace

bool UsableTickets::allows(int kind) const {
  switch (kind) {
    // The qualifier is needed: inside the struct, plain metro, bus and taxi name its bool members
    // and not the ticket kinds.
    case vaurel::metro:
      return metro;
    case vaurel::bus:
      return bus;
    case vaurel::taxi:
      return taxi;
    case vaurel::black_ticket:
      return black;
    default:
      return false;
  }
}

void spend_ticket(GameState& game, int kind, Player player) {
  // A kind the player cannot hold, such as a detective's black ticket, changes nothing. There is
  // no floor at zero, so whether the ticket is there has to be settled beforehand.
  if (int* count = ticket_count(game, kind, player)) --*count;
}

void add_ticket(GameState& game, int kind, Player player) {
  if (int* count = ticket_count(game, kind, player)) ++*count;
}

bool station_free(const GameState& game, int station) {
  for (const DetectiveRecord& d : game.detectives) {
    // An absent detective's record still holds a station, 0 by default, which is a real one;
    // without the test on kind it would block that station. The fugitive's own station counts as
    // free, which is what lets a detective move onto him.
    if (d.kind != absent && d.station == station) return false;
  }
  return true;
}

std::vector<int> destinations(const BoardGraph& board, const GameState& game, int station, int kind,
                              bool only_free) {
  std::vector<int> linked = linked_stations(board, station, kind);
  if (!only_free) return linked;
  std::vector<int> out;
  out.reserve(linked.size());
  for (int s : linked) {
    if (station_free(game, s)) out.push_back(s);
  }
  return out;
}

TicketCounts held_tickets(const GameState& game, Player player) {
  if (player.is_fugitive) {
    const FugitiveRecord& f = game.fugitive;
    return TicketCounts{f.metro_tickets, f.bus_tickets, f.taxi_tickets, f.black_tickets};
  }
  const DetectiveRecord& d = game.detectives[static_cast<std::size_t>(player.detective)];
  return TicketCounts{d.metro_tickets, d.bus_tickets, d.taxi_tickets, 0};
}

void spend_ticket(TicketCounts& counts, int kind) {
  switch (kind) {
    case metro:
      --counts.metro;
      break;
    case bus:
      --counts.bus;
      break;
    case taxi:
      --counts.taxi;
      break;
    case black_ticket:
      --counts.black;
      break;
    default:
      break;
  }
}

UsableTickets usable_tickets(const BoardGraph& board, const GameState& game, Player player, int station) {
  return usable_tickets(board, game, player, station, held_tickets(game, player));
}

UsableTickets usable_tickets(const BoardGraph& board, const GameState& game, Player player, int station,
                             const TicketCounts& held) {
  int metro_count = held.metro;
  int bus_count = held.bus;
  int taxi_count = held.taxi;
  const int black_count = player.is_fugitive && game.black_tickets_enabled ? held.black : 0;
  // In unlimited play the counts still move (and may go negative) but never restrict.
  if (!game.limited_tickets) {
    // Black tickets are left out: black_count stays as held, so they can run out in unlimited play
    // too.
    metro_count = 1;
    bus_count = 1;
    taxi_count = 1;
  }
  UsableTickets u;
  u.metro = metro_count != 0 && station_served(board, station, metro);
  u.bus = bus_count != 0 && station_served(board, station, bus);
  // Taxi and black ticket need no station check, as station_served is true for both at every
  // station.
  u.taxi = taxi_count != 0;
  u.black = black_count != 0;
  return u;
}

bool detective_can_move(const BoardGraph& board, const GameState& game, int detective) {
  const int station = game.detectives[static_cast<std::size_t>(detective)].station;
  const UsableTickets u = usable_tickets(board, game, Player::detective_number(detective), station);
  for (int kind : {metro, bus, taxi}) {
    // A usable ticket alone is not enough, because detectives may occupy every station it leads
    // to.
    if (u.allows(kind) && !destinations(board, game, station, kind, true).empty()) return true;
  }
  return false;
}

void apply_fugitive_leg(const BoardGraph& board, GameState& game, int station, int kind) {
  spend_ticket(game, kind, Player::fugitive());
  game.fugitive.station = station;
  // The count rises before the test, so that with 2 moves made this leg is the 3rd and reveals
  // him. The station is set earlier because reveal_fugitive reads it.
  ++game.moves_made;
  // At a reveal the detectives see his station, whatever ticket brought him there.
  if (is_reveal_turn(game.moves_made)) {
    reveal_fugitive(game);
  } else {
    // Each possible location hands its weight to the free stations this kind leads to, and weights
    // meeting at one station add up: 1 and 2 give 3.
    advance_possible_locations(board, game, kind);
  }
}

// A pass takes a turn but no ticket. He stays where he is, so between reveals the list remains
// right as it stands.
void fugitive_pass(GameState& game) {
  ++game.moves_made;
  if (is_reveal_turn(game.moves_made)) reveal_fugitive(game);
}

bool apply_detective_move(GameState& game, int detective, int station, int kind) {
  spend_ticket(game, kind, Player::detective_number(detective));
  // The ticket a detective spends goes to the fugitive; at a last taxi ticket the detective drops
  // to 0 and the fugitive gains 1.
  add_ticket(game, kind, Player::fugitive());
  game.detectives[static_cast<std::size_t>(detective)].station = station;
  std::vector<Location> kept;
  kept.reserve(game.possible_locations.size());
  for (const Location& l : game.possible_locations) {
    // The detective now stands there, so the station is ruled out. On a capture this drops the
    // fugitive's true station as well, which is why the result is read from his record and not
    // from the list.
    if (l.station != station) kept.push_back(l);
  }
  game.possible_locations = std::move(kept);
  return station == game.fugitive.station;
}

std::vector<DoubleMove> double_move_second_legs(const BoardGraph& board, const GameState& game, Player player,
                                                int station1, int kind1) {
  // The first ticket is gone by the time of the second leg: a last métro ticket cannot serve twice.
  TicketCounts held = held_tickets(game, player);
  spend_ticket(held, kind1);
  const UsableTickets u = usable_tickets(board, game, player, station1, held);
  std::vector<DoubleMove> out;
  for (int kind2 : {metro, bus, taxi, black_ticket}) {
    if (!u.allows(kind2)) continue;
    // Only detectives block a station, so the second leg may lead back to where the first one
    // began.
    for (int station2 : destinations(board, game, station1, kind2, true)) {
      out.push_back(DoubleMove{station1, station2, kind1, kind2});
    }
  }
  return out;
}

bool is_reveal_turn(int moves) {
  for (int r : reveal_turns) {
    if (r == moves) return true;
  }
  return false;
}

int next_reveal_turn(int moves) {
  for (int r : reveal_turns) {
    // The comparison is strict: at 3 moves the next reveal is 8, not 3. From 24 on no entry is
    // left and final_move is returned.
    if (moves < r) return r;
  }
  return final_move;
}

bool double_move_forced(const GameState& game) {
  // These are the last moments at which all double moves left still fit. Two of them from 20 moves
  // end exactly at 24, as does one from 22. A single move at 22 would lead to 23, where
  // may_begin_double_move refuses.
  return (game.fugitive.double_moves == 2 && game.moves_made == 20) ||
         (game.fugitive.double_moves == 1 && game.moves_made == 22);
}

bool may_begin_double_move(const GameState& game) {
  return game.fugitive.double_moves > 0 && game.moves_made < final_move - 1;
}

std::optional<int> capturing_detective(const GameState& game) {
  for (int d = 0; d < detective_count; ++d) {
    const DetectiveRecord& rec = game.detectives[static_cast<std::size_t>(d)];
    // The lowest number is returned if several detectives share his station.
    if (rec.kind != absent && rec.station == game.fugitive.station) return d;
  }
  return std::nullopt;
}

// Looks at the count alone, so a capture on the last move has to be tested separately with
// capturing_detective.
bool fugitive_has_won(const GameState& game) { return game.moves_made >= final_move; }

}  // namespace vaurel
