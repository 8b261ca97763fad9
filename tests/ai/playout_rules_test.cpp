// The play-outs keep the rules of the game on a small copy of it, for speed: over random positions they
// must agree with the model's rules on the usable tickets, the destinations, the double moves and what
// each move changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/test_seed.h"
#include "ai/simulation.h"
#include "ai_fixtures.h"
#include "model/possible_locations.h"
#include "model/rules.h"

namespace vaurel {
namespace {

using testing::board;

const SearchBoard& search_board() {
  static const SearchBoard sb = make_search_board(board());
  return sb;
}

// Counts from 0 to 3, below 0 too where they never restrict (unlimited play lets them go negative).
int draw_count(Random& random, bool limited) {
  return draw_below(random, limited ? 4 : 7) - (limited ? 0 : 3);
}

// Any position the rules allow and some they must still answer for: a fugitive anywhere, detectives in
// play on distinct stations (absent ones anywhere, the fugitive's station included), any counts, either
// option, any count of moves, possible stations anywhere but under a detective.
GameState random_position(Random& random) {
  GameState g;
  g.limited_tickets = draw_below(random, 3) != 0;
  g.black_tickets_enabled = draw_below(random, 3) != 0;
  g.fugitive = FugitiveRecord{draw_below(random, station_count),
                              draw_count(random, g.limited_tickets),
                              draw_count(random, g.limited_tickets),
                              draw_count(random, g.limited_tickets),
                              draw_below(random, 3),
                              draw_below(random, 3)};
  std::vector<int> taken;
  for (int d = 0; d < detective_count; ++d) {
    DetectiveRecord& r = g.detectives[d];
    r.kind = draw_below(random, 3);
    do {
      r.station = draw_below(random, station_count);
    } while (r.kind != absent && std::find(taken.begin(), taken.end(), r.station) != taken.end());
    if (r.kind != absent) taken.push_back(r.station);
    r.metro_tickets = draw_count(random, g.limited_tickets);
    r.bus_tickets = draw_count(random, g.limited_tickets);
    r.taxi_tickets = draw_count(random, g.limited_tickets);
  }
  const int possible = 1 + draw_below(random, 12);
  for (int i = 0; i < possible; ++i) {
    const int s = draw_below(random, station_count);
    if (station_free(g, s) && weight_of(g, s) == 0)
      g.possible_locations.push_back(Location{s, 1 + draw_below(random, 5)});
  }
  if (station_free(g, g.fugitive.station) && weight_of(g, g.fugitive.station) == 0)
    g.possible_locations.push_back(Location{g.fugitive.station, 1});
  g.moves_made = draw_below(random, final_move);
  return g;
}

std::vector<int> stations_of(const StationSet& set) {
  std::vector<int> out;
  set.each([&](int s) { out.push_back(s); });
  return out;
}

std::vector<int> stations_of(const std::vector<Location>& locations) {
  std::vector<int> out;
  for (const Location& l : locations) out.push_back(l.station);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<int> sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// Where the copy and the model's game differ after the same move, or empty.
std::string difference(const SimState& sim, const GameState& game) {
  const SimState model = make_sim_state(game, game.fugitive.station);
  if (sim.fugitive != model.fugitive) return "the fugitive's station";
  if (sim.fugitive_tickets != model.fugitive_tickets) return "the fugitive's tickets";
  if (sim.double_moves != model.double_moves) return "the double moves";
  if (sim.moves_made != model.moves_made) return "the count of moves";
  if (sim.detective != model.detective) return "the detectives' stations";
  if (sim.detective_tickets != model.detective_tickets) return "the detectives' tickets";
  if (stations_of(sim.possible) != stations_of(model.possible)) return "the possible stations";
  return {};
}

TEST(PlayoutRules, AgreeWithTheModelsRulesOverRandomPositions) {
  const std::uint64_t seed = testing::test_seed();
  Random random = make_random(seed);
  const SearchBoard& sb = search_board();
  for (int p = 0; p < 3000; ++p) {
    const GameState g = random_position(random);
    const SimState s = make_sim_state(g, g.fugitive.station);
    SCOPED_TRACE("position " + std::to_string(p) + " of seed " + std::to_string(seed));

    ASSERT_EQ(may_double(s), may_begin_double_move(g));
    ASSERT_EQ(double_move_due(s), double_move_forced(g));
    // Usable tickets, from every station (the fugitive's second leg starts elsewhere).
    const int at = draw_below(random, station_count);
    for (const int from : {g.fugitive.station, at}) {
      const UsableTickets fugitive = usable_tickets(board(), g, Player::fugitive(), from);
      for (int kind = metro; kind <= black_ticket; ++kind) {
        ASSERT_EQ(fugitive_may_use(sb, s, kind, from), fugitive.allows(kind)) << "fugitive, kind " << kind;
      }
      for (int d = 0; d < detective_count; ++d) {
        if (g.detectives[d].kind == absent) continue;
        const UsableTickets detective = usable_tickets(board(), g, Player::detective_number(d), from);
        for (int kind = metro; kind <= black_ticket; ++kind) {
          ASSERT_EQ(detective_may_use(sb, s, d, kind, from), detective.allows(kind))
              << "detective " << d << ", kind " << kind;
        }
      }
    }
    // Destinations: the copy's links, free or not, and its detectives' links of every kind but black.
    for (int kind = metro; kind <= black_ticket; ++kind) {
      const std::vector<int> linked = sorted(destinations(board(), g, at, kind, false));
      ASSERT_EQ(sorted(sb.links[at][kind]), linked) << "kind " << kind;
      ASSERT_EQ(stations_of(sb.link_sets[at][kind]), linked) << "kind " << kind;
      std::vector<int> free;
      for (const int t : sb.links[at][kind]) {
        if (!occupied(s, t)) free.push_back(t);
      }
      ASSERT_EQ(sorted(free), sorted(destinations(board(), g, at, kind, true))) << "kind " << kind;
      for (const int t : linked) ASSERT_EQ(occupied(s, t), !station_free(g, t)) << "station " << t;
    }
    std::vector<int> near;
    for (int kind = metro; kind <= taxi; ++kind) {
      for (const int t : destinations(board(), g, at, kind, false)) near.push_back(t);
    }
    ASSERT_EQ(stations_of(sb.detective_link_sets[at]), sorted(near));

    // One move of each kind the rules allow, on the model and on the copy.
    for (int kind = metro; kind <= black_ticket; ++kind) {
      GameState model = g;
      advance_possible_locations(board(), model, kind);
      ASSERT_EQ(stations_of(advance_possible(sb, s, s.possible, kind)),
                stations_of(model.possible_locations));
      const std::vector<int> to = destinations(board(), g, g.fugitive.station, kind, false);
      if (!fugitive_may_use(sb, s, kind, g.fugitive.station) || to.empty()) continue;
      const int station = to[static_cast<std::size_t>(draw_below(random, static_cast<int>(to.size())))];
      model = g;
      apply_fugitive_leg(board(), model, station, kind);
      SimState sim = s;
      sim_fugitive_leg(sb, sim, station, kind);
      ASSERT_EQ(difference(sim, model), "") << "after a leg by kind " << kind;
    }
    GameState passed = g;
    fugitive_pass(passed);
    SimState sim_passed = s;
    sim_fugitive_pass(sim_passed);
    ASSERT_EQ(difference(sim_passed, passed), "") << "after a pass";
    for (int d = 0; d < detective_count; ++d) {
      if (g.detectives[d].kind == absent) continue;
      for (int kind = metro; kind <= taxi; ++kind) {
        const std::vector<int> to = destinations(board(), g, g.detectives[d].station, kind, true);
        if (!detective_may_use(sb, s, d, kind, g.detectives[d].station) || to.empty()) continue;
        const int station = to[static_cast<std::size_t>(draw_below(random, static_cast<int>(to.size())))];
        GameState model = g;
        const bool found = apply_detective_move(model, d, station, kind);
        SimState sim = s;
        ASSERT_EQ(sim_detective_move(sim, d, station, kind), found);
        ASSERT_EQ(difference(sim, model), "") << "after detective " << d << " by kind " << kind;
      }
    }
  }
}

}  // namespace
}  // namespace vaurel
