// The "confirmé" players' judgement, which the "expert" players also use to pick the few choices worth
// looking ahead at: every legal choice of the fugitive with a score, and the detectives' joint plan that
// spreads them over where the fugitive may be next.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/detective_ai.h"
#include "ai/simulation.h"
#include "model/board.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/rules.h"

namespace vaurel {

struct FugitiveChoice {
  std::vector<Move> legs;  // one move, or the two legs of a double move
  int score = 0;           // higher is better
};

// Every legal choice to a free station (only double moves when one is due and possible), scored. Empty
// when the fugitive has no usable ticket or every way leads onto a detective.
std::vector<FugitiveChoice> scored_fugitive_choices(const BoardGraph& board, const SearchBoard& sb,
                                                    const GameState& game);
// When no choice keeps him off the detectives: pass if no ticket is usable, else step onto one of them.
std::vector<Move> fugitive_without_choices(const BoardGraph& board, const GameState& game, Random& random);

// The detectives' judgement of their stations after a joint move: the weight they land on now, how few
// safe ways on they leave him from each possible station, how near they stand to where he may go next,
// and how they spare their tickets.
struct DetectivePlanner {
  const SearchBoard* sb = nullptr;
  std::array<int, detective_count> station{};          // current stations, -1 not in play
  std::vector<int> movers;                             // detectives that plan, in number order
  std::vector<std::vector<Move>> moves;                // per mover, his legal moves
  std::vector<std::vector<int>> ticket_cost;           // per mover and move
  std::array<std::int64_t, station_count> now{};       // weight of each possible station, out of 2^16
  std::array<std::int64_t, station_count> next{};      // weight of where he may be after his next move
  std::vector<int> next_stations;                      // those with some weight
  std::array<std::uint8_t, station_count> approach{};  // from each move's station to the nearest of those
  // Where each detective could go on his next turn: per mover and move, from the move's station with the
  // tickets left after it; and from where he stands for every detective in play.
  std::vector<std::vector<StationSet>> reach_after;
  std::array<StationSet, detective_count> reach_staying{};
  // Each possible station and the stations its tickets lead him to.
  std::vector<int> possible;
  std::vector<StationSet> exits;
};

// The fugitive's possible locations weighed by how a fugitive moves: he seldom ends his move where a
// detective can land next, and keeps away from where two of their moves lead. Read only from what the
// detectives know.
GameState with_likely_locations(const SearchBoard& sb, const GameState& game);

DetectivePlanner make_detective_planner(const BoardGraph& board, const SearchBoard& sb, const GameState& game,
                                        const DetectiveFlags& which);
// Higher is better; picks[i] indexes moves[i], -1 when mover i stays.
std::int64_t plan_value(const DetectivePlanner& p, const std::vector<int>& picks);
// A joint move made one mover at a time, for walks over thousands of joint moves: the terms of each
// mover's move are added as he is given it, and only what needs every detective's station waits for the
// last one. plan_value adds them all so.
struct PartialPlan {
  std::array<int, detective_count> at{};
  std::int64_t value = 0;  // the moves' landing, approach and tickets so far
  StationSet threat;       // where the detectives placed so far could land next, and where they stand
  std::array<std::uint8_t, station_count> nearest{};  // per next station (by place), the nearest of them
};
// Nobody has moved yet.
PartialPlan partial_plan(const DetectivePlanner& p);
// A pick of -1: he stays.
void add_pick(const DetectivePlanner& p, PartialPlan& plan, std::size_t mover, int pick);
// The value of the joint move once `mover`, the last one, takes `pick`.
std::int64_t value_with_last(const DetectivePlanner& p, const PartialPlan& plan, std::size_t mover, int pick);
// A good joint move: each mover in turn takes his best move given the others, a few rounds over.
std::vector<int> improve_plan(const DetectivePlanner& p, Random& random);
JointMove as_joint_move(const DetectivePlanner& p, const std::vector<int>& picks);

// The "confirmé" decisions on a search board the caller already holds.
std::vector<Move> best_scored_fugitive_move(const BoardGraph& board, const SearchBoard& sb,
                                            const GameState& game, Random& random);
JointMove rules_of_thumb_plan(const BoardGraph& board, const SearchBoard& sb, const GameState& game,
                              Random& random, const DetectiveFlags& which);

}  // namespace vaurel
