// One human detective's move: his ticket, his destination, or Escape to choose again.
#pragma once

#include "engine/turns.h"
#include "flow/table.h"
#include "ui/board_view.h"

namespace vaurel {

enum class DetectiveMoveOutcome { cancelled, moved, found };

// marks: the computer detectives' planned destinations, kept on the board throughout.
DetectiveMoveOutcome human_detective_move(Table& table, Round& round, int detective,
                                          const DestinationMarks& marks);

}  // namespace vaurel
