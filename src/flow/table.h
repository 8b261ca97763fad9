// What playing a game needs, made once by the program's entry (or a tool) and passed down by reference.
#pragma once

#include <functional>

#include "model/board.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/rules.h"
#include "ui/board_view.h"
#include "ui/pictures.h"
#include "ui/surface.h"

namespace vaurel {

// What a tool may learn of a game while it is played: the simulator checks its invariants after
// every move, times the computer players' decisions and signs the games with these.
struct FlowEvent {
  enum Kind { decision_begins, decision_ends, fugitive_leg, fugitive_pass, detective_move };
  Kind kind = decision_begins;
  int detective = -1;  // the detective of a detective_move
  Move move{};         // the station and ticket of a leg or a detective's move
};
using FlowWatch = std::function<void(const FlowEvent&)>;

// Everything lives as long as the program (or the tool's game); the table only refers to it.
struct Table {
  Surface& surface;
  const BoardGraph& board;
  GameState& game;
  Random& random;
  const Pictures& pictures;
  SaveSlots& save_slots;
  FlowWatch watch = {};  // empty in the game
};

// The game screen's areas draw from the same references.
inline GameScreen game_screen(Table& table) {
  return GameScreen{table.surface, table.board, table.pictures, table.game};
}

inline void tell(const Table& table, const FlowEvent& event) {
  if (table.watch) table.watch(event);
}

}  // namespace vaurel
