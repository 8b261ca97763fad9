// What playing a game needs, made once by the program's entry (or a tool) and passed down by reference.
#pragma once

#include <functional>
#include <optional>

#include "model/board.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/rules.h"
#include "saves/save_slots.h"
#include "ui/board_view.h"
#include "ui/pictures.h"
#include "ui/surface.h"

namespace vaurel {

// What a tool may learn of a game while it is played: the simulator checks its invariants after every
// move, times the computer players' decisions and signs the games with these. Empty in the game.
struct RoundWatch {
  std::function<void(const GameState&)> decision_started;
  std::function<void(const GameState&)> decision_done;
  // After every leg or pass of the fugitive (a pass has no move) and every detective's move.
  std::function<void(const GameState&, Player, std::optional<Move>)> moved;
};

// Everything lives as long as the program (or the tool's game); the table only refers to it.
struct Table {
  Surface& surface;
  const BoardGraph& board;
  GameState& game;
  Random& random;
  const Pictures& pictures;
  SaveSlots& save_slots;
  RoundWatch watch = {};
};

// The game screen's areas draw from the same references.
inline GameScreen game_screen(Table& table) {
  return GameScreen{table.surface, table.board, table.pictures, table.game};
}

inline void watch_decision(const Table& table, bool done) {
  const auto& hook = done ? table.watch.decision_done : table.watch.decision_started;
  if (hook) hook(table.game);
}

inline void watch_move(const Table& table, Player who, std::optional<Move> move) {
  if (table.watch.moved) table.watch.moved(table.game, who, move);
}

}  // namespace vaurel
