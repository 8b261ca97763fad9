// The fugitive's half of a round, played by a person at the screen or by the computer.
#pragma once

#include "engine/turns.h"
#include "flow/table.h"

namespace vaurel {

// Hides the screen from human detectives, then lets the fugitive choose a ticket and a destination,
// or a double move; returns when he has moved one or two legs or has passed.
void human_fugitive_turn(Table& table, Round& round);
// Waits for a click, thinks with its prompt on screen, plays the legs and reports them.
void computer_fugitive_turn(Table& table, Round& round);

}  // namespace vaurel
