// The position on which the detectives' plan weighs the most joint moves, shared by the benchmark
// and the plan timed in a browser page.
#pragma once

#include "model/game_state.h"
#include "model/rules.h"

namespace vaurel {

// Five computer detectives on the best-connected stations (about 230 000 combinations of their moves),
// full tickets, and every other free station possible, weights 1 to 5.
inline GameState worst_plan_position() {
  GameState g;
  const int stations[] = {14, 40, 75, 159, 131};
  for (int d = 0; d < detective_count; ++d)
    g.detectives[d] = DetectiveRecord{0, stations[d], 4, 8, 10, computer};
  g.fugitive = FugitiveRecord{100, 3, 3, 4, 5, 2};
  for (int s = 0; s < station_count; s += 2) {
    if (station_free(g, s)) g.possible_locations.push_back(Location{s, 1 + s % 5});
  }
  g.moves_made = 6;
  return g;
}

}  // namespace vaurel
