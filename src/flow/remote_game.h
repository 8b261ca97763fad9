// A game played across devices: the game server plays the game; this device draws the game screen
// from the view the server made for it and plays its own seats' turns with the game's choosers.
//
// The page hands each server message over in a compact form (web/page.js makes it from the JSON),
// lines of a keyword and whole numbers, so that the game needs no JSON reader:
//
//   vue                        first line of a view
//   sieges V D0 D1 D2 D3 D4    the seats of this device (1 held, 0 not)
//   options B L H              black tickets, limited tickets, the fugitive played by a person
//   tour T                     0 the fugitive's turn, 1 the detectives', 2 the game is over
//   coups N                    the fugitive's moves made
//   vaurel M B T K D [S]       his tickets (métro, bus, taxi, black), double moves, and his station
//                              for his own device only
//   detective N J [S M B T]    detective N: J 0 absent, 1 a person, 2 the computer; his station and
//                              tickets when present
//   lieux S C S C ...          the possible locations of the fugitive and their classes
//   tickets K ...              one line per turn of the fugitive: the tickets he used (none: a pass)
//   a_jouer N ...              the human detectives who may move now, whichever device holds them
//   marque N S                 a computer detective's planned destination
//   fin E D S                  the end: E 0 a detective found him, 1 he walked onto detective D,
//                              2 he won; S his station
//   trajet F S D0 D1 D2 D3 D4  once the game is over, the fugitive's route: begun after his move F (0 for a
//                              dealt game) on station S, the detectives then on D0 to D4
//   etape M S K L D0 ... D4    one step of it: his move M to station S by ticket K (-1 a pass), L 0 a
//                              single move, 1 or 2 a leg of a double move; the detectives then
//   joue_vaurel F P DP DO DC E his turn on his device: from F, must pass, double move possible,
//                              forced, in progress, legs played
//   dest_vaurel K S ...        his destinations by ticket K
//   joue_detective N           detective N of this device may move
//   dest_detective N K S ...   his destinations by ticket K
//   attente                    invited devices have not all come yet: the game has not begun, and
//                              this device plays none of its turns meanwhile
//   calcul S                   the computer is thinking; the server expects it to take about S seconds
//   refus                      the server refused this device's last move (the page says why)
//
// Tickets are numbered as the game numbers them: 0 métro, 1 bus, 2 taxi, 3 black.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flow/table.h"
#include "model/game_state.h"
#include "ui/board_view.h"

namespace vaurel {

using DestinationsByTicket = std::array<std::vector<int>, 4>;

struct RemoteFugitiveTurn {
  int from = 0;
  bool must_pass = false;
  bool double_possible = false;
  bool double_forced = false;
  bool double_in_progress = false;
  int legs_played = 0;
  DestinationsByTicket destinations;
};

struct RemoteDetectiveTurn {
  int detective = 0;
  DestinationsByTicket destinations;
};

struct RemoteEnd {
  int outcome = 0;  // 0 found, 1 walked onto a detective, 2 the fugitive won
  int detective = 0;
  int fugitive_station = 0;
};

enum class RemoteTurn { fugitive = 0, detectives = 1, over = 2 };

struct RemoteView {
  bool holds_fugitive = false;
  std::array<bool, detective_count> holds_detectives{};
  RemoteTurn turn = RemoteTurn::fugitive;
  GameState game;  // the fugitive's station only when this device holds him
  std::vector<std::vector<int>> tickets_used;
  std::vector<int> detectives_to_play;
  DestinationMarks marks{};
  std::optional<RemoteEnd> end;
  std::optional<FugitiveRoute> route;  // once the game is over
  std::optional<RemoteFugitiveTurn> fugitive_turn;
  std::vector<RemoteDetectiveTurn> detective_turns;
  bool awaiting_devices = false;
  bool computer_thinking = false;
};

// A server message in its compact form: a view, or a refusal (nothing). Throws std::invalid_argument
// on a text that is not one.
std::optional<RemoteView> read_remote_view(std::string_view compact);

// What the prompt area says while others play (Latin-1).
std::string remote_waiting_text(const RemoteView& view);

// Draws every view the server sends and plays this device's turns; returns never (the page ends it
// by leaving).
void play_remote_game(Table& table);
// The program's entry for it: the game's window, then play_remote_game.
int start_remote_game(Surface& surface, const BoardGraph& board, GameState& game, SaveSlots& save_slots,
                      Random& random);

}  // namespace vaurel
