#include "ai/detective_ai.h"

#include <algorithm>
#include <numeric>

#include "ai/reach.h"
#include "model/possible_locations.h"

namespace vaurel {

namespace {

// The ranking of a joint move, as a sum of per-detective terms: more landed weight, then more coverage,
// then a smaller penalty. Being additive, the best sum over free choices is the sum of each level's best.
struct Key {
  std::int64_t landed = 0;
  std::int64_t coverage = 0;
  int penalty = 0;
};

Key operator+(const Key& a, const Key& b) {
  return Key{a.landed + b.landed, a.coverage + b.coverage, a.penalty + b.penalty};
}

bool better(const Key& a, const Key& b) {
  if (a.landed != b.landed) return a.landed > b.landed;
  if (a.coverage != b.coverage) return a.coverage > b.coverage;
  return a.penalty < b.penalty;
}

bool same(const Key& a, const Key& b) {
  return a.landed == b.landed && a.coverage == b.coverage && a.penalty == b.penalty;
}

struct Term {
  int station = 0;
  Key key;
};

// The joint moves are the combinations of one term per level (one level per moving detective, in number
// order); a combination is valid when its stations are pairwise different.
struct Search {
  std::vector<std::vector<Term>> levels;
  std::vector<Key> best_rest;                  // best_rest[i]: sum of the best keys of levels i and after
  std::vector<std::int64_t> most_landed_rest;  // the same for the landed weight alone
  std::array<bool, station_count> used{};
  std::vector<int> chosen;

  // Greedy order per level, so that a good combination is met early and bounds the rest.
  std::vector<std::vector<int>> ranked;
  bool found = false;
  Key best;

  std::int64_t target_landed = 0;
  bool landed_only = false;
};

void prepare(Search& s) {
  const std::size_t n = s.levels.size();
  s.best_rest.assign(n + 1, Key{});
  s.most_landed_rest.assign(n + 1, 0);
  s.ranked.resize(n);
  for (std::size_t i = n; i-- > 0;) {
    const std::vector<Term>& level = s.levels[i];
    std::vector<int>& order = s.ranked[i];
    order.resize(level.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return better(level[a].key, level[b].key); });
    std::int64_t most = level.front().key.landed;
    for (const Term& t : level) most = std::max(most, t.key.landed);
    s.best_rest[i] = level[order.front()].key + s.best_rest[i + 1];
    s.most_landed_rest[i] = most + s.most_landed_rest[i + 1];
  }
  s.chosen.assign(n, 0);
}

void find_best(Search& s, std::size_t level, const Key& partial) {
  if (level == s.levels.size()) {
    if (!s.found || better(partial, s.best)) s.best = partial;
    s.found = true;
    return;
  }
  for (const int i : s.ranked[level]) {
    const Term& t = s.levels[level][i];
    const Key bound = partial + t.key + s.best_rest[level + 1];
    // Terms come in falling order, so once one cannot beat the best none after it can.
    if (s.found && !better(bound, s.best)) return;
    if (s.used[t.station]) continue;
    s.used[t.station] = true;
    find_best(s, level + 1, partial + t.key);
    s.used[t.station] = false;
  }
}

bool reaches_target(const Search& s, const Key& sum) {
  return s.landed_only ? sum.landed == s.target_landed : same(sum, s.best);
}

// Walks the combinations in enumeration order, skipping every branch that cannot reach the target, and
// hands each combination that reaches it to the leaf, which returns true to stop the walk.
template <class Leaf>
bool walk(Search& s, std::size_t level, const Key& partial, Leaf& leaf) {
  const std::vector<Term>& terms = s.levels[level];
  const bool last = level + 1 == s.levels.size();
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const Term& t = terms[i];
    if (s.used[t.station]) continue;
    const Key next = partial + t.key;
    s.chosen[level] = static_cast<int>(i);
    if (last) {
      if (reaches_target(s, next) && leaf()) return true;
      continue;
    }
    if (s.landed_only) {
      if (next.landed + s.most_landed_rest[level + 1] < s.target_landed) continue;
    } else if (better(s.best, next + s.best_rest[level + 1])) {
      continue;
    }
    s.used[t.station] = true;
    const bool stop = walk(s, level + 1, next, leaf);
    s.used[t.station] = false;
    if (stop) return true;
  }
  return false;
}

// Fills the search with the candidates' terms and finds the top of the ranking; leaves out the
// highest-numbered movers while no combination is valid. Empty movers: nobody can move.
void search_top(const GameState& game, const CandidateLists& lists, Search& s, std::vector<int>& movers) {
  std::array<std::int64_t, station_count> weight{};
  for (const Location& l : game.possible_locations) {
    if (l.station >= 0 && l.station < station_count) weight[l.station] = weight_of(game, l.station);
  }
  for (int d = 0; d < detective_count; ++d) {
    if (!lists[d]) continue;
    movers.push_back(d);
    std::vector<Term> level;
    for (const DetectiveCandidate& c : *lists[d]) {
      std::int64_t coverage = 0;
      for (const int station : c.next_reach) coverage += weight[station];
      level.push_back(Term{c.move.station, Key{weight[c.move.station], coverage, c.penalty}});
    }
    s.levels.push_back(std::move(level));
  }
  if (movers.empty()) return;
  // Leaving out the last mover only drops the last level: the others' terms stay as they are.
  for (;;) {
    prepare(s);
    s.found = false;
    find_best(s, 0, Key{});
    if (s.found) break;
    s.levels.pop_back();
    movers.pop_back();
  }
  // A certain joint move lands on all the weight; when one exists every certain one is in the pool,
  // whatever its coverage.
  s.target_landed = total_weight(game);
  s.landed_only = s.best.landed == s.target_landed;
}

JointMove joint_move(const CandidateLists& lists, const std::vector<int>& movers,
                     const std::vector<int>& picks) {
  JointMove joint;
  for (std::size_t level = 0; level < movers.size(); ++level) {
    joint[movers[level]] = (*lists[movers[level]])[picks[level]].move;
  }
  return joint;
}

}  // namespace

CandidateLists detective_candidates(const BoardGraph& board, const GameState& game, const DetectiveFlags& which) {
  CandidateLists lists;
  for (int d = 0; d < detective_count; ++d) {
    if (!which[d] || game.detectives[d].kind == absent) continue;
    const std::vector<Move> moves =
        moves_from(board, game, Player::detective_number(d), game.detectives[d].station, true);
    if (moves.empty()) continue;
    std::vector<DetectiveCandidate> list;
    list.reserve(moves.size());
    for (const Move& m : moves) {
      const int penalty = game.limited_tickets ? detective_shortage_penalty(game, d, m.ticket) : 0;
      list.push_back(DetectiveCandidate{m, penalty, detective_next_reach(board, game, d, m)});
    }
    lists[d] = std::move(list);
  }
  return lists;
}

std::vector<JointMove> detective_plan_pool(const BoardGraph& board, const GameState& game,
                                           const DetectiveFlags& which) {
  const CandidateLists lists = detective_candidates(board, game, which);
  Search s;
  std::vector<int> movers;
  search_top(game, lists, s, movers);
  if (movers.empty()) return {JointMove{}};
  std::vector<JointMove> pool;
  const auto keep = [&] {
    pool.push_back(joint_move(lists, movers, s.chosen));
    return false;
  };
  walk(s, 0, Key{}, keep);
  return pool;
}

// The pool can hold hundreds of thousands of certain joint moves: count them, draw, and walk again to the
// drawn one instead of building them all.
JointMove plan_detective_moves(const BoardGraph& board, const GameState& game, Random& random,
                               const DetectiveFlags& which) {
  const CandidateLists lists = detective_candidates(board, game, which);
  Search s;
  std::vector<int> movers;
  search_top(game, lists, s, movers);
  if (movers.empty()) return JointMove{};
  long count = 0;
  const auto tally = [&] {
    ++count;
    return false;
  };
  walk(s, 0, Key{}, tally);
  const long drawn = draw_below(random, static_cast<int>(count));
  long seen = 0;
  const auto until_drawn = [&] { return seen++ == drawn; };
  walk(s, 0, Key{}, until_drawn);
  return joint_move(lists, movers, s.chosen);
}

}  // namespace vaurel
