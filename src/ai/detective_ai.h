// The computer detectives: one joint move for all of them, landing on as much of the fugitive's possible
// weight as they can, then keeping the most of it within next turn's reach, then sparing their tickets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "model/board.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/rules.h"

namespace vaurel {

// One possible move of one detective, with the terms it brings to every joint move it is part of.
struct DetectiveCandidate {
  Move move;
  int penalty = 0;
  std::vector<int> next_reach;
  friend bool operator==(const DetectiveCandidate&, const DetectiveCandidate&) = default;
};

// A planned move per detective number; an empty entry means he does not move.
using JointMove = std::array<std::optional<Move>, detective_count>;

struct JointScore {
  std::int64_t landed_weight = 0;
  std::int64_t coverage = 0;
  int penalty_sum = 0;
  bool certain = false;
  friend bool operator==(const JointScore&, const JointScore&) = default;
};

// Detectives the plan is asked for, by number.
using DetectiveFlags = std::array<bool, detective_count>;
// The candidate list of each detective asked for that has a move; nullopt for the others.
using CandidateLists = std::array<std::optional<std::vector<DetectiveCandidate>>, detective_count>;

// Every list made of one element of each, the first list varying slowest. Never called with no list.
template <class T>
std::vector<std::vector<T>> cartesian_product(const std::vector<std::vector<T>>& lists) {
  if (lists.empty()) throw std::logic_error("cas impossible");
  std::vector<std::vector<T>> out(1);
  for (auto list = lists.rbegin(); list != lists.rend(); ++list) {
    std::vector<std::vector<T>> longer;
    longer.reserve(out.size() * list->size());
    for (const T& head : *list) {
      for (const std::vector<T>& tail : out) {
        std::vector<T> combination;
        combination.reserve(tail.size() + 1);
        combination.push_back(head);
        combination.insert(combination.end(), tail.begin(), tail.end());
        longer.push_back(std::move(combination));
      }
    }
    out = std::move(longer);
  }
  return out;
}

CandidateLists detective_candidates(const BoardGraph& board, const GameState& game, const DetectiveFlags& which);

// The joint moves among which the plan picks, in the order of the full enumeration of the candidates'
// combinations: the valid certain ones if any, else the valid ones tied at the top. When no combination is
// valid, the highest-numbered detective with candidates is left out (he gets another pass) until one is.
// With nobody able to move, the one joint move in which nobody moves.
std::vector<JointMove> detective_plan_pool(const BoardGraph& board, const GameState& game,
                                           const DetectiveFlags& which);

JointMove plan_detective_moves(const BoardGraph& board, const GameState& game, Random& random,
                               const DetectiveFlags& which);

}  // namespace vaurel
