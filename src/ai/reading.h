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

// What the computer detectives have read from the fugitive's tickets and showings so far: where he would
// be if he played in one way (like the game's first fugitive, or by the rules of thumb), and how far that
// reading is to be trusted against their usual guess. It is read only from what the detectives see, and
// never saved: a loaded game takes it up again at his next showing.
struct FugitiveReading {
  std::vector<Location> where;  // weights out of 2^30; empty while not followed
  std::int64_t trust = 0;       // out of 2^16
  bool given_up = false;        // his tickets showed he does not play that way
  friend bool operator==(const FugitiveReading&, const FugitiveReading&) = default;
};

// What the expert fugitive has read from the detectives' moves so far: how many of them the game's first
// detectives would have made, and how many the rules of thumb would have. Never saved either.
struct DetectivesReading {
  int like_first_players = 0;
  int like_rules_of_thumb = 0;
  friend bool operator==(const DetectivesReading&, const DetectivesReading&) = default;
};

// The moves the game's first detectives and the rules of thumb would make now, for every detective who
// can move; drawn from a generator of their own, so that the game's draws stay as they are.
struct DetectivesForecast {
  JointMove first_players{};
  JointMove rules_of_thumb{};
  friend bool operator==(const DetectivesForecast&, const DetectivesForecast&) = default;
};

// What the computer players remember of a game beyond the game itself: their readings of the other side's
// play, and what they keep of the turn in progress to read it once it is over. Owned by whoever plays the
// game (the window's table, a server's room, the simulator), beside the game, and fed after every move;
// never saved: a new or loaded game starts with an empty one.
struct ComputerMemory {
  FugitiveReading reading;        // as the game's first fugitive plays
  FugitiveReading rules_reading;  // as the rules of thumb play
  DetectivesReading detectives_reading;
  // The turn being followed: none yet (a game just dealt or loaded), the fugitive's, or the detectives'.
  enum class Turn { none, fugitive, detectives };
  Turn turn = Turn::none;
  // What the detectives saw as the fugitive's turn began.
  FugitiveRecord fugitive_at_start;
  std::vector<Location> possible_at_start;
  int moves_at_start = 0;
  // What the expert fugitive expected the detectives to play this turn, and whose moves he has counted.
  DetectivesForecast forecast;
  DetectiveFlags counted{};
  // Whoever plays the game may put off the reading of each fugitive's turn and the forecast of the
  // detectives' (`put_off`), to work them out elsewhere than where the moves are played (a server's
  // thinking threads): they are then due (`due`) from the end of his turn until settle_memory, which must
  // come before any detective moves.
  bool put_off = false;
  bool due = false;
  friend bool operator==(const ComputerMemory&, const ComputerMemory&) = default;
};

// Whether the computer detectives read the fugitive's play: some of them are in play at the expert level.
bool reads_fugitive_play(const GameState& game);

// Updates the memory's readings after the fugitive's turn: `game` is the game once it is over, `at_start`
// the game as it began, `legs` what he played (none for a pass). Uses only what the detectives see: his
// station only where he showed it.
void read_fugitive_turn(const BoardGraph& board, ComputerMemory& memory, const GameState& game,
                        const GameState& at_start, const std::vector<Move>& legs);

// Whether the computer fugitive reads the detectives' play: he plays at the expert level.
bool reads_detectives_play(const GameState& game);

DetectivesForecast forecast_detectives(const BoardGraph& board, const GameState& game);
// Counts a detective's move against the forecast made as the detectives' turn began.
void read_detective_move(DetectivesReading& reading, const DetectivesForecast& forecast, int detective,
                         const Move& move);
// Whether the detectives have played like the game's first detectives rather than by the rules of thumb.
bool detectives_play_like_first_players(const DetectivesReading& reading);

// The detectives' weights of his possible locations (those of with_likely_locations), mixed with the
// readings by the trust they put in each.
GameState with_reading(const SearchBoard& sb, const GameState& game, const ComputerMemory& memory);

}  // namespace vaurel
