// What playing a game needs, made once by the program's entry (or a tool) and passed down by reference.
#pragma once

#include "ai/reading.h"
#include "model/board.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/rules.h"
#include "saves/save_slots.h"
#include "ui/board_view.h"
#include "ui/pictures.h"
#include "ui/surface.h"

namespace vaurel {

// Everything lives as long as the program (or the tool's game); the table refers to it and keeps the
// screen's display switches and the computer players' memory of the game in progress.
struct Table {
  Surface& surface;
  const BoardGraph& board;
  GameState& game;
  Random& random;
  const Pictures& pictures;
  SaveSlots& save_slots;
  DisplaySwitches display = fresh_display;
  ComputerMemory memory{};
};

// The game screen's areas draw from the same references.
inline GameScreen game_screen(Table& table) {
  return GameScreen{table.surface, table.board, table.pictures, table.game, table.display};
}

}  // namespace vaurel
