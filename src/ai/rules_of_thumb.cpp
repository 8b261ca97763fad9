#include "ai/rules_of_thumb.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "ai/reach.h"
#include "model/possible_locations.h"

namespace vaurel {

namespace {

int integer_sqrt(int n) {
  int r = 0;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// The more stations the detectives must consider, the safer, with less and less gain.
int blur_value(int count) { return 25 * integer_sqrt(4 * count); }

// How many detectives could stand on each station after their next move, with the tickets they hold.
std::array<int, station_count> threat_counts(const SearchBoard& sb, const SimState& s) {
  std::array<int, station_count> threat{};
  for (int d = 0; d < detective_count; ++d) {
    const int at = s.detective[d];
    if (at < 0) continue;
    StationSet reach;
    for (int kind = metro; kind <= taxi; ++kind) {
      if (detective_may_use(sb, s, d, kind, at)) reach.unite(sb.link_sets[at][kind]);
    }
    reach.each([&](int t) { threat[t] += 1; });
  }
  return threat;
}

// The chance, in thousandths, that detectives who can reach his station land on it: they pick among the
// possible stations within their reach, the heavier first.
int capture_risk(const BoardGraph& board, const GameState& game, const std::array<int, station_count>& threat,
                 const std::vector<Move>& legs, int detectives) {
  GameState after = game;
  for (const Move& leg : legs) apply_fugitive_leg(board, after, leg.station, leg.ticket);
  std::int64_t his = 0;
  std::int64_t reachable = 0;
  for (const Location& l : after.possible_locations) {
    if (l.station < 0 || l.station >= station_count || threat[l.station] == 0) continue;
    reachable += l.weight;
    if (l.station == after.fugitive.station) his = l.weight;
  }
  if (reachable == 0) return 0;
  return static_cast<int>(std::min<std::int64_t>(1000, 1000 * his * detectives / reachable));
}

// Where the detectives could stand after two moves, tickets left aside after the first.
StationSet two_move_reach(const SearchBoard& sb, const SimState& s,
                          const std::array<int, station_count>& threat) {
  StationSet out;
  for (int t = 0; t < station_count; ++t) {
    if (threat[t] > 0) {
      out.add(t);
      out.unite(sb.detective_link_sets[t]);
    }
  }
  for (const int d : s.detective) {
    if (d >= 0) out.add(d);
  }
  return out;
}

int score_option(const BoardGraph& board, const GameState& game, const SearchBoard& sb, const SimState& base,
                 const std::array<int, station_count>& threat, const StationSet& two_moves,
                 const std::vector<Move>& legs, bool double_due) {
  SimState s = base;
  int cost = 0;
  for (const Move& leg : legs) {
    sim_fugitive_leg(sb, s, leg.station, leg.ticket);
    if (leg.ticket == black_ticket) cost += is_reveal_turn(s.moves_made) ? 100 : 40;
    if (s.limited && leg.ticket != black_ticket && s.fugitive_tickets[leg.ticket] == 0) cost += 15;
  }
  if (legs.size() == 2 && !double_due) cost += 250;
  const int at = s.fugitive;
  const int count = std::max(1, s.possible.count());
  int nearest = unreachable;
  int detectives = 0;
  for (const int d : s.detective) {
    if (d < 0) continue;
    nearest = std::min(nearest, sb.dist(d, at));
    ++detectives;
  }
  // Safe ways on with the tickets he will hold: a station he cannot leave, or only onto a detective, traps
  // him.
  StationSet onward;
  bool can_move = false;
  for (int kind = metro; kind <= black_ticket; ++kind) {
    if (!fugitive_may_use(sb, s, kind, at)) continue;
    can_move = true;
    onward.unite(sb.link_sets[at][kind]);
  }
  int exits = 0;
  int free_exits = 0;
  int far_exits = 0;
  onward.each([&](int n) {
    if (occupied(s, n)) return;
    ++free_exits;
    if (threat[n] == 0) ++exits;
    if (!two_moves.has(n)) ++far_exits;
  });
  int trap = 0;
  if (!can_move)
    trap = 300;
  else if (free_exits == 0)
    trap = 3000;
  else if (exits == 0)
    trap = 400;
  int risk = 0;
  if (threat[at] > 0) {
    risk = count == 1 ? 10000 : 6 * capture_risk(board, game, threat, legs, detectives);
  }
  // Ways on that no detective can reach in two moves: where every way on is within their reach, their next
  // move can close them all.
  if (can_move && free_exits > 0 && far_exits == 0) trap += 400;
  return blur_value(count) + 25 * std::min(nearest, 4) + 6 * std::min(exits, 8) +
         20 * std::min(far_exits, 4) - risk - cost - trap;
}

// Higher value of the plan, by the weight the detectives land on and the distance to where he may go.
constexpr std::int64_t landing_factor = 8;
constexpr std::array<std::int64_t, 8> distance_cost = {0, 1, 4, 6, 8, 9, 10, 11};
// Each detective also heads for where the fugitive may be, even where another stands nearer: without it
// the one farthest away has no reason to move up.
constexpr std::int64_t approach_factor = 2;
constexpr std::int64_t full_weight = 1 << 16;
constexpr int ticket_cost_unit = 8000;
// A fugitive caught between the detectives is as good as found: every possible station is worth, by its
// weight, what is left of his safe ways on after the joint move (no safe way first; landing on him is
// worth twice that).
constexpr std::int64_t corner_factor = 4;
constexpr std::array<std::int64_t, 6> corner_value = {16, 8, 4, 2, 1, 0};
constexpr std::int64_t landed_corner_value = 2 * corner_value[0];
// The weight of a possible station where a detective could land next is divided by 2^10, and by 2 for
// each detective (up to two) who could land there in two moves.
constexpr int likely_scale = 6;
constexpr int likely_shift_one = 10;
constexpr int likely_shift_two_max = 2;

StationSet detective_reach(const SearchBoard& sb, const SimState& s, int d, int at) {
  StationSet reach;
  for (int kind = metro; kind <= taxi; ++kind) {
    if (detective_may_use(sb, s, d, kind, at)) reach.unite(sb.link_sets[at][kind]);
  }
  return reach;
}

// What spending a ticket costs a planned move, by the tickets of that kind left after it (in units of
// ticket_cost_unit); gentler than the quick detectives' quick_scarcity, as a plan weighs other terms too.
int plan_scarcity(int left_after) {
  if (left_after <= 0) return 3;
  if (left_after == 1) return 2;
  if (left_after == 2) return 1;
  return 0;
}

}  // namespace

std::vector<FugitiveChoice> scored_fugitive_choices(const BoardGraph& board, const SearchBoard& sb,
                                                    const GameState& game) {
  const int from = game.fugitive.station;
  const Player who = Player::fugitive();
  const std::vector<Move> singles = moves_from(board, game, who, from, true);
  if (singles.empty()) return {};
  const SimState base = make_sim_state(game, from);
  const std::array<int, station_count> threat = threat_counts(sb, base);
  const bool due = double_move_forced(game);

  std::vector<FugitiveChoice> doubles;
  if (may_begin_double_move(game)) {
    GameState copy = game;
    for (const Move& first : singles) {
      for (const DoubleMove& d : double_move_second_legs(board, copy, who, first.station, first.ticket)) {
        doubles.push_back(FugitiveChoice{{Move{d.station1, d.kind1}, Move{d.station2, d.kind2}}, 0});
      }
    }
  }
  std::vector<FugitiveChoice> out;
  if (!due || doubles.empty()) {
    for (const Move& m : singles) out.push_back(FugitiveChoice{{m}, 0});
  }
  out.insert(out.end(), doubles.begin(), doubles.end());
  const StationSet two_moves = two_move_reach(sb, base, threat);
  for (FugitiveChoice& o : out) o.score = score_option(board, game, sb, base, threat, two_moves, o.legs, due);
  return out;
}

std::vector<Move> fugitive_without_choices(const BoardGraph& board, const GameState& game, Random& random) {
  const std::vector<Move> all = moves_from(board, game, Player::fugitive(), game.fugitive.station, false);
  if (all.empty()) return {};
  return {all[static_cast<std::size_t>(draw_below(random, static_cast<int>(all.size())))]};
}

GameState with_likely_locations(const SearchBoard& sb, const GameState& game) {
  GameState out = game;
  if (game.possible_locations.size() < 2) return out;
  const SimState s = make_sim_state(game, 0);
  std::array<int, station_count> one{};
  std::array<int, station_count> two{};
  for (int d = 0; d < detective_count; ++d) {
    const int at = s.detective[d];
    if (at < 0) continue;
    const StationSet first = detective_reach(sb, s, d, at);
    StationSet second = first;
    first.each([&](int t) { second.unite(sb.detective_link_sets[t]); });
    first.each([&](int t) { one[t] += 1; });
    second.each([&](int t) { two[t] += 1; });
  }
  for (Location& l : out.possible_locations) {
    if (l.station < 0 || l.station >= station_count) continue;
    const int shift = one[l.station] > 0 ? likely_shift_one : std::min(two[l.station], likely_shift_two_max);
    l.weight = (l.weight << likely_scale) >> shift;
    l.weight = std::max<std::int64_t>(l.weight, 1);
  }
  return out;
}

DetectivePlanner make_detective_planner(const BoardGraph& board, const SearchBoard& sb, const GameState& game,
                                        const DetectiveFlags& which) {
  DetectivePlanner p;
  p.sb = &sb;
  for (int d = 0; d < detective_count; ++d) {
    const DetectiveRecord& r = game.detectives[d];
    p.station[d] = r.kind == absent ? -1 : r.station;
    if (!which[d] || r.kind == absent) continue;
    std::vector<Move> moves = moves_from(board, game, Player::detective_number(d), r.station, true);
    if (moves.empty()) continue;
    std::vector<int> costs;
    for (const Move& m : moves) {
      const int held = m.ticket == metro ? r.metro_tickets : m.ticket == bus ? r.bus_tickets : r.taxi_tickets;
      costs.push_back(game.limited_tickets ? ticket_cost_unit * plan_scarcity(held - 1) : 0);
    }
    p.movers.push_back(d);
    p.moves.push_back(std::move(moves));
    p.ticket_cost.push_back(std::move(costs));
  }
  const SimState s = make_sim_state(game, 0);
  for (int d = 0; d < detective_count; ++d) {
    if (p.station[d] >= 0) p.reach_staying[d] = detective_reach(sb, s, d, p.station[d]);
  }
  for (std::size_t i = 0; i < p.movers.size(); ++i) {
    std::vector<StationSet> after;
    for (const Move& m : p.moves[i]) {
      SimState moved = s;
      moved.detective_tickets[p.movers[i]][m.ticket] -= 1;
      after.push_back(detective_reach(sb, moved, p.movers[i], m.station));
    }
    p.reach_after.push_back(std::move(after));
  }

  const std::int64_t total = total_weight(game);
  if (total <= 0) return p;
  for (const Location& l : game.possible_locations) {
    if (l.station >= 0 && l.station < station_count) p.now[l.station] += l.weight * full_weight / total;
  }
  // Where he may be after his next move, each possible station sharing its weight among the stations
  // his tickets lead to; the detectives know which tickets he holds.
  for (int st = 0; st < station_count; ++st) {
    if (p.now[st] == 0) continue;
    StationSet reach;
    for (int kind = metro; kind <= black_ticket; ++kind) {
      if (fugitive_may_use(sb, s, kind, st)) reach.unite(sb.link_sets[st][kind]);
    }
    p.possible.push_back(st);
    p.exits.push_back(reach);
    const int n = reach.count();
    if (n == 0) {
      p.next[st] += p.now[st];
      continue;
    }
    const std::int64_t share = p.now[st] / n;
    reach.each([&](int t) { p.next[t] += share; });
  }
  StationSet ahead;
  StationSet wanted;
  for (int st = 0; st < station_count; ++st) {
    if (p.next[st] > 0) {
      p.next_stations.push_back(st);
      ahead.add(st);
    }
  }
  for (const std::vector<Move>& moves : p.moves) {
    for (const Move& m : moves) wanted.add(m.station);
  }
  distances_to(sb, ahead, wanted, p.approach);
  return p;
}

PartialPlan partial_plan(const DetectivePlanner& p) {
  PartialPlan plan;
  plan.at = p.station;
  plan.nearest.fill(static_cast<std::uint8_t>(distance_cost.size() - 1));
  // The detectives who do not plan stay where they are.
  for (int d = 0; d < detective_count; ++d) {
    if (p.station[d] < 0 || std::find(p.movers.begin(), p.movers.end(), d) != p.movers.end()) continue;
    plan.threat.unite(p.reach_staying[d]);
    plan.threat.add(p.station[d]);
    for (std::size_t k = 0; k < p.next_stations.size(); ++k) {
      const int dist = p.sb->dist(p.station[d], p.next_stations[k]);
      plan.nearest[k] = static_cast<std::uint8_t>(std::min<int>(plan.nearest[k], dist));
    }
  }
  return plan;
}

void add_pick(const DetectivePlanner& p, PartialPlan& plan, std::size_t mover, int pick) {
  if (pick < 0) {
    // He stays: he could land next where he could from where he stands.
    const int d = p.movers[mover];
    plan.threat.unite(p.reach_staying[d]);
    plan.threat.add(p.station[d]);
    for (std::size_t k = 0; k < p.next_stations.size(); ++k) {
      const int dist = p.sb->dist(p.station[d], p.next_stations[k]);
      plan.nearest[k] = static_cast<std::uint8_t>(std::min<int>(plan.nearest[k], dist));
    }
    return;
  }
  const Move& m = p.moves[mover][static_cast<std::size_t>(pick)];
  plan.at[p.movers[mover]] = m.station;
  plan.value += landing_factor * p.now[m.station] - p.ticket_cost[mover][static_cast<std::size_t>(pick)];
  plan.value -= approach_factor * full_weight * p.approach[m.station];
  plan.threat.unite(p.reach_after[mover][static_cast<std::size_t>(pick)]);
  plan.threat.add(m.station);
  for (std::size_t k = 0; k < p.next_stations.size(); ++k) {
    const int dist = p.sb->dist(m.station, p.next_stations[k]);
    plan.nearest[k] = static_cast<std::uint8_t>(std::min<int>(plan.nearest[k], dist));
  }
}

namespace {

// The terms that need every detective's station: how cornered he is wherever he may be, and how far
// they stand from where he may go next. The plan's nearest distances leave out the detective who ends at
// `last` (-1: none), whose own are taken from the board as they are needed.
VAUREL_WITH_POPCOUNT std::int64_t value_when_placed(const DetectivePlanner& p, std::int64_t value,
                                                    const std::array<int, detective_count>& at,
                                                    const StationSet& threat,
                                                    const std::array<std::uint8_t, station_count>& nearest,
                                                    int last) {
  StationSet landed;
  for (const int a : at) {
    if (a >= 0) landed.add(a);
  }
  std::int64_t cornered = 0;
  for (std::size_t k = 0; k < p.possible.size(); ++k) {
    const int st = p.possible[k];
    if (landed.has(st)) {
      cornered += p.now[st] * landed_corner_value;
      continue;
    }
    int safe = 0;
    for (std::size_t w = 0; w < threat.bits.size(); ++w) {
      safe += std::popcount(p.exits[k].bits[w] & ~threat.bits[w]);
    }
    cornered += p.now[st] * corner_value[static_cast<std::size_t>(std::min(safe, 5))];
  }
  value += corner_factor * cornered;
  for (std::size_t k = 0; k < p.next_stations.size(); ++k) {
    const int d = last < 0 ? nearest[k] : std::min<int>(nearest[k], p.sb->dist(last, p.next_stations[k]));
    value -= p.next[p.next_stations[k]] * distance_cost[static_cast<std::size_t>(d)];
  }
  return value;
}

}  // namespace

std::int64_t plan_value(const DetectivePlanner& p, const std::vector<int>& picks) {
  PartialPlan plan = partial_plan(p);
  for (std::size_t i = 0; i < p.movers.size(); ++i) add_pick(p, plan, i, picks[i]);
  return value_when_placed(p, plan.value, plan.at, plan.threat, plan.nearest, -1);
}

std::int64_t value_with_last(const DetectivePlanner& p, const PartialPlan& plan, std::size_t mover,
                             int pick) {
  // As add_pick would place him, without copying the plan's distances.
  const int d = p.movers[mover];
  std::array<int, detective_count> at = plan.at;
  std::int64_t value = plan.value;
  StationSet threat = plan.threat;
  int station = p.station[d];
  if (pick < 0) {
    threat.unite(p.reach_staying[d]);
  } else {
    const Move& m = p.moves[mover][static_cast<std::size_t>(pick)];
    station = m.station;
    at[d] = station;
    value += landing_factor * p.now[station] - p.ticket_cost[mover][static_cast<std::size_t>(pick)];
    value -= approach_factor * full_weight * p.approach[station];
    threat.unite(p.reach_after[mover][static_cast<std::size_t>(pick)]);
  }
  threat.add(station);
  return value_when_placed(p, value, at, threat, plan.nearest, station);
}

std::vector<int> improve_plan(const DetectivePlanner& p, Random& random) {
  const std::size_t n = p.movers.size();
  std::vector<int> picks(n, -1);
  const auto taken = [&](std::size_t self, int station) {
    for (std::size_t j = 0; j < n; ++j) {
      if (j != self && picks[j] >= 0 && p.moves[j][static_cast<std::size_t>(picks[j])].station == station) {
        return true;
      }
    }
    return false;
  };
  // One mover's best move with the others as they are; on the first round, ties drawn at random.
  const auto best_for = [&](std::size_t i, bool first_round) {
    const int current = picks[i];
    std::int64_t best_value = 0;
    int best = -1;
    int ties = 0;
    if (!first_round && current >= 0) {
      best_value = plan_value(p, picks);
      best = current;
    }
    for (std::size_t k = 0; k < p.moves[i].size(); ++k) {
      if (static_cast<int>(k) == current || taken(i, p.moves[i][k].station)) continue;
      picks[i] = static_cast<int>(k);
      const std::int64_t v = plan_value(p, picks);
      if (best < 0 || v > best_value) {
        best_value = v;
        best = static_cast<int>(k);
        ties = 1;
      } else if (first_round && v == best_value && draw_below(random, ++ties) == 0) {
        best = static_cast<int>(k);
      }
    }
    picks[i] = best;
    return best != current;
  };
  for (std::size_t i = 0; i < n; ++i) best_for(i, true);
  for (int round = 0; round < 4; ++round) {
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i) changed = best_for(i, false) || changed;
    if (!changed) break;
  }
  return picks;
}

JointMove as_joint_move(const DetectivePlanner& p, const std::vector<int>& picks) {
  JointMove joint;
  for (std::size_t i = 0; i < p.movers.size(); ++i) {
    if (picks[i] >= 0) joint[p.movers[i]] = p.moves[i][static_cast<std::size_t>(picks[i])];
  }
  return joint;
}

}  // namespace vaurel
