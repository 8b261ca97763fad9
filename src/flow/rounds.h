// The loop of rounds: the prompt between rounds, the fugitive's turn, the detectives' turn, the ends of a
// game.
#pragma once

#include "engine/turns.h"
#include "flow/table.h"

namespace vaurel {

// Plays rounds until the game ends (false) or the players press Escape between two rounds (true: the
// game stays in progress, and playing it again starts with the same prompt).
bool play_game(Table& table);
// Starts or resumes play from the menu: a fresh screen of the game as it stands, then play_game. A new
// or loaded game shows every network; a resumed one keeps the networks the players left it with.
bool start_playing(Table& table, bool new_or_loaded);
// One round, from the fugitive's turn to the end of the detectives' turn or of the game, step by step of
// the engine's loop: the human detectives one at a time, then the computer detectives.
void play_round(Table& table, Round& round);

}  // namespace vaurel
