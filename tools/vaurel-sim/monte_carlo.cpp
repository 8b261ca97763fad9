/*
 * Chooses a side's move by trying each candidate in many short random games and keeping the one
 * that wins most often. Both entry points build their candidates from the real rules, turn the
 * game into a small Playout of ticket counts and station bits, and hand best_of a sampling
 * function that finishes one game per call through fugitive_escapes. The Map has to be built once
 * beforehand and is only read here. Nothing is remembered between decisions except the state of
 * the Random passed in, so adding, dropping or reordering a draw changes every later choice for
 * the same seed.
 */
#include "monte_carlo.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <numeric>

namespace vaurel::monte_carlo {

namespace {

// A set of stations, one bit each.
using Set = std::array<std::uint64_t, 4>;

// The station must lie in 0 to 255: the upper bits pick the word and the low six the bit, so
// station 70 is bit 6 of word 1. A station of -1 would become a huge index, which is why callers
// test for it first.
void put(Set& s, int station) {
  s[static_cast<unsigned>(station) >> 6U] |= std::uint64_t{1} << (station & 63);
}
void take(Set& s, int station) {
  s[static_cast<unsigned>(station) >> 6U] &= ~(std::uint64_t{1} << (station & 63));
}
bool in(const Set& s, int station) {
  return ((s[static_cast<unsigned>(station) >> 6U] >> (station & 63)) & 1U) != 0;
}
int size_of(const Set& s) {
  int n = 0;
  for (const std::uint64_t w : s) n += std::popcount(w);
  return n;
}
// The n-th member in increasing order, n below size_of(s).
int nth(const Set& s, int n) {
  // Whole words are skipped by their count before single bits are looked at. With members 0, 2 and
  // 70 and n = 2, the first word holds two, n drops to 0, and the lowest bit of the second word
  // gives 64 + 6 = 70.
  for (std::size_t w = 0; w < s.size(); ++w) {
    std::uint64_t word = s[w];
    const int here = std::popcount(word);
    if (n >= here) {
      n -= here;
      continue;
    }
    // Each pass clears the lowest bit still set, so the wanted member ends up as the lowest one
    // left.
    for (; n > 0; --n) word &= word - 1;
    return static_cast<int>(w * 64) + std::countr_zero(word);
  }
  // Reached only when n is not below the size of the set, an empty set included.
  return -1;
}

// A game as the play-outs need it. The fugitive's station is the true one for the fugitive, a drawn one for
// the detectives; `possible` is where the detectives believe he may be.
struct Playout {
  int fugitive = 0;
  // Indexed by ticket kind, black included; the detectives' arrays below have three entries
  // because they hold no black tickets.
  std::array<int, 4> fugitive_tickets{};
  int double_moves = 0;
  int moves = 0;
  bool limited = true;
  std::array<int, detective_count> detective{};  // -1: not in play
  std::array<std::array<int, 3>, detective_count> detective_tickets{};
  Set possible{};
};

// The caller supplies the station because the two sides differ in what they may assume:
// fugitive_move passes the real one, detectives_move a fresh draw for each sample.
Playout make_playout(const GameState& game, int fugitive_station) {
  Playout p;
  p.fugitive = fugitive_station;
  const FugitiveRecord& f = game.fugitive;
  // The order inside the braces must follow the values of metro, bus, taxi and black_ticket, since
  // the arrays are read by kind. A game without black tickets gets a count of 0, which is enough
  // for fugitive_may to refuse them.
  p.fugitive_tickets = {f.metro_tickets, f.bus_tickets, f.taxi_tickets,
                        game.black_tickets_enabled ? f.black_tickets : 0};
  p.double_moves = f.double_moves;
  p.moves = game.moves_made;
  p.limited = game.limited_tickets;
  for (int d = 0; d < detective_count; ++d) {
    const DetectiveRecord& r = game.detectives[d];
    p.detective[d] = r.kind == absent ? -1 : r.station;
    p.detective_tickets[d] = {r.metro_tickets, r.bus_tickets, r.taxi_tickets};
  }
  for (const Location& l : game.possible_locations) {
    if (l.station >= 0 && l.station < station_count) put(p.possible, l.station);
  }
  return p;
}

// Detectives out of play are stored as -1, so they match no real station.
bool taken_by_detective(const Playout& p, int station) {
  return std::find(p.detective.begin(), p.detective.end(), station) != p.detective.end();
}

// Only metro and bus are looked up; taxi and black tickets count as usable from every station.
bool served(const Map& map, int kind, int station) {
  if (kind == metro) return map.metro_served[station];
  if (kind == bus) return map.bus_served[station];
  return true;
}

// The black count is checked even when tickets are unlimited; the plain counts matter only when
// they are limited.
bool fugitive_may(const Map& map, const Playout& p, int kind, int station) {
  if (kind == black_ticket) return p.fugitive_tickets[black_ticket] > 0;
  if (p.limited && p.fugitive_tickets[kind] <= 0) return false;
  return served(map, kind, station);
}

// The kind must be a plain one: a black ticket would index past the detective's three counts.
bool detective_may(const Map& map, const Playout& p, int d, int kind, int station) {
  if (p.limited && p.detective_tickets[d][kind] <= 0) return false;
  return served(map, kind, station);
}

// Moves him and updates what the detectives can deduce. The caller has already checked the ticket
// and the link. With unlimited tickets a plain count may fall below zero; it then no longer
// forbids anything but still sways fugitive_ticket.
void fugitive_leg(const Map& map, Playout& p, int station, int kind) {
  p.fugitive_tickets[kind] -= 1;
  p.fugitive = station;
  p.moves += 1;
  // The move is counted before this test, so the reveal depends on the number of the move just
  // made. A reveal throws away the whole earlier belief and leaves one station.
  if (is_reveal_turn(p.moves)) {
    p.possible = Set{};
    put(p.possible, station);
    return;
  }
  // Every station he might have been on is spread along the links of the ticket shown. The result
  // goes into a separate set so that stations added in this step are not spread a second time.
  Set next{};
  for (std::size_t w = 0; w < p.possible.size(); ++w) {
    for (std::uint64_t word = p.possible[w]; word != 0; word &= word - 1) {
      const int from = static_cast<int>(w * 64) + std::countr_zero(word);
      for (const int to : map.links[from][kind]) put(next, to);
    }
  }
  // He cannot be where a detective stands, or the game would be over.
  for (const int d : p.detective) {
    if (d >= 0) take(next, d);
  }
  p.possible = next;
}

// A pass uses up a move and can fall on a reveal, but the believed stations stay as they are
// because he has not moved.
void fugitive_pass(Playout& p) {
  p.moves += 1;
  if (is_reveal_turn(p.moves)) {
    p.possible = Set{};
    put(p.possible, p.fugitive);
  }
}

// True when he lands on the fugitive.
bool detective_step(Playout& p, int d, int station, int kind) {
  // The ticket a detective spends goes to the fugitive, so long chases by one kind refill his
  // stock of it.
  p.detective_tickets[d][kind] -= 1;
  p.fugitive_tickets[kind] += 1;
  p.detective[d] = station;
  take(p.possible, station);
  return station == p.fugitive;
}

// The plain ticket he holds most of that links the two stations; a black ticket when none does (-1: none).
int fugitive_ticket(const Map& map, const Playout& p, int from, int to) {
  int best = -1;
  for (int kind = metro; kind <= taxi; ++kind) {
    const std::vector<int>& links = map.links[from][kind];
    if (!fugitive_may(map, p, kind, from) || std::find(links.begin(), links.end(), to) == links.end())
      continue;
    // The strict comparison keeps the kind met first when two counts are equal.
    if (best < 0 || p.fugitive_tickets[kind] > p.fugitive_tickets[best]) best = kind;
  }
  if (best >= 0) return best;
  const std::vector<int>& any = map.links[from][black_ticket];
  if (fugitive_may(map, p, black_ticket, from) && std::find(any.begin(), any.end(), to) != any.end())
    return black_ticket;
  return -1;
}

// Where the detectives could stand after their next move, and where they stand.
Set detectives_reach(const Map& map, const Playout& p) {
  Set reach{};
  for (int d = 0; d < detective_count; ++d) {
    const int at = p.detective[d];
    if (at < 0) continue;
    put(reach, at);
    for (int kind = metro; kind <= taxi; ++kind) {
      if (!detective_may(map, p, d, kind, at)) continue;
      for (const int to : map.links[at][kind]) put(reach, to);
    }
  }
  return reach;
}

// The fugitive's rule in the play-outs: a free station out of the detectives' next reach, drawn evenly; a
// double move when every station is within it; else any free station. False when he ends on a detective.
bool fugitive_turn(const Map& map, Playout& p, Random& random) {
  const int from = p.fugitive;
  Set free_ways{};
  for (int kind = metro; kind <= black_ticket; ++kind) {
    if (!fugitive_may(map, p, kind, from)) continue;
    for (const int to : map.links[from][kind]) {
      if (!taken_by_detective(p, to)) put(free_ways, to);
    }
  }
  bool can_move = false;
  for (int kind = metro; kind <= black_ticket; ++kind)
    can_move = can_move || fugitive_may(map, p, kind, from);
  // Passing is for a fugitive with no usable ticket at all. One who has tickets but finds every
  // destination occupied loses instead, on the next test.
  if (!can_move) {
    fugitive_pass(p);
    return true;
  }
  if (size_of(free_ways) == 0) return false;  // every way leads onto a detective
  const Set reach = detectives_reach(map, p);
  Set safe = free_ways;
  // Clears from the free stations each one a detective stands on or could step to next.
  for (std::size_t w = 0; w < safe.size(); ++w) safe[w] &= ~reach[w];
  if (size_of(safe) > 0) {
    const int to = nth(safe, draw_below(random, size_of(safe)));
    fugitive_leg(map, p, to, fugitive_ticket(map, p, from, to));
    return true;
  }
  // Both legs must fit: moves + 2 may not exceed final_move.
  if (p.double_moves > 0 && p.moves < final_move - 1) {
    // Both legs at once: a second station out of their reach, drawn evenly among all such pairs.
    std::vector<std::pair<int, int>> pairs;
    for (std::size_t w = 0; w < free_ways.size(); ++w) {
      for (std::uint64_t word = free_ways[w]; word != 0; word &= word - 1) {
        const int first = static_cast<int>(w * 64) + std::countr_zero(word);
        // Works on a copy with the first leg's ticket already spent, so that a second leg needing
        // that same last ticket is not offered. The kind is never -1 here, since free_ways holds
        // only stations he has a ticket for.
        Playout after = p;
        const int kind = fugitive_ticket(map, after, from, first);
        after.fugitive_tickets[kind] -= 1;
        Set seconds{};
        for (int k2 = metro; k2 <= black_ticket; ++k2) {
          if (!fugitive_may(map, after, k2, first)) continue;
          for (const int to : map.links[first][k2]) {
            if (!taken_by_detective(p, to) && !in(reach, to)) put(seconds, to);
          }
        }
        for (std::size_t v = 0; v < seconds.size(); ++v) {
          for (std::uint64_t s = seconds[v]; s != 0; s &= s - 1)
            pairs.emplace_back(first, static_cast<int>(v * 64) + std::countr_zero(s));
        }
      }
    }
    if (!pairs.empty()) {
      const auto [first, second] =
          pairs[static_cast<std::size_t>(draw_below(random, static_cast<int>(pairs.size())))];
      // The first leg must be played before the second ticket is picked, because fugitive_ticket
      // reads the counts that leg has just changed.
      fugitive_leg(map, p, first, fugitive_ticket(map, p, from, first));
      p.double_moves -= 1;
      fugitive_leg(map, p, second, fugitive_ticket(map, p, first, second));
      return true;
    }
  }
  // No station is out of reach and no double move helps, so he takes a chance that the detectives
  // will miss him.
  const int to = nth(free_ways, draw_below(random, size_of(free_ways)));
  fugitive_leg(map, p, to, fugitive_ticket(map, p, from, to));
  return true;
}

// One detective's rule in the play-outs: onto a station where the fugitive may be if he can reach one,
// else one step along the shortest way to a station drawn among those. Ties are drawn; the ticket is the
// kind he holds most of. -1 when he cannot move.
Move detective_choice(const Map& map, const Playout& p, int d, Random& random) {
  const int from = p.detective[d];
  int target = -1;
  const int possible = size_of(p.possible);
  int best = 1 << 30;
  int ties = 0;
  Move chosen{-1, metro};
  for (int kind = metro; kind <= taxi; ++kind) {
    if (!detective_may(map, p, d, kind, from)) continue;
    for (const int to : map.links[from][kind]) {
      if (taken_by_detective(p, to)) continue;
      int score = 0;
      if (in(p.possible, to)) {
        // Below any distance, so a station where he may be beats every mere approach.
        score = -1;
      } else if (possible > 0) {
        // Drawn at the first need and then kept, so that all the moves are measured towards the
        // same station. With no possible station left, every score stays 0 and the move is a plain
        // draw.
        if (target < 0) target = nth(p.possible, draw_below(random, possible));
        score = map.dist(to, target);
      }
      if (score < best) {
        best = score;
        ties = 1;
        chosen = Move{to, kind};
      } else if (score == best) {
        // The same station by another ticket is not a new tie; it only switches to the kind he
        // holds more of. A different station replaces the choice with chance 1 in 2 for the second
        // tie, 1 in 3 for the third, and so on.
        if (to == chosen.station) {
          if (p.detective_tickets[d][kind] > p.detective_tickets[d][chosen.ticket]) chosen.ticket = kind;
        } else if (draw_below(random, ++ties) == 0) {
          chosen = Move{to, kind};
        }
      }
    }
  }
  return chosen;
}

// True when a detective found the fugitive.
bool detectives_turn(const Map& map, Playout& p, Random& random) {
  // The detectives move one after another, each seeing the new positions of those before him and a
  // belief already cleared of the stations they searched.
  for (int d = 0; d < detective_count; ++d) {
    if (p.detective[d] < 0) continue;
    const Move m = detective_choice(map, p, d, random);
    if (m.station >= 0 && detective_step(p, d, m.station, m.ticket)) return true;
  }
  return false;
}

// Plays on a copy, so the caller's Playout can serve for many samples. Each turn the fugitive
// survives adds at least one move, which guarantees an end. Reaching final_move is an escape only
// after the detectives have had their reply.
bool fugitive_escapes(const Map& map, Playout p, bool detectives_first, Random& random) {
  if (detectives_first) {
    if (detectives_turn(map, p, random)) return false;
    if (p.moves >= final_move) return true;
  }
  for (;;) {
    if (!fugitive_turn(map, p, random)) return false;
    if (detectives_turn(map, p, random)) return false;
    if (p.moves >= final_move) return true;
  }
}

// Sequential halving: each choice still in gets an equal share of the round's play-outs, the better half
// by wins less the penalty (thousandths of a win per play-out) goes on. Sample(i) returns 1 for a win.
template <class Sample>
std::size_t best_of(const std::vector<std::int64_t>& penalty, int budget, Sample&& sample) {
  // There must be at least one choice, as the last line reads the front of the list; a single one
  // is returned without any sample.
  const std::size_t n = penalty.size();
  std::vector<std::size_t> alive(n);
  std::iota(alive.begin(), alive.end(), std::size_t{0});
  std::vector<std::int64_t> wins(n, 0);
  std::vector<std::int64_t> plays(n, 0);
  int rounds = 0;
  // Counts the halvings ahead, to split the budget evenly between them. Five choices go 5, 3, 2,
  // 1, so three rounds; a budget of 300 then gives 20, 33 and 50 play-outs a choice.
  for (std::size_t k = n; k > 1; k = (k + 1) / 2) ++rounds;
  while (alive.size() > 1) {
    // At least one play-out each, so a very small budget can be overrun.
    const int each = std::max(1, budget / (rounds * static_cast<int>(alive.size())));
    for (const std::size_t a : alive) {
      for (int i = 0; i < each; ++i) wins[a] += sample(a);
      plays[a] += each;
    }
    // Compares two averages by cross-multiplying, which avoids rounding. Over 20 play-outs, 12
    // wins with a penalty of 30 are worth 570 thousandths each and still beat 11 wins without
    // penalty, worth 550.
    const auto worth = [&](std::size_t a, std::size_t b) {
      return (1000 * wins[a] - penalty[a] * plays[a]) * plays[b];
    };
    std::stable_sort(alive.begin(), alive.end(),
                     [&](std::size_t a, std::size_t b) { return worth(a, b) > worth(b, a); });
    alive.resize((alive.size() + 1) / 2);
  }
  return alive.front();
}

// A station drawn by weight among the possible locations; -1 when there are none.
int draw_location(const GameState& game, Random& random) {
  std::uint64_t total = 0;
  for (const Location& l : game.possible_locations)
    total += static_cast<std::uint64_t>(std::max<std::int64_t>(0, l.weight));
  // When no location has a positive weight the first one is taken, and no random number is used.
  if (total == 0) return game.possible_locations.empty() ? -1 : game.possible_locations.front().station;
  // Drawn in its own statement to fix which of the two numbers forms the upper half; within one
  // expression the order of the calls would be left to the compiler.
  const std::uint64_t high = next_u32(random);
  const std::uint64_t r = ((high << 32U) | next_u32(random)) % total;
  std::uint64_t seen = 0;
  for (const Location& l : game.possible_locations) {
    // Weights 2, 0 and 5 give a total of 7: r of 0 or 1 picks the first location, 2 to 6 the
    // third, and the second is never drawn.
    seen += static_cast<std::uint64_t>(std::max<std::int64_t>(0, l.weight));
    if (r < seen) return l.station;
  }
  return game.possible_locations.back().station;
}

// The moves the rules allow from a station, only to free stations if asked.
std::vector<Move> legal_moves(const BoardGraph& board, const GameState& game, Player who, int from,
                              bool only_free) {
  std::vector<Move> out;
  const UsableTickets usable = usable_tickets(board, game, who, from);
  for (int kind = metro; kind <= black_ticket; ++kind) {
    if (!usable.allows(kind)) continue;
    for (const int to : destinations(board, game, from, kind, only_free)) out.push_back(Move{to, kind});
  }
  return out;
}

// Penalties are in thousandths of a win, so a double move must raise the winning rate by more than
// 3 points to be preferred, and each black ticket by 1.5.
constexpr std::int64_t double_move_penalty = 30;
constexpr std::int64_t black_ticket_penalty = 15;
// A cap on the double moves, so that they do not spread the play-outs too thinly over the choices.
constexpr std::size_t doubles_kept = 8;
constexpr int joint_move_tries = 60;

}  // namespace

// Copies the board's links into lists by station and kind, dropping any station outside the valid
// range because the play-outs use the numbers directly as indexes and bits.
Map make_map(const BoardGraph& board) {
  Map map;
  map.links.resize(station_count);
  for (int s = 0; s < station_count; ++s) {
    for (int kind = metro; kind <= black_ticket; ++kind) {
      for (const int t : linked_stations(board, s, kind)) {
        if (t >= 0 && t < station_count) map.links[s][kind].push_back(t);
      }
    }
    map.metro_served[s] = station_served(board, s, metro);
    map.bus_served[s] = station_served(board, s, bus);
  }
  // The board's own distance table is used only if it has an entry for every pair of stations;
  // otherwise the distances are computed here.
  const bool indexed = board.link_distances.size() == static_cast<std::size_t>(station_count) * station_count;
  map.distance = indexed ? board.link_distances : link_distances(board);
  return map;
}

// Returns no leg for a pass, one for a single move and two for a double move; the caller tells
// them apart by the size alone.
std::vector<Move> fugitive_move(const BoardGraph& board, const Map& map, const GameState& game,
                                Random& random, int playouts) {
  const Player who = Player::fugitive();
  const int from = game.fugitive.station;
  const std::vector<Move> singles = legal_moves(board, game, who, from, true);
  if (singles.empty()) {
    // No way that avoids them: onto one of them if he can move at all, else he passes.
    const std::vector<Move> any = legal_moves(board, game, who, from, false);
    if (any.empty()) return {};
    return {any[static_cast<std::size_t>(draw_below(random, static_cast<int>(any.size())))]};
  }
  // The double moves whose second leg ends farthest from the nearest detective, ties drawn.
  std::vector<std::vector<Move>> doubles;
  if (may_begin_double_move(game)) {
    std::vector<std::pair<std::int64_t, std::vector<Move>>> ranked;
    for (const Move& first : singles) {
      for (const DoubleMove& d : double_move_second_legs(board, game, who, first.station, first.ticket)) {
        int nearest = no_link_path;
        for (const DetectiveRecord& r : game.detectives) {
          if (r.kind != absent) nearest = std::min(nearest, map.dist(r.station, d.station2));
        }
        // Distance decides and the draw only separates equals: distance 3 gives at least 3000000,
        // while distance 2 gives at most 2999999.
        const std::int64_t key = static_cast<std::int64_t>(nearest) * 1000000 + draw_below(random, 1000000);
        ranked.push_back({key, {Move{d.station1, d.kind1}, Move{d.station2, d.kind2}}});
      }
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < ranked.size() && i < doubles_kept; ++i) doubles.push_back(ranked[i].second);
  }
  std::vector<std::vector<Move>> choices;
  // If a double move is forced but none was found, the single moves are offered after all, so the
  // list of choices is never empty.
  const bool forced = double_move_forced(game) && !doubles.empty();
  if (!forced) {
    for (const Move& m : singles) choices.push_back({m});
  }
  choices.insert(choices.end(), doubles.begin(), doubles.end());
  if (choices.size() == 1) return choices.front();

  std::vector<std::int64_t> penalty(choices.size(), 0);
  // Each choice is played once on its own Playout, and its samples all start from that position.
  std::vector<Playout> after(choices.size(), make_playout(game, from));
  for (std::size_t i = 0; i < choices.size(); ++i) {
    for (const Move& leg : choices[i]) {
      fugitive_leg(map, after[i], leg.station, leg.ticket);
      if (leg.ticket == black_ticket) penalty[i] += black_ticket_penalty;
    }
    if (choices[i].size() == 2) {
      after[i].double_moves -= 1;
      // When every choice is a double move the penalty would weigh on all alike, so it is left
      // out.
      if (!forced) penalty[i] += double_move_penalty;
    }
  }
  const std::size_t best = best_of(penalty, playouts, [&](std::size_t i) {
    if (after[i].moves >= final_move) {
      // A copy, because detectives_turn changes what it is given and after[i] must serve the next
      // samples too.
      Playout last = after[i];
      return detectives_turn(map, last, random) ? 0 : 1;
    }
    return fugitive_escapes(map, after[i], true, random) ? 1 : 0;
  });
  return choices[best];
}

JointMove detectives_move(const BoardGraph& board, const Map& map, const GameState& game, Random& random,
                          const DetectiveFlags& which, int playouts) {
  // movers, moves and the picks below share one index; movers[i] gives the detective's real
  // number.
  std::vector<int> movers;
  std::vector<std::vector<Move>> moves;
  for (int d = 0; d < detective_count; ++d) {
    if (!which[d] || game.detectives[d].kind == absent) continue;
    std::vector<Move> own =
        legal_moves(board, game, Player::detective_number(d), game.detectives[d].station, true);
    if (own.empty()) continue;
    movers.push_back(d);
    moves.push_back(std::move(own));
  }
  if (movers.empty()) return JointMove{};

  // Candidate joint moves: for a station drawn by weight among where he may be, each detective in turn
  // lands on it or steps the shortest way towards it, ties drawn, on a station no other has taken.
  std::vector<std::vector<int>> candidates;
  for (int attempt = 0; attempt < joint_move_tries; ++attempt) {
    const int target = draw_location(game, random);
    std::vector<int> picks;
    std::vector<int> taken;
    for (std::size_t i = 0; i < movers.size(); ++i) {
      int best = 1 << 30;
      int ties = 0;
      int pick = -1;
      for (std::size_t k = 0; k < moves[i].size(); ++k) {
        const int to = moves[i][k].station;
        if (std::find(taken.begin(), taken.end(), to) != taken.end()) continue;
        const int score = target < 0 ? 0 : map.dist(to, target);
        if (score < best) {
          best = score;
          ties = 1;
          pick = static_cast<int>(k);
        } else if (score == best && draw_below(random, ++ties) == 0) {
          pick = static_cast<int>(k);
        }
      }
      // A pick of -1 means the others have taken every station he could go to; he then stays put
      // and has no entry in the joint move.
      picks.push_back(pick);
      if (pick >= 0) taken.push_back(moves[i][static_cast<std::size_t>(pick)].station);
    }
    // Many draws lead to the same joint move. Keeping it once saves its share of the play-outs for
    // choices that really differ.
    if (std::find(candidates.begin(), candidates.end(), picks) == candidates.end())
      candidates.push_back(picks);
  }
  const auto joint = [&](const std::vector<int>& picks) {
    JointMove out;
    for (std::size_t i = 0; i < movers.size(); ++i) {
      if (picks[i] >= 0) out[movers[i]] = moves[i][static_cast<std::size_t>(picks[i])];
    }
    return out;
  };
  // With nothing to compare, or no believed station to draw for the samples, the first candidate
  // is played as it is.
  if (candidates.size() == 1 || game.possible_locations.empty()) return joint(candidates.front());

  const std::size_t best =
      best_of(std::vector<std::int64_t>(candidates.size(), 0), playouts, [&](std::size_t c) {
        // A new station is drawn for every sample, so a joint move is judged over all the places
        // he may be, in proportion to their weights.
        Playout p = make_playout(game, draw_location(game, random));
        bool found = false;
        for (std::size_t i = 0; i < movers.size(); ++i) {
          const int pick = candidates[c][i];
          if (pick < 0) continue;
          const Move& m = moves[i][static_cast<std::size_t>(pick)];
          found = detective_step(p, movers[i], m.station, m.ticket) || found;
        }
        if (found) return 1;
        if (p.moves >= final_move) return 0;
        // The detectives have just moved, so the fugitive goes first here, and his escape counts
        // as their loss.
        return fugitive_escapes(map, p, false, random) ? 0 : 1;
      });
  return joint(candidates[best]);
}

}  // namespace vaurel::monte_carlo
