// The rules: usable tickets, legal destinations, what each move does, reveals, double moves and captures.
// Pure operations on the game state; human turns and computer players all go through them.
#pragma once

#include <optional>
#include <vector>

#include "model/board.h"
#include "model/game_state.h"

namespace vaurel {

// A single move: destination and ticket kind.
struct Move {
  int station = 0;
  int ticket = metro;
  friend bool operator==(const Move&, const Move&) = default;
};

// Both legs of a double move.
struct DoubleMove {
  int station1 = 0;
  int station2 = 0;
  int kind1 = metro;
  int kind2 = metro;
  friend bool operator==(const DoubleMove&, const DoubleMove&) = default;
};

// Which of métro, bus, taxi and black ticket a player may use where he stands.
struct UsableTickets {
  bool metro = false;
  bool bus = false;
  bool taxi = false;
  bool black = false;
  bool allows(int kind) const;
  bool any() const { return metro || bus || taxi || black; }
  friend bool operator==(const UsableTickets&, const UsableTickets&) = default;
};

inline constexpr int reveal_turns[] = {3, 8, 13, 18, 24};
inline constexpr int final_move = 24;

void spend_ticket(GameState& game, int kind, Player player);
void add_ticket(GameState& game, int kind, Player player);

// What one player holds: a small copy on which a trial (a computer player looking one move ahead)
// spends tickets without touching the game. A detective holds no black tickets.
struct TicketCounts {
  int metro = 0;
  int bus = 0;
  int taxi = 0;
  int black = 0;
  friend bool operator==(const TicketCounts&, const TicketCounts&) = default;
};
TicketCounts held_tickets(const GameState& game, Player player);
void spend_ticket(TicketCounts& counts, int kind);

bool station_free(const GameState& game, int station);
std::vector<int> destinations(const BoardGraph& board, const GameState& game, int station, int kind,
                              bool only_free);
UsableTickets usable_tickets(const BoardGraph& board, const GameState& game, Player player, int station);
// The same for the counts given, as they would be after a trial's spending.
UsableTickets usable_tickets(const BoardGraph& board, const GameState& game, Player player, int station,
                             const TicketCounts& held);
bool detective_can_move(const BoardGraph& board, const GameState& game, int detective);

void apply_fugitive_leg(const BoardGraph& board, GameState& game, int station, int kind);
void fugitive_pass(GameState& game);
// Returns true when the destination is the fugitive's station.
bool apply_detective_move(GameState& game, int detective, int station, int kind);
// The second legs once the first ticket is spent (a last métro ticket cannot serve twice).
std::vector<DoubleMove> double_move_second_legs(const BoardGraph& board, const GameState& game, Player player,
                                                int station1, int kind1);

bool is_reveal_turn(int moves);
int next_reveal_turn(int moves);
bool double_move_forced(const GameState& game);
// Whether a double move may begin now: one is left, and it cannot carry the count past the
// last move (at 23 moves a double move would skip the final reveal and the fugitive's win).
bool may_begin_double_move(const GameState& game);
std::optional<int> capturing_detective(const GameState& game);
// The fugitive wins once he has made his 24th move unfound.
bool fugitive_has_won(const GameState& game);

}  // namespace vaurel
