// A room: one game played by several devices. The server holds the whole game and runs the engine and
// the computer players with the room's own seeded generator; a device only asks for moves. The room
// keeps every move, the computer's included, with its generator after each one: it is rebuilt from its
// seed (the deal), its configuration and those moves through the rules alone, never asking a computer
// player again, so that a stored game stays the same game when the computer players change.
//
// A computer decision may be worked out beside the room: the room then waits with a decision request
// (copies of all the decision reads), and plays the result when it comes back, with the generator as the
// decision left it, so that the game is the one a decision made in place would have played.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/game_configuration.h"
#include "engine/memory.h"
#include "engine/turns.h"
#include "model/board.h"
#include "model/game_state.h"
#include "model/random.h"
#include "server/secrets.h"

namespace vaurel::server {

// The roles one device holds: the fugitive alone, or any set of detectives.
struct Seats {
  bool fugitive = false;
  std::array<bool, detective_count> detectives{};
  bool any() const;
  friend bool operator==(const Seats&, const Seats&) = default;
};

// A device's ways into its seats. The creating device gets the seat's secret at once; an invited one
// comes by its link, whose token opens the seats once: it then gets a secret of its own, and the link is
// void. What a device shows to come back is its secret. Only hashes are kept.
struct Device {
  Seats seats;
  std::optional<TokenHash> secret_hash;
  std::optional<TokenHash> link_hash;
  bool link_used = false;
};

// One move of the game: a person's as a device asks for it, or the computer's. Who plays it is `player`,
// -1 for the fugitive (the computer fugitive's turn is kept as the same passes, double moves and legs a
// person would play). `detectives_plan` is the computer detectives' plan for one pass of the
// detectives' turn: played at once when no human detective may move, shown as marks otherwise.
enum class ActionKind { pass, double_move, move, detectives_plan };
struct Action {
  int player = -1;
  ActionKind kind = ActionKind::move;
  int station = 0;
  int ticket = metro;
  JointMove plan{};  // detectives_plan
  Random after{};    // the room's generator once the move was played: a replay draws nothing
  friend bool operator==(const Action&, const Action&) = default;
};

// Where the computer's decisions come from: the game's players, or in tests players that refuse to be
// asked (a replay must never ask them).
struct ComputerPlayers {
  std::vector<Move> (*fugitive)(const BoardGraph&, const GameState&, const ComputerMemory&,
                                Random&) = computer_fugitive_choice;
  DetectivesPass (*detectives)(const BoardGraph&, const GameState&, const Round&, const ComputerMemory&,
                               Random&) = plan_detectives_pass;
};

// A fugitive's station that was shown to everyone: after the given move, or at the end (move 0).
struct Appearance {
  int move = 0;
  int station = 0;
};

// What everyone may know, taken from the game only at the moments when all of it is public: never
// while the fugitive's turn is in progress. Detectives' and watchers' views are made from it alone, so
// the fugitive's hidden station cannot reach them.
struct PublicRecord {
  Stage stage = Stage::fugitive;
  int moves_made = 0;
  TicketCounts fugitive_tickets;
  int double_moves = 0;
  std::array<DetectiveRecord, detective_count> detectives{};
  std::vector<LocationClass> location_classes;
  std::vector<std::vector<int>> tickets_used;  // per turn of the fugitive; none for a pass
  std::vector<Appearance> appearances;
  std::string report;  // Latin-1, the move report box
  std::string status;  // Latin-1, the status panel
  // Once the game is over.
  GameEnd end = GameEnd::none;
  int capturer = -1;
  std::optional<int> fugitive_station;
  std::string end_text;  // Latin-1
  FugitiveRoute route;   // his whole route, his secret until then
  // While human detectives may move: who, and where the computer detectives are going.
  std::vector<int> humans;
  JointMove marks{};
  // While the computer thinks: the seconds the devices may expect to wait (none while nobody thinks).
  std::optional<int> thinking_seconds;
};

struct Room {
  std::string code;
  std::uint64_t seed = 0;
  GameConfiguration configuration;
  std::vector<Device> devices;
  std::int64_t created = 0;
  std::int64_t last_active = 0;
  std::vector<Action> actions;  // every move played, the computer's included, in order

  GameState game;
  Round round;
  Random random;
  ComputerMemory memory;     // fed after every move, the replayed ones included
  int turn_start_moves = 0;  // moves made when the fugitive's turn began
  PublicRecord shown;
  std::uint64_t decision = 0;  // the number of the decision request handed out, while the room waits for it
};

// The computer decisions a room may wait for: the fugitive's whole turn, or the computer detectives'
// plan for one pass of the detectives' turn.
enum class DecisionKind { fugitive, detectives };

// A decision to work out, with its own copies of the game, the round and the generator. `number` is given
// by whoever hands the request out: a result for another number is late and is dropped.
struct DecisionRequest {
  std::string room;
  std::uint64_t number = 0;
  DecisionKind kind = DecisionKind::fugitive;
  ComputerLevel level = ComputerLevel::debutant;
  GameState game;
  Round round;
  ComputerMemory memory;
  Random random;
};

struct DecisionResult {
  std::string room;
  std::uint64_t number = 0;
  DecisionKind kind = DecisionKind::fugitive;
  std::vector<Action> moves;  // as computer_decision gives them, each with the generator after it
  // The room's memory with the readings it had put off (see ComputerMemory) worked out before deciding.
  std::optional<ComputerMemory> readings;
  double seconds = 0;  // how long it took, where that was measured
};

// Nothing, or why a room cannot be made with these devices (French, UTF-8).
std::optional<std::string> check_devices(const GameConfiguration& configuration,
                                         const std::vector<Seats>& devices);

// Deals the game and plays the computer's roles until a person must play; without `think`, until a person
// or the computer must decide.
Room make_room(const BoardGraph& board, const std::string& code, std::uint64_t seed,
               const GameConfiguration& configuration, std::vector<Device> devices, std::int64_t now,
               const ComputerPlayers& players = {}, bool think = true);

// The room as its stored moves left it: dealt from its seed, then every move played through the engine
// alone, the generator set as it was after each. Throws when a stored move is refused (a store written
// by other rules). It may end where the computer is to play (a decision lost with a stopped server).
Room rebuild_room(const BoardGraph& board, const std::string& code, std::uint64_t seed,
                  const GameConfiguration& configuration, std::vector<Device> devices, std::int64_t created,
                  const std::vector<Action>& actions);

// Whether the computer is to play next in the room, and so no person may.
bool computer_to_play(const Room& room);
// The computer's next decision, worked out on copies: the moves to play, each with the generator after
// it; none when a person is to play or the game is over. Reads the room only.
std::vector<Action> computer_decision(const BoardGraph& board, const Room& room,
                                      const ComputerPlayers& players);
// Plays a decision computer_decision gave for this very position; throws if the rules refuse it. The
// readings the room put off are taken from `readings` where given, else worked out here.
void play_decision(const BoardGraph& board, Room& room, const std::vector<Action>& decision,
                   const std::optional<ComputerMemory>& readings = std::nullopt);
// The decision the computer is to make in the room, on copies; the computer must be to play.
DecisionRequest decision_request(const Room& room);
// Works a request out: computer_decision on the request's copies. Reads nothing but the request and the
// board: any thread may run it.
DecisionResult decide(const BoardGraph& board, const DecisionRequest& request,
                      const ComputerPlayers& players);
// Plays the computer's roles until a person must play or the game is over.
void advance(const BoardGraph& board, Room& room, const ComputerPlayers& players);
// Whether a person has played a move in the game yet.
bool human_moved(const Room& room);

// Why a device's move is refused: one of the engine's reasons, or the seat's.
struct Verdict {
  Refusal refusal = Refusal::accepted;
  bool not_his_seat = false;
  bool accepted() const { return refusal == Refusal::accepted && !not_his_seat; }
};

// Plays one move of a person holding `seats`, then the computer's roles until a person must play (without
// `think`, up to the computer's next decision). A refused move leaves the room as it was; an accepted one
// leaves the room as it was before in `previous`, where given.
Verdict play_action(const BoardGraph& board, Room& room, const Seats& seats, const Action& action,
                    const ComputerPlayers& players = {}, bool think = true, Room* previous = nullptr);

// Whether the fugitive has begun his turn without ending it: a double move announced, or its first leg
// played with the second to come.
bool fugitive_turn_in_progress(const Room& room);

// Every seat: what a replay of a store's human moves plays with, every one of them having been checked once.
Seats all_seats();

// A game state holding only what the public record shows: the detectives, the rule options, and no
// fugitive's station. What a detectives' device may do is worked out on it.
GameState public_game(const PublicRecord& shown, const GameConfiguration& configuration);

}  // namespace vaurel::server
