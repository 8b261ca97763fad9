// What the computer players measure: the moves from a station, the detectives' one- and two-move reach,
// threat counts, ticket-shortage penalties and the fugitive's chance to move on.
// Every measure that needs the effect of a move on a player's tickets spends it from its own copy of the
// player's counts: the game is only read.
#pragma once

#include <array>
#include <vector>

#include "model/board.h"
#include "model/game_state.h"
#include "model/rules.h"

namespace vaurel {

// One station list per detective number; an absent detective's list is empty. Only membership counts.
using ReachTable = std::array<std::vector<int>, detective_count>;

// For each usable kind in the order métro, bus, taxi, black ticket, one move per destination: the kind
// order fixes which random index picks which move, never which moves are tied.
std::vector<Move> moves_from(const BoardGraph& board, const GameState& game, Player player, int station,
                             bool only_free);

// Stations the detective could stand on after his next move, occupied ones included (threats ignore
// who stands where), repetitions kept.
std::vector<int> detective_reach_one(const BoardGraph& board, const GameState& game, int detective);
// Stations he could stand on after exactly two moves, each leg to a free station.
std::vector<int> detective_reach_two(const BoardGraph& board, const GameState& game, int detective);
ReachTable reach_table_one(const BoardGraph& board, const GameState& game);
ReachTable reach_table_two(const BoardGraph& board, const GameState& game);

// How many detectives have the station in their list (0 to 5).
int threat_count(int station, const ReachTable& table);

// 2 for every count at 0 and 1 for every count at exactly 1 once the kinds are spent (black tickets
// included for the fugitive). Callers add it only when tickets are limited.
int fugitive_shortage_penalty(const GameState& game, const std::vector<int>& kinds);
int detective_shortage_penalty(const GameState& game, int detective, int kind);

// Whether some kind is still usable at the move's station once its ticket is spent; free destinations
// play no part.
bool fugitive_can_move_on(const BoardGraph& board, const GameState& game, Move move);
// The stations the detective could reach on his following turn after this move, each once.
std::vector<int> detective_next_reach(const BoardGraph& board, const GameState& game, int detective,
                                      Move move);

}  // namespace vaurel
