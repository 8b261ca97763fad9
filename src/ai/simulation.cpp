/*
 * Builds a compact map and a small copy of a game, then plays that copy to its end with cheap
 * rules for both sides. The map holds bit sets of linked stations and, around a station, nested
 * sets of those within a given number of links, so a distance to a whole set takes a few ANDs. A
 * playout alternates a fugitive's turn, chosen by station score, with a detectives' turn, chosen
 * by distance to the believed stations. Both turns go through the same small move functions, which
 * keep tickets, move count and the believed set in step. These functions change the state without
 * checking legality, so callers must ask the may_use tests first.
 */
#include "ai/simulation.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "model/possible_locations.h"

namespace vaurel {

namespace {

using Words = std::array<std::uint64_t, 4>;

// Passing an empty `other` turns this into a plain count of members, which is how count() uses it.
VAUREL_WITH_POPCOUNT int bits_outside(const Words& bits, const Words& other) {
  int n = 0;
  for (std::size_t w = 0; w < bits.size(); ++w) n += std::popcount(bits[w] & ~other[w]);
  return n;
}

// Scarce tickets cost a quick detective more: running out of taxi tickets can leave him stuck for good.
// Steeper than the rules of thumb's plan_scarcity: a quick detective weighs nothing else against it but
// his distance to the fugitive.
int quick_scarcity(int left_after) {
  // The argument is the count after paying: spending the last ticket gives 0, hence a cost of 6.
  // Costs stay below 16, the weight of one link in quick_detectives_turn, so scarcity settles
  // choices between equal distances and never outweighs a nearer station.
  if (left_after <= 0) return 6;
  if (left_after == 1) return 3;
  if (left_after == 2) return 1;
  return 0;
}

// Keeps the candidate with the lowest score, a uniform draw among equal ones.
struct LowestPick {
  // Above any score offered here, so the first candidate wins without a special case.
  int score = 1 << 30;
  int ties = 0;
  // True means the caller must record this candidate as its choice; the struct itself remembers
  // only the score.
  bool offer(int candidate_score, Random& random) {
    if (candidate_score > score) return false;
    if (candidate_score < score) {
      score = candidate_score;
      ties = 1;
      return true;
    }
    ++ties;
    // The n-th equal candidate replaces the kept one with chance 1/n. With three ties the first
    // survives with 1/2 * 2/3 = 1/3, the same as the third. A number is drawn only on a tie, so
    // the order of the offers matters to a replayed seed.
    return draw_below(random, ties) == 0;
  }
};

// The ticket the quick fugitive shows to reach a station: a black ticket right after showing himself
// (every other time), else the plain kind he holds most of; a black ticket when nothing else links.
int quick_ticket(const SearchBoard& sb, const SimState& s, int to, Random& random) {
  const int from = s.fugitive;
  int plain = -1;
  for (int kind = metro; kind <= taxi; ++kind) {
    if (!sb.link_sets[from][kind].has(to) || !fugitive_may_use(sb, s, kind, from)) continue;
    // The strict comparison leaves a tie with the lower-numbered kind.
    if (plain < 0 || s.fugitive_tickets[kind] > s.fugitive_tickets[plain]) plain = kind;
  }
  const bool black = sb.link_sets[from][black_ticket].has(to) && fugitive_may_use(sb, s, black_ticket, from);
  if (plain < 0) return black ? black_ticket : -1;
  const bool shows_next = is_reveal_turn(s.moves_made + 1);
  // On a reveal turn the believed set shrinks to his station whatever ticket he showed, so a black
  // one would hide nothing. The coin is tossed last, only once the other conditions hold.
  if (black && !shows_next && s.possible.count() <= 1 && draw_below(random, 2) == 0) return black_ticket;
  return plain;
}

// How good a station is for the quick fugitive: out of every detective's next reach first, then far from
// the nearest detective, then with many ways on.
int quick_station_score(const SearchBoard& sb, const SimState& s, const StationSet& threatened, int to) {
  int nearest = unreachable;
  for (const int d : s.detective) {
    if (d >= 0) nearest = std::min(nearest, sb.dist(d, to));
  }
  const int ways = sb.link_sets[to][black_ticket].count_outside(threatened);
  // The 1000 outweighs the rest, at most 20 * 5 + 10 = 110, so a score under 1000 means a
  // detective could step there; quick_fugitive_turn relies on that. An unthreatened station 2
  // links from the nearest detective with 4 ways on scores 1000 + 40 + 4 = 1044. One more link,
  // worth 20, beats any number of ways on.
  return (threatened.has(to) ? 0 : 1000) + 20 * std::min(nearest, 5) + std::min(ways, 10);
}

StationSet detective_stations(const SimState& s) {
  StationSet at;
  for (const int d : s.detective) {
    if (d >= 0) at.add(d);
  }
  return at;
}

// Counts the links of the map without looking at the detectives' tickets, so it may include
// stations they cannot pay for.
StationSet threatened_stations(const SearchBoard& sb, const SimState& s) {
  StationSet t;
  for (const int d : s.detective) {
    if (d < 0) continue;
    t.add(d);
    t.unite(sb.detective_link_sets[d]);
  }
  return t;
}

}  // namespace

int StationSet::count() const { return bits_outside(bits, {}); }

int StationSet::count_outside(const StationSet& other) const { return bits_outside(bits, other.bits); }

int StationSet::lowest_bit(std::uint64_t word) { return std::countr_zero(word); }

SearchBoard make_search_board(const BoardGraph& board) {
  SearchBoard sb;
  sb.links.resize(station_count);
  sb.link_sets.resize(station_count);
  sb.detective_links.resize(station_count);
  sb.detective_link_sets.resize(station_count);
  for (int s = 0; s < station_count; ++s) {
    for (int kind = metro; kind <= black_ticket; ++kind) {
      std::vector<int> linked = linked_stations(board, s, kind);
      // A StationSet does no bounds check, so numbers outside the map must go before they reach
      // add().
      linked.erase(
          std::remove_if(linked.begin(), linked.end(), [](int t) { return t < 0 || t >= station_count; }),
          linked.end());
      for (const int t : linked) sb.link_sets[s][kind].add(t);
      sb.links[s][kind] = std::move(linked);
    }
    // Merging the three kinds in a set first lists a station served by both bus and taxi once in
    // detective_links.
    StationSet near;
    for (int kind = metro; kind <= taxi; ++kind) near.unite(sb.link_sets[s][kind]);
    near.each([&](int t) { sb.detective_links[s].push_back(t); });
    sb.detective_link_sets[s] = near;
    sb.metro_served[s] = station_served(board, s, metro);
    sb.bus_served[s] = station_served(board, s, bus);
  }
  // The board's own table is used only when it has an entry for each pair of stations; otherwise
  // the distances are worked out here.
  const bool indexed = board.link_distances.size() == static_cast<std::size_t>(station_count) * station_count;
  sb.distance = indexed ? board.link_distances : link_distances(board);
  // Each station s goes in the ring of t at its distance, and each ring takes in the ones inside it.
  sb.within.resize(station_count);
  for (int s = 0; s < station_count; ++s) {
    for (int t = 0; t < station_count; ++t) {
      const int d = sb.dist(s, t);
      // Stations 8 or more links away enter no ring, and a search that finds no ring reports 8.
      if (d < max_measured_distance) sb.within[t][d].add(s);
    }
  }
  for (auto& rings : sb.within) {
    // Going outwards matters: ring r - 1 already holds all the nearer ones when ring r takes it
    // in.
    for (int r = 1; r < max_measured_distance; ++r) rings[r].unite(rings[r - 1]);
  }
  return sb;
}

// The first ball that meets the set gives its nearest member: sources 3 and 5 links away miss
// balls 0 to 2 and return 3. An empty set returns 8.
int distance_from(const SearchBoard& sb, const StationSet& sources, int to) {
  const std::array<StationSet, max_measured_distance>& balls = sb.within[static_cast<std::size_t>(to)];
  for (int r = 0; r < max_measured_distance; ++r) {
    if (balls[r].meets(sources)) return r;
  }
  return max_measured_distance;
}

namespace {

// The distance from `sources` to `to` when it is at most `cap`, else cap + 1 (never more than
// distance_from's).
int distance_within(const SearchBoard& sb, const StationSet& sources, int to, int cap) {
  const std::array<StationSet, max_measured_distance>& balls = sb.within[static_cast<std::size_t>(to)];
  // Ring 7 is the last there is, so a larger cap still yields at most 8. With cap 2 and no source
  // within 2 links the result is 3.
  const int last = std::min(cap, max_measured_distance - 1);
  for (int r = 0; r <= last; ++r) {
    if (balls[r].meets(sources)) return r;
  }
  return last + 1;
}

}  // namespace

void distances_to(const SearchBoard& sb, const StationSet& sources, const StationSet& wanted,
                  std::array<std::uint8_t, station_count>& out) {
  wanted.each([&](int t) { out[t] = static_cast<std::uint8_t>(distance_from(sb, sources, t)); });
}

SimState make_sim_state(const GameState& game, int fugitive_station) {
  SimState s;
  s.fugitive = fugitive_station;
  const FugitiveRecord& f = game.fugitive;
  // The counts stand in the order of the ticket kinds, which serve as indexes into this array.
  s.fugitive_tickets = {f.metro_tickets, f.bus_tickets, f.taxi_tickets,
                        game.black_tickets_enabled ? f.black_tickets : 0};
  s.double_moves = f.double_moves;
  s.moves_made = game.moves_made;
  for (int d = 0; d < detective_count; ++d) {
    const DetectiveRecord& r = game.detectives[d];
    // The loops over detectives skip negative stations, so an absent one neither blocks nor
    // threatens anything.
    s.detective[d] = r.kind == absent ? -1 : r.station;
    s.detective_tickets[d] = {r.metro_tickets, r.bus_tickets, r.taxi_tickets};
  }
  s.limited = game.limited_tickets;
  for (const Location& l : game.possible_locations) {
    // Only membership is kept; the weights of the locations are dropped.
    if (l.station >= 0 && l.station < station_count) s.possible.add(l.station);
  }
  return s;
}

bool double_move_due(const SimState& s) {
  // The last moment at which the double moves left still fit: 20 + 2 * 2 = 24 and 22 + 2 = 24.
  return (s.double_moves == 2 && s.moves_made == 20) || (s.double_moves == 1 && s.moves_made == 22);
}

// Two legs need two moves left: at 22 made they are the 23rd and 24th, at 23 there is room for
// one.
bool may_double(const SimState& s) { return s.double_moves > 0 && s.moves_made < final_move - 1; }

bool occupied(const SimState& s, int station) {
  for (const int d : s.detective) {
    if (d == station) return true;
  }
  return false;
}

bool fugitive_may_use(const SearchBoard& sb, const SimState& s, int kind, int station) {
  // Black tickets are counted even when the others are unlimited, and they need no métro or bus
  // service at the station.
  if (kind == black_ticket) return s.fugitive_tickets[black_ticket] != 0;
  if (s.limited && s.fugitive_tickets[kind] == 0) return false;
  if (kind == metro) return sb.metro_served[station];
  if (kind == bus) return sb.bus_served[station];
  return true;
}

bool detective_may_use(const SearchBoard& sb, const SimState& s, int detective, int kind, int station) {
  // Must come before the count is read: a detective has only three counts, and this kind would
  // index past them.
  if (kind == black_ticket) return false;
  if (s.limited && s.detective_tickets[detective][kind] == 0) return false;
  if (kind == metro) return sb.metro_served[station];
  if (kind == bus) return sb.bus_served[station];
  return true;
}

StationSet advance_possible(const SearchBoard& sb, const SimState& s, const StationSet& from, int kind) {
  StationSet out;
  from.each([&](int station) { out.unite(sb.link_sets[station][kind]); });
  // Had he stepped onto a detective he would have been found, so those stations drop out.
  for (const int d : s.detective) {
    if (d >= 0) out.remove(d);
  }
  return out;
}

void sim_fugitive_leg(const SearchBoard& sb, SimState& s, int station, int kind) {
  s.fugitive_tickets[kind] -= 1;
  s.fugitive = station;
  s.moves_made += 1;
  // The count goes up first because the reveal depends on the move just made, not on the one
  // before.
  if (is_reveal_turn(s.moves_made)) {
    s.possible = StationSet{};
    s.possible.add(station);
  } else {
    s.possible = advance_possible(sb, s, s.possible, kind);
  }
}

// A pass uses up a move but no ticket. The believed set otherwise stays as it is, since he has not
// moved.
void sim_fugitive_pass(SimState& s) {
  s.moves_made += 1;
  if (is_reveal_turn(s.moves_made)) {
    s.possible = StationSet{};
    s.possible.add(s.fugitive);
  }
}

bool sim_detective_move(SimState& s, int detective, int station, int kind) {
  s.detective_tickets[detective][kind] -= 1;
  // The ticket a detective spends goes to the fugitive.
  if (kind >= 0 && kind <= taxi) s.fugitive_tickets[kind] += 1;
  s.detective[detective] = station;
  // If the fugitive is not found here, he cannot be here.
  s.possible.remove(station);
  return station == s.fugitive;
}

bool quick_detectives_turn(const SearchBoard& sb, SimState& s, Random& random) {
  // Distances from where he may be as the turn begins; each is measured only as far as could still beat
  // the best move so far.
  const StationSet sources = s.possible;
  // Kept up to date as they move, so a later detective may enter a station an earlier one has just
  // left.
  StationSet taken = detective_stations(s);
  for (int d = 0; d < detective_count; ++d) {
    const int from = s.detective[d];
    if (from < 0) continue;
    LowestPick pick;
    int to = -1;
    int kind_used = -1;
    for (int kind = metro; kind <= taxi; ++kind) {
      if (!detective_may_use(sb, s, d, kind, from)) continue;
      const int cost = s.limited ? quick_scarcity(s.detective_tickets[d][kind] - 1) : 0;
      for (const int t : sb.links[from][kind]) {
        if (taken.has(t)) continue;
        const int room = pick.score - cost;
        if (room < 0) continue;
        // Any distance above the cap would lose anyway. With a best score of 22 and a cost of 3,
        // room is 19 and the cap 1; a farther station comes back as 2 and scores 35, which offer()
        // refuses without a draw.
        if (pick.offer(16 * distance_within(sb, sources, t, room / 16) + cost, random)) {
          to = t;
          kind_used = kind;
        }
      }
    }
    // Without a free station to go to he stays, and his station remains taken.
    if (to < 0) continue;
    taken.remove(from);
    taken.add(to);
    if (sim_detective_move(s, d, to, kind_used)) return true;
  }
  return false;
}

bool quick_fugitive_turn(const SearchBoard& sb, SimState& s, Random& random) {
  const int from = s.fugitive;
  bool any = false;
  for (int kind = metro; kind <= black_ticket; ++kind) any = any || fugitive_may_use(sb, s, kind, from);
  if (!any) {
    sim_fugitive_pass(s);
    return true;
  }
  const StationSet threatened = threatened_stations(sb, s);
  const StationSet taken = detective_stations(s);
  // Every station he could reach with some ticket he may use.
  StationSet reach;
  for (int kind = metro; kind <= black_ticket; ++kind) {
    if (fugitive_may_use(sb, s, kind, from)) reach.unite(sb.link_sets[from][kind]);
  }
  LowestPick pick;
  int best = -1;
  int best_score = -1;
  reach.each([&](int t) {
    if (taken.has(t)) return;
    const int score = quick_station_score(sb, s, threatened, t);
    // Negated because the pick keeps the lowest score and the fugitive wants the highest.
    if (pick.offer(-score, random)) {
      best = t;
      best_score = score;
    }
  });
  const bool cornered = best < 0 || best_score < 1000;
  if (may_double(s) && (double_move_due(s) || cornered)) {
    // Both legs at once, judged by where the second one ends.
    LowestPick second_pick;
    int first = -1;
    int first_kind = -1;
    int second = -1;
    reach.each([&](int t) {
      if (taken.has(t)) return;
      // Each first leg is tried on its own copy, so its ticket is paid before the second leg is
      // judged and `s` stays untouched.
      SimState after = s;
      const int kind = quick_ticket(sb, after, t, random);
      if (kind < 0) return;
      after.fugitive_tickets[kind] -= 1;
      after.fugitive = t;
      for (int k2 = metro; k2 <= black_ticket; ++k2) {
        if (!fugitive_may_use(sb, after, k2, t)) continue;
        for (const int u : sb.links[t][k2]) {
          if (taken.has(u)) continue;
          if (second_pick.offer(-quick_station_score(sb, after, threatened, u), random)) {
            first = t;
            first_kind = kind;
            second = u;
          }
        }
      }
    });
    if (second >= 0) {
      sim_fugitive_leg(sb, s, first, first_kind);
      s.double_moves -= 1;
      // Chosen after the first leg is played, since that leg changed his tickets and what the
      // detectives believe.
      const int kind2 = quick_ticket(sb, s, second, random);
      sim_fugitive_leg(sb, s, second, kind2);
      return true;
    }
  }
  if (best < 0) {
    // Every way leads onto a detective.
    for (int kind = metro; kind <= black_ticket && best < 0; ++kind) {
      // All he could reach is taken here, so whichever link is listed first puts him on a
      // detective.
      if (fugitive_may_use(sb, s, kind, from) && !sb.links[from][kind].empty()) {
        sim_fugitive_leg(sb, s, sb.links[from][kind].front(), kind);
        return false;
      }
    }
    // Reached only when none of his usable tickets has a link from this station.
    sim_fugitive_pass(s);
    return true;
  }
  sim_fugitive_leg(sb, s, best, quick_ticket(sb, s, best, random));
  return true;
}

// The state is taken by value, so one starting position can serve many playouts.
bool fugitive_wins_playout(const SearchBoard& sb, SimState s, bool detectives_first, int until,
                           Random& random) {
  const int end = std::min(until, final_move);
  if (detectives_first) {
    if (quick_detectives_turn(sb, s, random)) return false;
    if (s.moves_made >= end) return true;
  }
  for (;;) {
    if (!quick_fugitive_turn(sb, s, random)) return false;
    if (quick_detectives_turn(sb, s, random)) return false;
    // Tested after the detectives' turn, which gives them a last try after his final move. A
    // double move can carry the count past `until`: from 9 with a limit of 10 it ends at 11.
    if (s.moves_made >= end) return true;
  }
}

int draw_possible_station(const GameState& game, Random& random) {
  const std::int64_t total = total_weight(game);
  if (total <= 0) return -1;
  // Drawn in its own statement because C++ does not fix the order in which the operands of | are
  // evaluated, and a swap would change what a seed replays.
  const std::uint64_t high = next_u32(random);
  const std::uint64_t r = ((high << 32U) | next_u32(random)) % static_cast<std::uint64_t>(total);
  std::uint64_t seen = 0;
  for (const Location& l : game.possible_locations) {
    seen += static_cast<std::uint64_t>(l.weight);
    // Running sums: weights 2, 1, 3 give r = 0 or 1 to the first, 2 to the second, 3 to 5 to the
    // third. The strict test means a weight of 0 is never drawn.
    if (r < seen) return l.station;
  }
  return game.possible_locations.back().station;
}

}  // namespace vaurel
