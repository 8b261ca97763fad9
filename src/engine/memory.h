// Feeding the computer players' memory from the game as it is played: whoever plays a game keeps its
// memory beside it and hands both here after every move, so that applying a move stays the rules alone.
#pragma once

#include "ai/reading.h"
#include "engine/turns.h"
#include "model/board.h"
#include "model/game_state.h"

namespace vaurel {

// Brings the memory up to the game and its round: call it as each round begins and after every move (a
// pass, a leg, a detective's move, the computer detectives' joint move). It takes what the detectives see
// as the fugitive's turn begins, reads his turn once it is over (and what the expert fugitive expects of
// the detectives then), and counts each detective's move against that forecast. Calling it again with
// nothing played changes nothing. With `memory.put_off`, the reading of his turn waits for settle_memory.
void remember(const BoardGraph& board, ComputerMemory& memory, const GameState& game, const Round& round);

// The reading and the forecast put off at the end of the fugitive's turn, worked out now: the same as had
// they been made then, since nothing moves before the detectives' first plan. Nothing when none are due.
void settle_memory(const BoardGraph& board, ComputerMemory& memory, const GameState& game,
                   const Round& round);

}  // namespace vaurel
