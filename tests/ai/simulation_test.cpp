// The look-ahead's measures of the map: distances from a set of stations, against the board's own table of
// fewest links between two stations.
#include "ai/simulation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../support/test_seed.h"
#include "ai_fixtures.h"

namespace vaurel {
namespace {

using testing::board;

// The fewest links from any source to `to` by the board's table, capped as the look-ahead caps it.
int slowest_distance(const SearchBoard& sb, const StationSet& sources, int to) {
  int best = max_measured_distance;
  sources.each([&](int s) { best = std::min(best, sb.dist(s, to)); });
  return best;
}

TEST(Simulation, DistancesFromASetAreTheFewestLinksFromItsNearestStation) {
  const SearchBoard sb = make_search_board(board());
  Random random = make_random(testing::test_seed());
  // One station, a few scattered ones, many: the sets the detectives' look-ahead measures from; and no
  // station at all, from which everything counts as far.
  for (const int size : {0, 1, 1, 3, 12, 60, 150}) {
    StationSet sources;
    for (int i = 0; i < size; ++i) sources.add(draw_below(random, station_count));
    StationSet wanted;
    for (int i = 0; i < 40; ++i) wanted.add(draw_below(random, station_count));
    std::array<std::uint8_t, station_count> out{};
    out.fill(200);
    distances_to(sb, sources, wanted, out);
    for (int t = 0; t < station_count; ++t) {
      const int expected = wanted.has(t) ? slowest_distance(sb, sources, t) : 200;
      ASSERT_EQ(out[t], expected) << "station " << t << " from " << size << " sources";
    }
  }
  // Every station alone, to every station.
  for (int s = 0; s < station_count; ++s) {
    StationSet one;
    one.add(s);
    for (int t = 0; t < station_count; ++t)
      ASSERT_EQ(distance_from(sb, one, t), std::min(sb.dist(s, t), max_measured_distance)) << s << " to " << t;
  }
}

}  // namespace
}  // namespace vaurel
