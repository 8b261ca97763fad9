// The computer fugitive's decision: pass, a single move or a double move, and which ticket to show.
// It stays out of the detectives' next reach, then out of their two-move reach, spares its tickets, leaves
// them as many possible stations as it can and spends a black ticket only for a clear gain.
#pragma once

#include <vector>

#include "model/board.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/rules.h"

namespace vaurel {

// Each choice is the list of legs to play: one move, or the two legs of a double move in playing order.
// An empty pool means the fugitive passes.
using FugitivePool = std::vector<std::vector<Move>>;

// The next reveal is one or two legs away.
bool reveal_soon(const GameState& game);

// Whether the black pool is taken, N being the plain pool's confusion value and K the black pool's.
bool black_ticket_rule(int plain_value, int black_value, bool soon);

// The moves among which the choosers pick uniformly, in candidate order. The pool the black-ticket rule
// picks is used unless it is empty; then the other one is.
std::vector<Move> single_move_pool(const BoardGraph& board, const GameState& game,
                                   const std::vector<Move>& candidates);
std::vector<DoubleMove> double_move_pool(const BoardGraph& board, const GameState& game,
                                         const std::vector<DoubleMove>& candidates);

// The whole decision without its final random pick.
FugitivePool fugitive_move_pool(const BoardGraph& board, const GameState& game);

std::vector<Move> choose_single_move(const BoardGraph& board, const GameState& game, Random& random,
                                     const std::vector<Move>& candidates);
std::vector<Move> choose_double_move(const BoardGraph& board, const GameState& game, Random& random,
                                     const std::vector<DoubleMove>& candidates);
// Empty: pass; one move; or the two legs of a double move.
std::vector<Move> choose_fugitive_move(const BoardGraph& board, const GameState& game, Random& random);

}  // namespace vaurel
