// The "expert" players: the few choices the rules of thumb like best, each played out to the end of the
// game many times; the choice that wins most often is played.
// The detectives judge thousands of joint moves by the rules of thumb (how they close his ways out), then
// play out the best few from stations drawn among the fugitive's likely locations by weight. The
// fugitive plays out each of his choices against the detectives' likely replies.
// What decides a play-out most is the opponent's very next move, so it is the move a real opponent would
// make: the fugitive's answer as the rules of thumb and as the game's first fugitive would give it, the
// detectives' reply as their rules of thumb and as the game's first detectives would plan it. Quick
// players play on from there, and some play-outs use them from the start. The number of play-outs is
// fixed, never the time, so a seed replays a game on every machine.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>

#include "ai/fugitive_ai.h"
#include "ai/levels.h"
#include "ai/reading.h"
#include "ai/rules_of_thumb.h"
#include "ai/simulation.h"

namespace vaurel {

namespace {

constexpr int fugitive_playouts = 4000;
constexpr int detective_playouts = 3000;
constexpr std::size_t fugitive_singles_kept = 10;
constexpr std::size_t fugitive_doubles_kept = 6;
// The detectives' joint moves judged by the rules of thumb, at most this many, and the best few played out.
constexpr std::size_t combination_budget = 20000;
constexpr std::size_t plans_played_out = 8;
// The detectives' replies the fugitive plays out against: draws of the rules of thumb's plan (ties are
// drawn), then draws of the first players' plan; one play-out in reply_models + 1 answers with the quick
// detectives instead. Against the rules of thumb alone he would not see the first players' traps.
constexpr std::size_t reply_models = 8;
constexpr std::size_t thumb_reply_models = 5;
// Against detectives who have played like the first ones, their plan is drawn more often.
constexpr std::size_t thumb_reply_models_against_first_players = 1;
// The fugitive's answers the detectives play out against, in turn: the rules of thumb's, the first
// fugitive's, then the quick fugitive's.
constexpr int answer_models = 3;
// What spending a double move or a black ticket costs, in thousandths of a win.
constexpr std::int64_t double_move_handicap = 30;
constexpr std::int64_t black_ticket_handicap = 10;
// How many fugitive moves ahead the play-outs look: to the end of the game.
constexpr int horizon = final_move;

// A value and what it is the value of, ranked highest first (one sort for every ranking here keeps the
// page's program small).
using Ranked = std::pair<std::int64_t, int>;
void rank_highest_first(std::vector<Ranked>& ranked) {
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Ranked& a, const Ranked& b) { return a.first > b.first; });
}

// Keeps the better half of the choices still in, by wins per play-out less the handicap.
void keep_better_half(std::vector<std::size_t>& alive, const std::vector<std::int64_t>& wins,
                      const std::vector<std::int64_t>& plays, const std::vector<std::int64_t>& handicap) {
  const auto value = [&](std::size_t a, std::size_t b) {
    return (1000 * wins[a] - handicap[a] * plays[a]) * plays[b];
  };
  std::stable_sort(alive.begin(), alive.end(),
                   [&](std::size_t a, std::size_t b) { return value(a, b) > value(b, a); });
  alive.resize((alive.size() + 1) / 2);
}

// Sequential halving: every choice still in gets the same share of the round's play-outs, the better half
// goes on, until one is left. Sample(i) plays choice i out once and returns 1 for a win. A choice's
// handicap, in thousandths of a win per play-out, stands for what the play-outs cannot see: a double
// move or a black ticket spent now is missing at the end of the game.
template <class Sample>
std::size_t best_by_halving(const std::vector<std::int64_t>& handicap, int budget, Sample&& sample) {
  const std::size_t choices = handicap.size();
  std::vector<std::size_t> alive(choices);
  std::iota(alive.begin(), alive.end(), std::size_t{0});
  // 64 bits: the products below pass 2^31, and a long has 32 bits in the browser.
  std::vector<std::int64_t> wins(choices, 0);
  std::vector<std::int64_t> plays(choices, 0);
  int rounds = 0;
  for (std::size_t n = choices; n > 1; n = (n + 1) / 2) ++rounds;
  while (alive.size() > 1) {
    const int each = std::max(1, budget / (rounds * static_cast<int>(alive.size())));
    for (const std::size_t a : alive) {
      for (int i = 0; i < each; ++i) wins[a] += sample(a);
      plays[a] += each;
    }
    keep_better_half(alive, wins, plays, handicap);
  }
  return alive.front();
}

std::vector<std::size_t> best_first(const std::vector<FugitiveChoice>& options, bool doubles,
                                    std::size_t kept) {
  std::vector<Ranked> ranked;
  for (std::size_t i = 0; i < options.size(); ++i) {
    if ((options[i].legs.size() == 2) == doubles) ranked.emplace_back(options[i].score, static_cast<int>(i));
  }
  rank_highest_first(ranked);
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < ranked.size() && i < kept; ++i)
    order.push_back(static_cast<std::size_t>(ranked[i].second));
  return order;
}

// The game as the fugitive sees it after the detectives' plan, wherever he stands.
GameState after_plan(const GameState& seen, const DetectivePlanner& planner, const std::vector<int>& plan) {
  GameState after = seen;
  for (std::size_t m = 0; m < planner.movers.size(); ++m) {
    if (plan[m] < 0) continue;
    const Move& move = planner.moves[m][static_cast<std::size_t>(plan[m])];
    apply_detective_move(after, planner.movers[m], move.station, move.ticket);
  }
  return after;
}

// What the fugitive at that station answers to the detectives' plan (`after` that plan): by the rules of
// thumb, or as the game's first fugitive would.
std::vector<Move> fugitive_answer(const BoardGraph& board, const SearchBoard& sb, GameState& after,
                                  int station, bool by_rules_of_thumb, Random& random) {
  after.fugitive.station = station;
  return by_rules_of_thumb ? best_scored_fugitive_move(board, sb, after, random)
                           : choose_fugitive_move(board, after, random);
}

}  // namespace

std::vector<Move> choose_fugitive_move_expert(const BoardGraph& board, const GameState& game,
                                              const ComputerMemory& memory, Random& random) {
  const SearchBoard sb = make_search_board(board);
  const std::vector<FugitiveChoice> options = scored_fugitive_choices(board, sb, game);
  if (options.empty()) return fugitive_without_choices(board, game, random);
  std::vector<std::size_t> kept = best_first(options, false, fugitive_singles_kept);
  const std::vector<std::size_t> doubles = best_first(options, true, fugitive_doubles_kept);
  kept.insert(kept.end(), doubles.begin(), doubles.end());
  if (kept.size() == 1) return options[kept.front()].legs;

  // The detectives' next move cannot depend on where he truly is, only on what they see: it is worked out
  // once per choice, as the rules of thumb and as the game's first detectives would play it; some of the
  // play-outs answer with the quick detectives instead.
  const std::size_t thumb_replies = detectives_play_like_first_players(memory.detectives_reading)
                                        ? thumb_reply_models_against_first_players
                                        : thumb_reply_models;
  const SimState start = make_sim_state(game, game.fugitive.station);
  std::vector<SimState> after(kept.size(), start);
  std::vector<std::array<JointMove, reply_models>> replies(kept.size());
  std::vector<std::int64_t> handicap(kept.size(), 0);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const std::vector<Move>& legs = options[kept[i]].legs;
    GameState seen = game;
    for (const Move& leg : legs) {
      apply_fugitive_leg(board, seen, leg.station, leg.ticket);
      sim_fugitive_leg(sb, after[i], leg.station, leg.ticket);
    }
    if (legs.size() == 2) {
      seen.fugitive.double_moves -= 1;
      after[i].double_moves -= 1;
      if (!double_move_forced(game)) handicap[i] += double_move_handicap;
    }
    for (const Move& leg : legs) handicap[i] += leg.ticket == black_ticket ? black_ticket_handicap : 0;
    DetectiveFlags which{};
    for (int d = 0; d < detective_count; ++d) {
      which[d] = seen.detectives[d].kind != absent && detective_can_move(board, seen, d);
    }
    const DetectivePlanner planner =
        make_detective_planner(board, sb, with_likely_locations(sb, seen), which);
    for (std::size_t r = 0; r < thumb_replies; ++r)
      replies[i][r] = as_joint_move(planner, improve_plan(planner, random));
    for (std::size_t r = thumb_replies; r < reply_models; ++r)
      replies[i][r] = plan_detective_moves(board, seen, random, which);
  }

  std::vector<long> played(kept.size(), 0);
  const std::size_t best = best_by_halving(handicap, fugitive_playouts, [&](std::size_t i) {
    SimState s = after[i];
    const auto model = static_cast<std::size_t>(played[i]++ % (reply_models + 1));
    bool found = false;
    if (model >= reply_models) {
      found = quick_detectives_turn(sb, s, random);
    } else {
      const JointMove& reply = replies[i][model];
      for (int d = 0; d < detective_count; ++d) {
        if (reply[d]) found = sim_detective_move(s, d, reply[d]->station, reply[d]->ticket) || found;
      }
    }
    if (found) return 0;
    if (s.moves_made >= final_move) return 1;
    return fugitive_wins_playout(sb, s, false, game.moves_made + horizon, random) ? 1 : 0;
  });
  return options[kept[best]].legs;
}

JointMove plan_detective_moves_expert(const BoardGraph& board, const GameState& seen,
                                      const ComputerMemory& memory, Random& random,
                                      const DetectiveFlags& which) {
  const SearchBoard sb = make_search_board(board);
  const GameState game = with_reading(sb, seen, memory);
  const DetectivePlanner planner = make_detective_planner(board, sb, game, which);
  if (planner.movers.empty()) return JointMove{};
  const std::vector<int> base = improve_plan(planner, random);

  // Each detective's moves ranked by the plan they make with the others' moves of the rules of thumb;
  // the best few of each are combined in every way (as many as the budget allows), and the best joint
  // moves by the rules of thumb's judgement are played out.
  const std::size_t n = planner.movers.size();
  std::vector<std::vector<int>> options(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<Ranked> ranked;
    for (std::size_t k = 0; k < planner.moves[i].size(); ++k) {
      std::vector<int> picks = base;
      picks[i] = static_cast<int>(k);
      ranked.emplace_back(plan_value(planner, picks), static_cast<int>(k));
    }
    rank_highest_first(ranked);
    for (const auto& r : ranked) options[i].push_back(r.second);
  }
  // Each mover in turn keeps one more of his best moves while their combinations stay within the budget.
  std::vector<std::size_t> kept(n, 1);
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (kept[i] >= options[i].size()) continue;
      std::size_t product = 1;
      for (std::size_t j = 0; j < n; ++j) product *= j == i ? kept[j] + 1 : kept[j];
      if (product > combination_budget) continue;
      kept[i] += 1;
      grew = true;
    }
  }
  std::vector<std::pair<std::int64_t, std::vector<int>>> top;
  std::vector<int> picks(n, -1);
  std::array<bool, station_count> used{};
  // partial[i]: the joint move with the movers before i placed.
  std::vector<PartialPlan> partial(n);
  partial[0] = partial_plan(planner);
  const auto walk = [&](const auto& self, std::size_t i) -> void {
    for (std::size_t r = 0; r < kept[i]; ++r) {
      const int k = options[i][r];
      const int station = planner.moves[i][static_cast<std::size_t>(k)].station;
      if (used[static_cast<std::size_t>(station)]) continue;
      picks[i] = k;
      if (i + 1 == n) {
        const std::int64_t v = value_with_last(planner, partial[i], i, k);
        if (top.size() == plans_played_out && v <= top.back().first) continue;
        auto at = std::upper_bound(top.begin(), top.end(), v,
                                   [](std::int64_t value, const auto& e) { return value > e.first; });
        top.insert(at, {v, picks});
        if (top.size() > plans_played_out) top.pop_back();
        continue;
      }
      used[static_cast<std::size_t>(station)] = true;
      partial[i + 1] = partial[i];
      add_pick(planner, partial[i + 1], i, k);
      self(self, i + 1);
      used[static_cast<std::size_t>(station)] = false;
    }
    picks[i] = -1;
  };
  walk(walk, 0);
  std::vector<std::vector<int>> plans;
  for (const auto& t : top) plans.push_back(t.second);
  if (plans.empty()) plans.push_back(base);
  if (plans.size() == 1 || game.possible_locations.empty()) return as_joint_move(planner, plans.front());

  // The fugitive's answer to a plan from a station, worked out once when a play-out first needs it.
  const std::size_t answer_slots = plans.size() * station_count * 2;
  // At most two legs each; a count of -1 until worked out.
  std::vector<std::array<Move, 2>> answers(answer_slots);
  std::vector<signed char> legs_in(answer_slots, -1);
  std::vector<GameState> after;
  for (const std::vector<int>& plan : plans) after.push_back(after_plan(seen, planner, plan));
  const auto answer = [&](std::size_t plan, int station, int model) {
    const std::size_t slot =
        (plan * station_count + static_cast<std::size_t>(station)) * 2 + static_cast<std::size_t>(model);
    if (legs_in[slot] < 0) {
      const std::vector<Move> legs = fugitive_answer(board, sb, after[plan], station, model == 0, random);
      std::copy(legs.begin(), legs.end(), answers[slot].begin());
      legs_in[slot] = static_cast<signed char>(legs.size());
    }
    return slot;
  };
  std::vector<long> played(plans.size(), 0);
  const int until = game.moves_made + horizon;
  // Every play-out starts from this game, the fugitive on the station it draws.
  const SimState drawn_start = make_sim_state(game, 0);
  const std::size_t best =
      best_by_halving(std::vector<std::int64_t>(plans.size(), 0), detective_playouts, [&](std::size_t i) {
        const int station = draw_possible_station(game, random);
        SimState s = drawn_start;
        s.fugitive = station;
        bool found = false;
        for (std::size_t m = 0; m < planner.movers.size(); ++m) {
          if (plans[i][m] < 0) continue;
          const Move& move = planner.moves[m][static_cast<std::size_t>(plans[i][m])];
          found = sim_detective_move(s, planner.movers[m], move.station, move.ticket) || found;
        }
        if (found) return 1;
        if (s.moves_made >= final_move) return 0;
        const int model = static_cast<int>(played[i]++ % answer_models);
        if (model == answer_models - 1) return fugitive_wins_playout(sb, s, false, until, random) ? 0 : 1;
        const std::size_t slot = answer(i, station, model);
        const int legs = legs_in[slot];
        if (legs == 0) sim_fugitive_pass(s);
        for (int l = 0; l < legs; ++l) {
          const Move& leg = answers[slot][static_cast<std::size_t>(l)];
          sim_fugitive_leg(sb, s, leg.station, leg.ticket);
          if (occupied(s, leg.station)) return 1;
        }
        if (legs == 2) s.double_moves -= 1;
        if (s.moves_made >= final_move) return 0;
        return fugitive_wins_playout(sb, s, true, until, random) ? 0 : 1;
      });
  return as_joint_move(planner, plans[best]);
}

}  // namespace vaurel
