// The fugitive's half of a round, played by a person at the screen or by the computer.
#pragma once

#include <string>

#include "engine/turns.h"
#include "flow/table.h"

namespace vaurel {

// Hides the screen from human detectives, then lets the fugitive choose a ticket and a destination,
// or a double move; returns when he has moved one or two legs or has passed.
void human_fugitive_turn(Table& table, Round& round);
// Waits for a click, thinks with its prompt on screen, plays the legs and reports them.
void computer_fugitive_turn(Table& table, Round& round);

// The fugitive's prompts, shared with the game played across devices (Latin-1).
enum class FugitiveTicketStep { single, first_of_double, second_of_double };
std::string fugitive_ticket_prompt(FugitiveTicketStep step);
std::string fugitive_destination_prompt(int kind);

}  // namespace vaurel
