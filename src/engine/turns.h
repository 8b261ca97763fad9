// The turn engine: whose turn it is, what that player may do, one move applied with every rule of the
// game, and the computer players' choices. It draws nothing and waits for nothing: the window's rounds,
// the simulator, the tests and a game server all play a game through these functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ai/detective_ai.h"
#include "ai/reading.h"
#include "model/board.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/rules.h"

namespace vaurel {

// The version of the rules these functions play. A game kept as its deal and its moves means the same
// game only under the same rules: raise it with any change to the deal, the moves, the tickets or the
// end that would make kept moves play out otherwise (a change to the computer players does not).
inline constexpr int rules_version = 1;

// Where a round stands. A round is the fugitive's turn, then the detectives' turn; after it either
// the next round begins or the game is over.
enum class Stage { fugitive, detectives, round_done, over };

// How a game ended.
enum class GameEnd { none, fugitive_on_detective, detective_found_fugitive, fugitive_won };

// One pass of the detectives' turn: who may move now, and the computer detectives' plan, drawn afresh
// at every pass so that it answers the positions the human detectives left. The human detectives move
// one at a time; once none of them may move, the computer detectives play the plan together.
struct DetectivesPass {
  std::vector<int> humans;      // human detectives who may move now, in increasing order
  DetectiveFlags computers{};   // computer detectives who may move now
  JointMove plan{};             // their planned moves
  bool computers_play = false;  // no human may move: the computer detectives play the plan now
  bool turn_done = false;       // nobody left who can move: finish_detectives_turn ends the turn
  friend bool operator==(const DetectivesPass&, const DetectivesPass&) = default;
};

// What a round in progress knows beyond the game state. It is never saved: games are saved and
// loaded between rounds only.
struct Round {
  Stage stage = Stage::fugitive;
  // The fugitive's turn: the legs he has played so far, and whether he plays a double move.
  std::vector<Move> legs;
  bool double_move = false;
  // The detectives' turn: those in play who have not moved yet, in increasing order, and the moves made.
  std::vector<int> to_move;
  JointMove moved{};
  // The pass drawn for the detectives as they stand (see DetectivesPass); every detective's move withdraws
  // it, so that the next pass is drawn for the positions that move left.
  std::optional<DetectivesPass> pass;
  GameEnd end = GameEnd::none;
  // The detective who stands on the fugitive's station, once a capture ended the game.
  int capturer = -1;
  friend bool operator==(const Round&, const Round&) = default;
};

// Why a move was refused; `accepted` when it was played.
enum class Refusal {
  accepted,
  not_his_turn,         // the round is not at this player's turn (or the game is over)
  must_pass,            // the fugitive can use no ticket: he can only pass
  cannot_pass,          // he can move, so he may not pass
  no_double_move,       // no double move may begin now
  must_play_double,     // the end approaches: this turn must be a double move
  ticket_not_usable,    // the player holds no such ticket, or it does not serve his station
  not_linked,           // the ticket does not lead to that station
  station_taken,        // another detective stands there
  detective_not_moving  // this detective is not one of those who may move now
};

// For callers that offered only legal moves: a refusal is then a fault of the program, never of a
// player, and throws.
void require_accepted(Refusal refusal);

// Starts a round: the fugitive's turn, or the end if the game is already over.
Round begin_round(const GameState& game);

// What the game waits for now: the one loop of rounds that the window, the simulator, a server's room and
// the tests all drive, so that a seed draws the same numbers whoever plays. Each step names the calls
// that answer it; after each, the caller feeds the computer's memory (remember) and asks again.
enum class Awaited {
  fugitive_move,        // a person plays the fugitive: fugitive_options, then his pass, double move or legs
  fugitive_decision,    // the computer's fugitive: computer_fugitive_choice, then play_fugitive_turn
  detectives_plan,      // the computer detectives' plan for this pass, drawn even when none of them can
                        // move (so that every pass draws alike): plan_detectives_pass, then take_pass
  detective_move,       // a person moves one of the pass's humans: play_detective_move
  computer_detectives,  // no person may move: the computer detectives play the pass's plan together
  nobody_moves,         // nobody left who can move: finish_detectives_turn
  round_done,           // the next round begins with begin_round (the window asks the players first)
  over                  // the game is over: the round tells how
};
Awaited next_step(const GameState& game, const Round& round);

// What the fugitive may do now, for the screens that ask him and for checking a device's move.
struct FugitiveOptions {
  int from = 0;                 // where his next leg starts
  UsableTickets tickets;        // the kinds he may use for it
  bool must_pass = false;       // no ticket is usable: he can only pass
  bool second_leg = false;      // the next leg is the second of a double move
  bool double_offered = false;  // he may begin a double move now
  bool double_forced = false;   // the end approaches and a person plays him: it must be a double move
};
FugitiveOptions fugitive_options(const BoardGraph& board, const GameState& game, const Round& round);

// The fugitive's moves. A leg is played at once (the first leg of a double move stays made while the
// second is chosen); his turn ends after a single leg, the second leg of a double move, a leg onto a
// detective's station, or a first leg from which no ticket leads on (the double move is then not spent).
Refusal play_fugitive_pass(const BoardGraph& board, GameState& game, Round& round);
Refusal begin_double_move(const BoardGraph& board, GameState& game, Round& round);
Refusal play_fugitive_leg(const BoardGraph& board, GameState& game, Round& round, Move leg);
// The computer's whole turn as it chose it: no leg (a pass), one leg, or the two legs of a double move.
Refusal play_fugitive_turn(const BoardGraph& board, GameState& game, Round& round,
                           const std::vector<Move>& legs);

// The computer fugitive's choice, in the form play_fugitive_turn takes.
std::vector<Move> computer_fugitive_choice(const BoardGraph& board, const GameState& game,
                                           const ComputerMemory& memory, Random& random);

DetectivesPass plan_detectives_pass(const BoardGraph& board, const GameState& game, const Round& round,
                                    const ComputerMemory& memory, Random& random);
// The same pass with its plan already drawn, as a game kept move by move plays it again.
DetectivesPass detectives_pass_with(const BoardGraph& board, const GameState& game, const Round& round,
                                    const JointMove& plan);
// Keeps the pass drawn for this position in the round; refused outside the detectives' turn or when one
// is drawn already.
Refusal take_pass(Round& round, const DetectivesPass& pass);

// One detective's move, a person's or a device's.
Refusal play_detective_move(const BoardGraph& board, GameState& game, Round& round, int detective, Move move);
// The computer detectives' joint move, all of them at once; the turn ends if it finds the fugitive or
// moves nobody.
Refusal play_computer_detectives(const BoardGraph& board, GameState& game, Round& round,
                                 const JointMove& plan);
// Ends the detectives' turn once nobody is left who can move.
Refusal finish_detectives_turn(GameState& game, Round& round);

// What must hold of a game after every move, whoever plays: the fugitive among his possible locations
// unless he was found, no count below zero where tickets are limited, no two detectives on one station,
// no more than 24 moves. Empty when the game is sound; for the simulator and the tests.
std::string broken_invariant(const GameState& game);

// Answers a step that no person takes part in: the computer's decisions, drawn from the memory and the
// generator, and the steps of the rules alone; then feeds the memory. Throws on a person's step.
void play_computer_step(const BoardGraph& board, GameState& game, Round& round, ComputerMemory& memory,
                        Random& random);
// Plays the rest of a round in which the computer plays every role left to play, feeding its memory.
void play_computer_round(const BoardGraph& board, GameState& game, Round& round, ComputerMemory& memory,
                         Random& random);
// Plays rounds until the game ends, the computer playing every role with a memory of this game alone.
GameEnd play_computer_game(const BoardGraph& board, GameState& game, Random& random);

}  // namespace vaurel
