// A new game from the main menu: the configuration screen, then the deal.
#pragma once

#include "engine/deal.h"
#include "flow/table.h"

namespace vaurel {

// The configuration screen with the starting choice, then the deal. False when the players left
// the screen with Escape: the game in memory is then untouched and can still be resumed.
bool new_game(Table& table);

}  // namespace vaurel
