// The detectives' choice by literal full enumeration: every combination of the candidates, scored one by
// one. Too slow for the game; the fast plan must give exactly its pool.
#pragma once

#include <vector>

#include "ai/detective_ai.h"
#include "model/possible_locations.h"

namespace vaurel::reference {

// The moves must land on distinct stations, or one station's weight would count twice towards a
// certain capture. Coverage does count repeats: two detectives who both reach a station of weight
// 3 next add 6.
inline JointScore joint_score(const GameState& game, const std::vector<const DetectiveCandidate*>& moving) {
  JointScore score;
  for (const DetectiveCandidate* c : moving) {
    score.landed_weight += weight_of(game, c->move.station);
    for (const int station : c->next_reach) score.coverage += weight_of(game, station);
    score.penalty_sum += c->penalty;
  }
  score.certain = score.landed_weight == total_weight(game);
  return score;
}

// Scores the valid joint moves and filters them; when none is valid, drops the highest-numbered
// mover and starts over. Each retry clears one flag in the local copy of which, so the loop ends
// at the latest with nobody left to move.
inline std::vector<JointMove> plan_pool(const BoardGraph& board, GameState& game, DetectiveFlags which) {
  for (;;) {
    const CandidateLists lists = detective_candidates(board, game, which);
    std::vector<int> movers;
    std::vector<std::vector<const DetectiveCandidate*>> choices;
    for (int d = 0; d < detective_count; ++d) {
      if (!lists[d]) continue;
      movers.push_back(d);
      choices.emplace_back();
      for (const DetectiveCandidate& c : *lists[d]) choices.back().push_back(&c);
    }
    // This has to come before cartesian_product, which throws when given no list.
    if (movers.empty()) return {JointMove{}};

    std::vector<JointMove> valid;
    std::vector<JointScore> scores;
    // The movers are in ascending order, so the lowest number varies slowest, and the filters
    // below keep that order in the pool.
    for (const std::vector<const DetectiveCandidate*>& combination : cartesian_product(choices)) {
      JointMove joint;
      bool distinct = true;
      for (std::size_t i = 0; i < combination.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
          distinct = distinct && combination[i]->move.station != combination[j]->move.station;
        }
        joint[movers[i]] = combination[i]->move;
      }
      if (!distinct) continue;
      valid.push_back(joint);
      // Shares its index with valid, which the selection below relies on.
      scores.push_back(joint_score(game, combination));
    }
    if (valid.empty()) {
      which[movers.back()] = false;
      continue;
    }

    std::vector<JointMove> certain;
    for (std::size_t i = 0; i < valid.size(); ++i) {
      if (scores[i].certain) certain.push_back(valid[i]);
    }
    if (!certain.empty()) return certain;

    std::vector<std::size_t> top;
    for (std::size_t i = 0; i < valid.size(); ++i) top.push_back(i);
    // Keeps the joint moves whose value is the best one; `before` says which of two values is better.
    const auto keep_best = [&](auto value, auto before) {
      auto best = value(scores[top.front()]);
      for (const std::size_t i : top) {
        if (before(value(scores[i]), best)) best = value(scores[i]);
      }
      std::vector<std::size_t> kept;
      for (const std::size_t i : top) {
        if (value(scores[i]) == best) kept.push_back(i);
      }
      top = kept;
    };
    const auto more = [](auto a, auto b) { return a > b; };
    const auto less = [](auto a, auto b) { return a < b; };
    // Each pass sees only the survivors of the one before, so penalty never outweighs coverage:
    // landed 2, coverage 7, penalty 3 beats landed 2, coverage 5, penalty 0.
    keep_best([](const JointScore& s) { return s.landed_weight; }, more);
    keep_best([](const JointScore& s) { return s.coverage; }, more);
    keep_best([](const JointScore& s) { return s.penalty_sum; }, less);
    std::vector<JointMove> pool;
    for (const std::size_t i : top) pool.push_back(valid[i]);
    return pool;
  }
}

}  // namespace vaurel::reference
