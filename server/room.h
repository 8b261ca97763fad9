// A room: one game played by several devices. The server holds the whole game and runs the engine and
// the computer players with the room's own seeded generator; a device only asks for moves. A room is
// rebuilt from its seed, its configuration and the human moves it accepted, in that order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/game_configuration.h"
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

struct Device {
  Seats seats;
  TokenHash token_hash{};
};

// A human player's move as a device asks for it; who plays it is `player`, -1 for the fugitive.
enum class ActionKind { pass, double_move, move };
struct Action {
  int player = -1;
  ActionKind kind = ActionKind::move;
  int station = 0;
  int ticket = metro;
  friend bool operator==(const Action&, const Action&) = default;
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
  // While human detectives may move: who, and where the computer detectives are going.
  std::vector<int> humans;
  JointMove marks{};
};

struct Room {
  std::string code;
  std::uint64_t seed = 0;
  GameConfiguration configuration;
  std::vector<Device> devices;
  std::int64_t created = 0;
  std::int64_t last_active = 0;
  std::vector<Action> actions;  // every human move accepted, in order

  GameState game;
  Round round;
  Random random;
  DetectivesPass pass;       // the pass the human detectives are answering
  int turn_start_moves = 0;  // moves made when the fugitive's turn began
  PublicRecord shown;
};

// Nothing, or why a room cannot be made with these devices (French, UTF-8).
std::optional<std::string> check_devices(const GameConfiguration& configuration,
                                         const std::vector<Seats>& devices);

// Deals the game and plays the computer's roles until a person must play.
Room make_room(const BoardGraph& board, const std::string& code, std::uint64_t seed,
               const GameConfiguration& configuration, std::vector<Device> devices, std::int64_t now);

// Why a device's move is refused: one of the engine's reasons, or the seat's.
struct Verdict {
  Refusal refusal = Refusal::accepted;
  bool not_his_seat = false;
  bool accepted() const { return refusal == Refusal::accepted && !not_his_seat; }
};

// Plays one move of a person holding `seats`, then the computer's roles until a person must play. A refused
// move leaves the room as it was.
Verdict play_action(const BoardGraph& board, Room& room, const Seats& seats, const Action& action);

// Whether the fugitive has begun his turn without ending it: a double move announced, or its first leg
// played with the second to come.
bool fugitive_turn_in_progress(const Room& room);

// Every seat: what a replay of stored moves plays with, every one of them having been checked once.
Seats all_seats();

// A game state holding only what the public record shows: the detectives, the rule options, and no
// fugitive's station. What a detectives' device may do is worked out on it.
GameState public_game(const PublicRecord& shown, const GameConfiguration& configuration);

}  // namespace vaurel::server
