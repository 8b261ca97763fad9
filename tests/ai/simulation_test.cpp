// The look-ahead's measures: distances from a set of stations, against a search over the map; joint moves
// valued one mover at a time, against their whole valuation.
#include "ai/simulation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../support/test_seed.h"
#include "ai/rules_of_thumb.h"
#include "ai_fixtures.h"

namespace vaurel {
namespace {

using testing::board;

// The fewest métro, bus or taxi links from any source to `to`, by a search over the board's link lists,
// capped as the look-ahead caps it.
int searched_distance(const StationSet& sources, int to) {
  std::vector<int> level(station_count, -1);
  std::vector<int> frontier;
  sources.each([&](int s) {
    level[s] = 0;
    frontier.push_back(s);
  });
  for (int d = 0; !frontier.empty() && level[to] < 0; ++d) {
    std::vector<int> next;
    for (const int s : frontier) {
      for (int kind = metro; kind <= taxi; ++kind) {
        for (const int t : linked_stations(board(), s, kind)) {
          if (level[t] < 0) {
            level[t] = d + 1;
            next.push_back(t);
          }
        }
      }
    }
    frontier = std::move(next);
  }
  return level[to] >= 0 ? std::min(level[to], max_measured_distance) : max_measured_distance;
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
      const int expected = wanted.has(t) ? searched_distance(sources, t) : 200;
      ASSERT_EQ(out[t], expected) << "station " << t << " from " << size << " sources";
    }
  }
  // Every station alone, to every station; the board's own table agrees.
  for (int s = 0; s < station_count; ++s) {
    StationSet one;
    one.add(s);
    for (int t = 0; t < station_count; ++t) {
      const int searched = searched_distance(one, t);
      ASSERT_EQ(distance_from(sb, one, t), searched) << s << " to " << t;
      ASSERT_EQ(std::min(sb.dist(s, t), max_measured_distance), searched) << s << " to " << t;
    }
  }
}

// Detectives on well-connected stations, some of them left out of the plan (they stay, and still threaten),
// and many possible stations of unequal weight.
TEST(Simulation, AJointMoveValuedOneMoverAtATimeIsValuedAsAWhole) {
  const SearchBoard sb = make_search_board(board());
  Random random = make_random(testing::test_seed());
  const DetectiveFlags asked[] = {
      {true, true, true, true, true}, {true, false, true, false, true}, {false, false, false, true, false}};
  for (const DetectiveFlags& which : asked) {
    GameState g = testing::position(100, {{0, 14}, {1, 40}, {2, 75}, {3, 159}, {4, 131}}, 6);
    g.possible_locations.clear();
    for (int st = 1; st < station_count; st += 3) {
      if (station_free(g, st)) g.possible_locations.push_back(Location{st, 1 + st % 7});
    }
    g.detectives[2].bus_tickets = 1;  // a scarce ticket costs
    const DetectivePlanner p = make_detective_planner(board(), sb, with_likely_locations(sb, g), which);
    ASSERT_FALSE(p.movers.empty());
    for (int trial = 0; trial < 200; ++trial) {
      std::vector<int> picks;
      PartialPlan plan = partial_plan(p);
      std::int64_t stepwise = 0;
      for (std::size_t i = 0; i < p.movers.size(); ++i) {
        // Now and then a mover stays where he is.
        picks.push_back(draw_below(random, static_cast<int>(p.moves[i].size()) + 1) - 1);
        if (i + 1 < p.movers.size())
          add_pick(p, plan, i, picks.back());
        else
          stepwise = value_with_last(p, plan, i, picks.back());
      }
      ASSERT_EQ(stepwise, plan_value(p, picks)) << "trial " << trial;
    }
  }
}

}  // namespace
}  // namespace vaurel
