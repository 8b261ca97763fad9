#include "ai/detective_ai.h"

#include <algorithm>
#include <numeric>

#include "ai/reach.h"
#include "ai/simulation.h"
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
  // The last level's terms in runs of keys equal in what the target looks at, best first, with their
  // stations: the combinations a branch leads to are then counted without walking them.
  struct Run {
    Key key;
    long terms = 0;
    StationSet stations;
    bool one_each = true;  // no two of the run's terms go to the same station
  };
  std::vector<Run> runs;
  std::array<int, detective_count> path{};  // the stations chosen at the levels above
};

// Whether two keys are equal in what decides if a combination reaches the target: the landed weight
// alone when a certain joint move exists, else all of it.
bool alike(const Search& s, const Key& a, const Key& b) {
  return a.landed == b.landed && (s.landed_only || (a.coverage == b.coverage && a.penalty == b.penalty));
}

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

// How many combinations reach the target through the last level, once the level before it is given the
// term at `station`, the levels above are as in the path, and `lacking` is what they lack.
long combinations_below(const Search& s, std::size_t level, const Key& lacking, int station) {
  const Search::Run* run = nullptr;
  for (const Search::Run& r : s.runs) {
    if (alike(s, r.key, lacking)) {
      run = &r;
      break;
    }
  }
  if (run == nullptr) return 0;
  long n = run->terms;
  const auto taken = [&](int u) {
    if (!run->stations.has(u)) return;
    if (run->one_each) {
      --n;
      return;
    }
    for (const Term& t : s.levels.back()) n -= t.station == u && alike(s, t.key, lacking) ? 1 : 0;
  };
  for (std::size_t k = 0; k < level; ++k) taken(s.path[k]);
  taken(station);
  return n;
}

JointMove joint_move(const CandidateLists& lists, const std::vector<int>& movers,
                     const std::vector<int>& picks) {
  JointMove joint;
  for (std::size_t level = 0; level < movers.size(); ++level) {
    joint[movers[level]] = (*lists[movers[level]])[picks[level]].move;
  }
  return joint;
}

// Walks the combinations in enumeration order, skipping every branch that cannot reach the target, and
// hands each combination that reaches it to the leaf, which returns true to stop the walk. Before a branch
// that ends at the last level, `pass` is given the count of its combinations: when it returns true, the
// walk passes over them.
template <class Leaf, class Pass>
bool walk(Search& s, std::size_t level, const Key& partial, Leaf& leaf, Pass& pass) {
  const std::vector<Term>& terms = s.levels[level];
  const bool last = level + 1 == s.levels.size();
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const Term& t = terms[i];
    if (s.used[t.station]) continue;
    const Key next = partial + t.key;
    s.chosen[level] = static_cast<int>(i);
    if (last) {
      if (alike(s, next, s.best) && leaf()) return true;
      continue;
    }
    if (s.landed_only) {
      if (next.landed + s.most_landed_rest[level + 1] < s.target_landed) continue;
    } else if (better(s.best, next + s.best_rest[level + 1])) {
      continue;
    }
    if (Pass::counts && level + 2 == s.levels.size()) {
      const Key lacking{s.best.landed - next.landed, s.best.coverage - next.coverage,
                        s.best.penalty - next.penalty};
      if (pass(combinations_below(s, level, lacking, t.station))) continue;
    }
    s.path[level] = t.station;
    s.used[t.station] = true;
    const bool stop = walk(s, level + 1, next, leaf, pass);
    s.used[t.station] = false;
    if (stop) return true;
  }
  return false;
}

// Counting a branch's combinations instead of walking them saves time but not room: the page's program,
// which must stay small, walks them all, to the same end.
#ifdef __EMSCRIPTEN__
constexpr bool count_branches = false;
#else
constexpr bool count_branches = true;
#endif

// What a walk does with a branch's count of combinations: walks them all anyway; adds them up; passes over
// every branch that ends before the drawn one.
struct WalkAll {
  static constexpr bool counts = false;
  bool operator()(long /*count*/) const { return false; }
};
struct AddCount {
  static constexpr bool counts = count_branches;
  long& count;
  bool operator()(long n) const {
    count += n;
    return true;
  }
};
struct PassBefore {
  static constexpr bool counts = count_branches;
  long drawn;
  long& seen;
  bool operator()(long n) const {
    if (seen + n > drawn) return false;
    seen += n;
    return true;
  }
};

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
  if (!count_branches) return;
  // The greedy order puts equal keys side by side.
  const std::vector<Term>& last = s.levels.back();
  for (const int i : s.ranked.back()) {
    const Term& t = last[static_cast<std::size_t>(i)];
    if (s.runs.empty() || !alike(s, s.runs.back().key, t.key))
      s.runs.push_back(Search::Run{t.key, 0, {}, true});
    Search::Run& run = s.runs.back();
    if (run.stations.has(t.station)) run.one_each = false;
    run.stations.add(t.station);
    run.terms += 1;
  }
}

}  // namespace

CandidateLists detective_candidates(const BoardGraph& board, const GameState& game,
                                    const DetectiveFlags& which) {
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
  WalkAll walk_all;
  walk(s, 0, Key{}, keep, walk_all);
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
  AddCount add{count};
  walk(s, 0, Key{}, tally, add);
  const long drawn = draw_below(random, static_cast<int>(count));
  long seen = 0;
  const auto until_drawn = [&] { return seen++ == drawn; };
  PassBefore before{drawn, seen};
  walk(s, 0, Key{}, until_drawn, before);
  return joint_move(lists, movers, s.chosen);
}

}  // namespace vaurel
