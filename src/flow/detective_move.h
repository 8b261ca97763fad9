// One human detective's move: his ticket, his destination, or Escape to choose again.
#pragma once

#include <string>
#include <string_view>

#include "engine/turns.h"
#include "flow/table.h"
#include "ui/board_view.h"

namespace vaurel {

enum class DetectiveMoveOutcome { cancelled, moved, found };

// marks: the computer detectives' planned destinations, kept on the board throughout.
DetectiveMoveOutcome human_detective_move(Table& table, Round& round, int detective,
                                          const DestinationMarks& marks);

// A human detective's prompts, shared with the game played across devices (Latin-1).
std::string detective_ticket_prompt(std::string_view name);
std::string detective_destination_prompt(std::string_view name, int kind);

}  // namespace vaurel
