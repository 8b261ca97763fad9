#include "engine/memory.h"

#include <stdexcept>

namespace vaurel {

void remember(const BoardGraph& board, ComputerMemory& memory, const GameState& game, const Round& round) {
  using Turn = ComputerMemory::Turn;
  if (round.stage == Stage::fugitive) {
    // Before his first leg or his pass (a double move announced changes nothing yet).
    if (round.legs.empty()) {
      memory.turn = Turn::fugitive;
      memory.fugitive_at_start = game.fugitive;
      memory.possible_at_start = game.possible_locations;
      memory.moves_at_start = game.moves_made;
    }
    return;
  }
  if (memory.turn == Turn::fugitive) {
    // His turn is over: the detectives read it, unless he walked onto one of them.
    memory.turn = Turn::detectives;
    memory.counted = DetectiveFlags{};
    memory.forecast = DetectivesForecast{};
    if (round.end == GameEnd::fugitive_on_detective) return;
    if (!reads_fugitive_play(game) && !reads_detectives_play(game)) return;
    memory.due = true;
    if (!memory.put_off) settle_memory(board, memory, game, round);
  }
  if (memory.turn != Turn::detectives) return;
  for (int d = 0; d < detective_count; ++d) {
    if (round.moved[d] && memory.due)
      throw std::logic_error("the readings were put off past a detective's move");
  }
  if (!reads_detectives_play(game)) return;
  for (int d = 0; d < detective_count; ++d) {
    if (!round.moved[d] || memory.counted[d]) continue;
    read_detective_move(memory.detectives_reading, memory.forecast, d, *round.moved[d]);
    memory.counted[d] = true;
  }
}

void settle_memory(const BoardGraph& board, ComputerMemory& memory, const GameState& game,
                   const Round& round) {
  if (!memory.due) return;
  memory.due = false;
  // The detectives' reading of his turn, then the expert fugitive's forecast of theirs.
  if (reads_fugitive_play(game)) {
    GameState at_start = game;
    at_start.fugitive = memory.fugitive_at_start;
    at_start.possible_locations = memory.possible_at_start;
    at_start.moves_made = memory.moves_at_start;
    read_fugitive_turn(board, memory, game, at_start, round.legs);
  }
  if (reads_detectives_play(game)) memory.forecast = forecast_detectives(board, game);
}

}  // namespace vaurel
