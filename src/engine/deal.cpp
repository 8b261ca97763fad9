#include "engine/deal.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "model/lists.h"
#include "model/possible_locations.h"

namespace vaurel {

void deal_new_game(const BoardGraph& board, GameState& game, const GameConfiguration& configuration,
                   Random& random) {
  // A coin toss at every comparison of the one merge sort: its fixed comparison order makes a
  // seed replay the same deal.
  const std::vector<int> s =
      merge_sort(board.start_stations, [&random](int, int) { return draw_below(random, 2) == 0; });

  int in_play = 0;
  for (int kind : configuration.detective_kinds) {
    if (kind != absent) ++in_play;
  }

  game.fugitive = FugitiveRecord{s[5], 3, 3, 4, in_play, 2};
  for (std::size_t i = 0; i < game.detectives.size(); ++i) {
    DetectiveRecord& d = game.detectives[i];
    d.station = s[i];
    d.metro_tickets = 4;
    d.bus_tickets = 8;
    d.taxi_tickets = 10;
    d.kind = configuration.detective_kinds[i];
  }
  game.black_tickets_enabled = configuration.black_tickets_enabled;
  game.limited_tickets = configuration.limited_tickets;

  // Every start station not dealt to a detective, absent ones included, in the map's order,
  // not the shuffle's: the shuffle puts the fugitive's station first.
  std::vector<Location> locations;
  for (int station : board.start_stations) {
    if (std::find(s.begin(), s.begin() + detective_count, station) == s.begin() + detective_count) {
      locations.push_back(Location{station, 1});
    }
  }
  game.possible_locations = std::move(locations);
  refresh_location_classes(game);

  game.moves_made = 0;
  game.fugitive_is_human = configuration.fugitive_is_human;
  game.computer_level = configuration.computer_level;
  game.route = {};
}

}  // namespace vaurel
