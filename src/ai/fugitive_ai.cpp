/*
 * Narrows the fugitive's moves step by step to a pool of equally good choices, then draws one.
 * fugitive_move_pool drops occupied stations and dead ends, counts one-move threats and settles
 * between a single and a double move. The two pool functions keep the lowest sum of two-move
 * threat and ticket penalty, split the rest into plain and black, and let the black-ticket rule
 * choose a side by the possible stations each would leave. Nothing is random until a chooser draws
 * from the finished pool.
 */
#include "ai/fugitive_ai.h"

#include <algorithm>
#include <array>
#include <optional>

#include "ai/reach.h"
#include "model/possible_locations.h"

namespace vaurel {

namespace {

// The pool must hold at least one item, so each chooser returns a pass before it gets here.
template <class T>
const T& pick(const std::vector<T>& pool, Random& random) {
  return pool[draw_below(random, static_cast<int>(pool.size()))];
}

// Keeps the ties for the top value in their old order: 4, 7, 7 keeps the last two and sets largest
// to 7. The search starts from 0, so values must not be negative, and an empty list reports 0,
// which the black-ticket rule relies on.
template <class T, class Value>
std::vector<T> keep_largest(const std::vector<T>& list, Value value, int& largest) {
  largest = 0;
  std::vector<int> values;
  values.reserve(list.size());
  for (const T& item : list) {
    values.push_back(value(item));
    largest = std::max(largest, values.back());
  }
  std::vector<T> kept;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (values[i] == largest) kept.push_back(list[i]);
  }
  return kept;
}

template <class T>
std::vector<T> by_black_ticket_rule(const GameState& game, const std::vector<T>& plain, int plain_value,
                                    const std::vector<T>& black, int black_value) {
  const bool take_black = black_ticket_rule(plain_value, black_value, reveal_soon(game));
  const std::vector<T>& chosen = take_black ? black : plain;
  return chosen.empty() ? (take_black ? plain : black) : chosen;
}

template <class T, class Score>
std::vector<T> keep_lowest(const std::vector<T>& list, Score score) {
  std::vector<int> scores;
  scores.reserve(list.size());
  for (const T& item : list) scores.push_back(score(item));
  std::vector<T> kept;
  // min_element on an empty list would return end, which must not be dereferenced.
  if (list.empty()) return kept;
  const int lowest = *std::min_element(scores.begin(), scores.end());
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (scores[i] == lowest) kept.push_back(list[i]);
  }
  return kept;
}

FugitivePool as_singles(const std::vector<Move>& moves) {
  FugitivePool pool;
  for (const Move& m : moves) pool.push_back({m});
  return pool;
}

}  // namespace

bool reveal_soon(const GameState& game) { return next_reveal_turn(game.moves_made) - game.moves_made < 3; }

// The test for a black value of 0 comes first because an empty pool counts 0: 0 against 0 would
// otherwise pass the next one. Against a plain value of 5, black is taken at any time from 15,
// from 10 to 14 only with a reveal soon, and at 9 not at all.
bool black_ticket_rule(int plain_value, int black_value, bool soon) {
  if (black_value == 0) return false;
  if (plain_value == 0) return true;
  if (3 * plain_value <= black_value) return true;
  return 2 * plain_value <= black_value && soon;
}

std::vector<Move> single_move_pool(const BoardGraph& board, const GameState& game,
                                   const std::vector<Move>& candidates) {
  const ReachTable two = reach_table_two(board, game);
  const std::vector<Move> best = keep_lowest(candidates, [&](const Move& m) {
    // A ticket kind falling from 2 to 1 weighs as much as one more detective within reach.
    const int penalty = game.limited_tickets ? fugitive_shortage_penalty(game, {m.ticket}) : 0;
    return threat_count(m.station, two) + penalty;
  });

  std::vector<Move> plain;
  std::vector<Move> black;
  for (const Move& m : best) (m.ticket == black_ticket ? black : plain).push_back(m);

  // Sized for the three plain kinds: black moves were split off above and never index it. Each
  // kind is counted once, when first met.
  std::array<std::optional<int>, 3> confusion;
  int plain_value = 0;
  plain = keep_largest(
      plain,
      [&](const Move& m) {
        if (!confusion[m.ticket]) confusion[m.ticket] = count_after_ticket(board, game, m.ticket);
        return *confusion[m.ticket];
      },
      plain_value);
  // Black moves all spend the same ticket, so one count serves them all and there is nothing to
  // narrow.
  const int black_value = black.empty() ? 0 : count_after_ticket(board, game, black_ticket);
  return by_black_ticket_rule(game, plain, plain_value, black, black_value);
}

std::vector<DoubleMove> double_move_pool(const BoardGraph& board, const GameState& game,
                                         const std::vector<DoubleMove>& candidates) {
  const ReachTable two = reach_table_two(board, game);
  const std::vector<DoubleMove> best = keep_lowest(candidates, [&](const DoubleMove& d) {
    const int penalty = game.limited_tickets ? fugitive_shortage_penalty(game, {d.kind1, d.kind2}) : 0;
    return threat_count(d.station1, two) + penalty;
  });

  std::vector<DoubleMove> plain;
  std::vector<DoubleMove> black;
  for (const DoubleMove& d : best) {
    (d.kind1 == black_ticket || d.kind2 == black_ticket ? black : plain).push_back(d);
  }
  // The count depends only on the two kinds: work it out once per pair.
  std::array<std::array<std::optional<int>, 4>, 4> confusion;
  const auto value = [&](const DoubleMove& d) {
    std::optional<int>& v = confusion[d.kind1][d.kind2];
    if (!v) v = count_after_tickets(board, game, d.kind1, d.kind2);
    return *v;
  };
  int plain_value = 0;
  int black_value = 0;
  plain = keep_largest(plain, value, plain_value);
  // Unlike single moves, the black side can mix ticket pairs, such as black then taxi or black
  // twice, so it is narrowed by its own count too.
  black = keep_largest(black, value, black_value);
  return by_black_ticket_rule(game, plain, plain_value, black, black_value);
}

FugitivePool fugitive_move_pool(const BoardGraph& board, const GameState& game) {
  const Player who = Player::fugitive();
  const std::vector<Move> all = moves_from(board, game, who, game.fugitive.station, false);
  const int m = game.moves_made;
  const int d = game.fugitive.double_moves;
  // On the last move (or the last but one with the last double move to play) moving on no longer matters,
  // but stepping onto a detective still loses: only free stations are candidates.
  const bool last_move = m == 23 || (m == 22 && d == 1);

  std::vector<Move> free_moves;
  std::vector<Move> candidates;
  for (const Move& move : all) {
    if (!station_free(game, move.station)) continue;
    free_moves.push_back(move);
    if (last_move || fugitive_can_move_on(board, game, move)) candidates.push_back(move);
  }
  // Dead ends are preferred to occupied stations, and occupied stations to a pass: the pool is
  // empty only when there is no move at all.
  if (candidates.empty()) return as_singles(free_moves.empty() ? all : free_moves);

  const ReachTable one = reach_table_one(board, game);
  std::vector<int> threats;
  for (const Move& move : candidates) threats.push_back(threat_count(move.station, one));
  const int t = *std::min_element(threats.begin(), threats.end());

  // With an unthreatened station at hand the double move is saved unless forced; if even the best
  // station is threatened, having one left is reason enough.
  const bool double_move = t == 0 ? double_move_forced(game) : d >= 1;
  if (double_move && may_begin_double_move(game)) {
    std::vector<DoubleMove> doubles;
    // First legs come from all candidates, not just the least threatened. If none has a second
    // leg, the turn falls back to a single move.
    for (const Move& first : candidates) {
      const std::vector<DoubleMove> legs =
          double_move_second_legs(board, game, who, first.station, first.ticket);
      doubles.insert(doubles.end(), legs.begin(), legs.end());
    }
    if (!doubles.empty()) {
      FugitivePool pool;
      for (const DoubleMove& dm : double_move_pool(board, game, doubles)) {
        pool.push_back({Move{dm.station1, dm.kind1}, Move{dm.station2, dm.kind2}});
      }
      return pool;
    }
  }
  // Threats of 2, 0, 1, 0 leave the second and fourth candidates. Filtering before the pool is
  // scored makes the next reach outrank any gain in the two-move score.
  std::vector<Move> least_threatened;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (threats[i] == t) least_threatened.push_back(candidates[i]);
  }
  return as_singles(single_move_pool(board, game, least_threatened));
}

std::vector<Move> choose_single_move(const BoardGraph& board, const GameState& game, Random& random,
                                     const std::vector<Move>& candidates) {
  const std::vector<Move> pool = single_move_pool(board, game, candidates);
  if (pool.empty()) return {};
  return {pick(pool, random)};
}

std::vector<Move> choose_double_move(const BoardGraph& board, const GameState& game, Random& random,
                                     const std::vector<DoubleMove>& candidates) {
  const std::vector<DoubleMove> pool = double_move_pool(board, game, candidates);
  if (pool.empty()) return {};
  const DoubleMove& d = pick(pool, random);
  return {Move{d.station1, d.kind1}, Move{d.station2, d.kind2}};
}

std::vector<Move> choose_fugitive_move(const BoardGraph& board, const GameState& game, Random& random) {
  const FugitivePool pool = fugitive_move_pool(board, game);
  if (pool.empty()) return {};
  return pick(pool, random);
}

}  // namespace vaurel
