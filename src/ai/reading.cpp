#include "ai/reading.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "ai/fugitive_ai.h"
#include "ai/levels.h"
#include "ai/rules_of_thumb.h"
#include "model/possible_locations.h"

namespace vaurel {

namespace {

constexpr std::int64_t full_reading = std::int64_t{1} << 30;
constexpr std::int64_t full_trust = std::int64_t{1} << 16;
// Before any showing, the reading is trusted as much as the usual guess.
constexpr std::int64_t first_trust = full_trust / 2;
// Chances are compared out of 2^20.
constexpr int chance_bits = 20;

// The weights scaled to sum to full_reading; empty when they sum to nothing.
std::vector<Location> normalised(const std::array<std::int64_t, station_count>& weight) {
  std::int64_t total = 0;
  for (const std::int64_t w : weight) total += w;
  std::vector<Location> out;
  if (total <= 0) return out;
  for (int s = 0; s < station_count; ++s) {
    if (weight[s] > 0)
      out.push_back(Location{s, std::max<std::int64_t>(1, weight[s] * full_reading / total)});
  }
  return out;
}

// part / whole out of 2^chance_bits, whole large or small.
std::int64_t chance(std::int64_t part, std::int64_t whole) {
  while (whole >= (std::int64_t{1} << 40)) {
    whole >>= 1;
    part >>= 1;
  }
  return whole > 0 ? (part << chance_bits) / whole : 0;
}

// The chance, by the detectives' usual guess, that he stands where he showed himself after `shown_after`
// of his legs.
std::int64_t usual_chance(const BoardGraph& board, const SearchBoard& sb, const GameState& at_start,
                          const std::vector<Move>& legs, std::size_t shown_after, int station) {
  GameState guess = at_start;
  for (std::size_t i = 0; i < std::min(shown_after, legs.size()); ++i) {
    advance_possible_locations(board, guess, legs[i].ticket);
  }
  const GameState weighed = with_likely_locations(sb, guess);
  return chance(weight_of(weighed, station), total_weight(weighed));
}

// What a fugitive who plays in one way would do at a station, each choice as likely: the game's first
// fugitive draws from his pool; the rules of thumb take the best score, a draw among equal ones. Empty:
// he passes.
FugitivePool choices_at(const BoardGraph& board, const SearchBoard& sb, const GameState& there,
                        bool by_rules_of_thumb) {
  if (!by_rules_of_thumb) return fugitive_move_pool(board, there);
  std::vector<FugitiveChoice> options = scored_fugitive_choices(board, sb, there);
  FugitivePool best;
  int best_score = 0;
  for (FugitiveChoice& o : options) {
    if (!best.empty() && o.score < best_score) continue;
    if (best.empty() || o.score > best_score) best.clear();
    best_score = o.score;
    best.push_back(std::move(o.legs));
  }
  return best;
}

// His turn as seen by the detectives: what he played, and where he showed himself if he did.
struct SeenTurn {
  const GameState& at_start;
  const std::vector<Move>& legs;
  std::size_t shown_after = 0;  // the leg after which he showed himself (1 or 2; 1 for a pass), 0: he did not
  int shown_at = -1;
  std::int64_t usual = -1;  // usual_chance of the showing, worked out when first needed
};

void follow(const BoardGraph& board, const SearchBoard& sb, FugitiveReading& reading, const GameState& game,
            SeenTurn& turn, bool by_rules_of_thumb) {
  if (reading.given_up) return;
  const GameState& at_start = turn.at_start;
  const std::vector<Move>& legs = turn.legs;
  std::array<std::int64_t, station_count> before{};
  if (reading.where.empty()) {
    // From the start of a game every start station is as likely; a game taken up later waits for a showing.
    if (at_start.moves_made == 0) {
      for (const Location& l : at_start.possible_locations) before[l.station] = full_reading;
      reading.trust = first_trust;
    } else if (turn.shown_at >= 0) {
      // Where the detectives know he may be since he showed himself.
      std::array<std::int64_t, station_count> known{};
      for (const Location& l : game.possible_locations) known[l.station] = l.weight;
      reading.where = normalised(known);
      reading.trust = first_trust;
      return;
    } else {
      return;
    }
  } else {
    // Stations a detective has stepped on since are out.
    for (const Location& l : reading.where) {
      if (weight_of(at_start, l.station) > 0) before[l.station] = l.weight;
    }
  }

  // Where he would be now if he played that way: each station passes its weight on evenly over the
  // choices he would make there, those that match the tickets seen and his showing.
  std::array<std::int64_t, station_count> after{};
  std::int64_t matching = 0;  // weight of the choices that match the tickets, showing aside
  std::int64_t landed = 0;    // ... and the showing too
  GameState there = at_start;
  for (int from = 0; from < station_count; ++from) {
    if (before[from] == 0) continue;
    there.fugitive.station = from;
    const FugitivePool pool = choices_at(board, sb, there, by_rules_of_thumb);
    const std::int64_t share =
        before[from] / std::max<std::int64_t>(1, static_cast<std::int64_t>(pool.size()));
    if (pool.empty()) {
      if (!legs.empty()) continue;
      matching += before[from];
      if (turn.shown_at >= 0 && from != turn.shown_at) continue;
      landed += before[from];
      after[from] += before[from];
      continue;
    }
    for (const std::vector<Move>& choice : pool) {
      if (choice.size() != legs.size()) continue;
      // The game goes on: he did not step onto a detective.
      bool same = true;
      for (std::size_t i = 0; i < legs.size(); ++i) {
        same = same && choice[i].ticket == legs[i].ticket && station_free(at_start, choice[i].station);
      }
      if (!same) continue;
      matching += share;
      if (turn.shown_after > 0 && choice[turn.shown_after - 1].station != turn.shown_at) continue;
      landed += share;
      after[choice.back().station] += share;
    }
  }
  std::vector<Location> where = normalised(after);
  if (where.empty()) {
    reading = FugitiveReading{{}, 0, true};
    return;
  }
  if (turn.shown_after > 0) {
    // How well each guess foresaw the showing, the tickets being known.
    if (turn.usual < 0) turn.usual = usual_chance(board, sb, at_start, legs, turn.shown_after, turn.shown_at);
    const std::int64_t by_reading = chance(landed, matching);
    const std::int64_t for_reading = reading.trust * by_reading;
    const std::int64_t against = (full_trust - reading.trust) * turn.usual;
    if (for_reading + against > 0) reading.trust = for_reading * full_trust / (for_reading + against);
  }
  reading.where = std::move(where);
}

// A reading's trust, 0 while it follows nothing.
std::int64_t trust_in(const FugitiveReading& reading) { return reading.where.empty() ? 0 : reading.trust; }

}  // namespace

bool reads_fugitive_play(const GameState& game) {
  if (game.computer_level != ComputerLevel::expert) return false;
  return std::any_of(game.detectives.begin(), game.detectives.end(),
                     [](const DetectiveRecord& d) { return d.kind == computer; });
}

void read_fugitive_turn(const BoardGraph& board, ComputerMemory& memory, const GameState& game,
                        const GameState& at_start, const std::vector<Move>& legs) {
  SeenTurn turn{at_start, legs};
  for (std::size_t i = 0; i < std::max<std::size_t>(legs.size(), 1); ++i) {
    if (is_reveal_turn(at_start.moves_made + static_cast<int>(i) + 1)) turn.shown_after = i + 1;
  }
  if (turn.shown_after > 0)
    turn.shown_at = legs.empty() ? game.fugitive.station : legs[turn.shown_after - 1].station;
  const SearchBoard sb = make_search_board(board);
  follow(board, sb, memory.reading, game, turn, false);
  follow(board, sb, memory.rules_reading, game, turn, true);
}

bool reads_detectives_play(const GameState& game) {
  return !game.fugitive_is_human && game.computer_level == ComputerLevel::expert;
}

DetectivesForecast forecast_detectives(const BoardGraph& board, const GameState& game) {
  DetectiveFlags which{};
  for (int d = 0; d < detective_count; ++d) {
    which[d] = game.detectives[d].kind != absent && detective_can_move(board, game, d);
  }
  Random own = make_random(static_cast<std::uint64_t>(game.moves_made));
  DetectivesForecast forecast;
  forecast.first_players = plan_detective_moves(board, game, own, which);
  forecast.rules_of_thumb = plan_detective_moves_confirme(board, game, own, which);
  return forecast;
}

void read_detective_move(DetectivesReading& reading, const DetectivesForecast& forecast, int detective,
                         const Move& move) {
  const auto d = static_cast<std::size_t>(detective);
  if (forecast.first_players[d] == move) reading.like_first_players += 1;
  if (forecast.rules_of_thumb[d] == move) reading.like_rules_of_thumb += 1;
}

bool detectives_play_like_first_players(const DetectivesReading& reading) {
  // Many of the first detectives' moves are also what the rules of thumb would play: detectives who play
  // by those rules match the first detectives' moves only about half as often as theirs, the first
  // detectives themselves a third more often than the rules'. Until a few moves tell, the fugitive
  // guards against the first detectives, whose early moves are the harder to foresee.
  const int seen = reading.like_first_players + reading.like_rules_of_thumb;
  return seen < 8 || 8 * reading.like_first_players >= 9 * reading.like_rules_of_thumb;
}

GameState with_reading(const SearchBoard& sb, const GameState& game, const ComputerMemory& memory) {
  GameState out = with_likely_locations(sb, game);
  // Each reading's trust weighs it against the usual guess alone, so their odds against it stand side by
  // side: the usual guess, the first fugitive's reading and the rules of thumb's are weighed 1, t1/(1-t1)
  // and t2/(1-t2), here times (1-t1)(1-t2), out of 2^16.
  const std::int64_t first = trust_in(memory.reading);
  const std::int64_t rules = trust_in(memory.rules_reading);
  if (first <= 0 && rules <= 0) return out;
  std::int64_t by_usual = (full_trust - first) * (full_trust - rules) >> 16;
  std::int64_t by_first = first * (full_trust - rules) >> 16;
  std::int64_t by_rules = rules * (full_trust - first) >> 16;
  if (by_usual + by_first + by_rules <= 0) {
    // Both readings fully trusted.
    by_first = first;
    by_rules = rules;
  }
  const std::int64_t whole = by_usual + by_first + by_rules;
  std::array<std::int64_t, station_count> read{};
  for (const Location& l : memory.reading.where) read[l.station] = by_first * l.weight;
  for (const Location& l : memory.rules_reading.where) read[l.station] += by_rules * l.weight;
  std::int64_t total = total_weight(out);
  int shift = 0;
  while ((total >> shift) >= (std::int64_t{1} << 32)) ++shift;
  total >>= shift;
  if (total <= 0) return out;
  for (Location& l : out.possible_locations) {
    const std::int64_t usual = (l.weight >> shift) * full_reading / total;
    l.weight = std::max<std::int64_t>(1, (read[l.station] + by_usual * usual) / whole);
  }
  return out;
}

}  // namespace vaurel
