// Where the fugitive may be: the weighted list the detectives can deduce, its advance by a ticket,
// the counts the computer players use and the five display classes.
#pragma once

#include <cstdint>

#include "model/board.h"
#include "model/game_state.h"

namespace vaurel {

void advance_possible_locations(const BoardGraph& board, GameState& game, int kind);
// Leaves the classes as they were when the list is empty.
void refresh_location_classes(GameState& game);
std::int64_t weight_of(const GameState& game, int station);
std::int64_t total_weight(const GameState& game);
int count_after_ticket(const BoardGraph& board, const GameState& game, int kind);
int count_after_tickets(const BoardGraph& board, const GameState& game, int first_kind, int second_kind);

}  // namespace vaurel
