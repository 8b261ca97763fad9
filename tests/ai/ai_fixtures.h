// Small positions for the computer players' tests: a fugitive, computer detectives where asked, the others
// absent on stations nobody uses.
#pragma once

#include <initializer_list>
#include <utility>

#include "model/board.h"
#include "model/game_state.h"

namespace vaurel::testing {

inline const BoardGraph& board() {
  static const BoardGraph b = make_board();
  return b;
}

// Detectives listed as (number, station) play for the computer with full tickets; the fugitive holds
// 3 métro, 3 bus, 4 taxi, 5 black tickets and 2 double moves, and is known to be on his station.
inline GameState position(int fugitive_station, std::initializer_list<std::pair<int, int>> detectives,
                          int moves_made = 5) {
  GameState g;
  g.fugitive = FugitiveRecord{fugitive_station, 3, 3, 4, 5, 2};
  for (int d = 0; d < detective_count; ++d) {
    g.detectives[d].station = 190 + d;
    g.detectives[d].metro_tickets = 4;
    g.detectives[d].bus_tickets = 8;
    g.detectives[d].taxi_tickets = 10;
    g.detectives[d].kind = absent;
  }
  for (const auto& [d, station] : detectives) {
    g.detectives[d].station = station;
    g.detectives[d].kind = computer;
  }
  g.possible_locations = {Location{fugitive_station, 1}};
  g.moves_made = moves_made;
  g.fugitive_is_human = false;
  return g;
}

}  // namespace vaurel::testing
