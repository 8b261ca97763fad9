// The expert detectives' readings of how the fugitive plays. After each of his turns they work out, from
// every station where he may have stood, what the game's first fugitive would have done there, and what
// the rules of thumb would have, and keep where he would be now if he played either way. Each showing
// tells how well each reading foresaw him against their usual guess; they then trust it more or less. A
// ticket that a way of playing could not have used makes them give its reading up for the rest of the
// game.
#pragma once

#include <vector>

#include "ai/detective_ai.h"
#include "ai/simulation.h"
#include "model/board.h"
#include "model/game_state.h"
#include "model/rules.h"

namespace vaurel {

// Whether the computer detectives read the fugitive's play: some of them are in play at the expert level.
bool reads_fugitive_play(const GameState& game);

// Updates game.reading and game.rules_reading after the fugitive's turn: `at_start` is the game as his turn
// began, `legs` what he played (none for a pass). Uses only what the detectives see: his station only where
// he showed it.
void read_fugitive_turn(const BoardGraph& board, GameState& game, const GameState& at_start,
                        const std::vector<Move>& legs);

// Whether the computer fugitive reads the detectives' play: he plays at the expert level.
bool reads_detectives_play(const GameState& game);

// The moves the game's first detectives and the rules of thumb would make now, for every detective who
// can move; drawn from a generator of their own, so that the game's draws stay as they are.
struct DetectivesForecast {
  JointMove first_players{};
  JointMove rules_of_thumb{};
  friend bool operator==(const DetectivesForecast&, const DetectivesForecast&) = default;
};
DetectivesForecast forecast_detectives(const BoardGraph& board, const GameState& game);
// Counts a detective's move against the forecast made as the detectives' turn began.
void read_detective_move(GameState& game, const DetectivesForecast& forecast, int detective,
                         const Move& move);
// Whether the detectives have played like the game's first detectives rather than by the rules of thumb.
bool detectives_play_like_first_players(const DetectivesReading& reading);

// The detectives' weights of his possible locations (those of with_likely_locations), mixed with the
// readings by the trust they put in each.
GameState with_reading(const SearchBoard& sb, const GameState& game);

}  // namespace vaurel
