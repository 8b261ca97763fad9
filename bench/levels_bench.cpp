// Speed of the computer players' stronger levels: one decision of each side at "confirmé" and "expert" on
// the positions that cost them most: the opening (the play-outs run the whole game) and the detectives'
// worst plan position (every other station possible, five detectives on the best-connected ones).
#include <benchmark/benchmark.h>

#include "ai/levels.h"
#include "bench_board.h"
#include "engine/deal.h"
#include "engine/game_configuration.h"
#include "model/board.h"
#include "model/random.h"
#include "worst_plan_position.h"

namespace vaurel {
namespace {

// A new game against five computer detectives, before the fugitive's first move.
GameState opening() {
  GameConfiguration config;
  config.detective_kinds = {computer, computer, computer, computer, computer};
  GameState g;
  Random random = make_random(4);
  deal_new_game(bench_board(), g, config, random);
  return g;
}

GameState position(int which) { return which == 0 ? opening() : worst_plan_position(); }

void BM_FugitiveDecision(benchmark::State& state) {
  const auto level = static_cast<ComputerLevel>(state.range(0));
  const GameState g = position(static_cast<int>(state.range(1)));
  Random random = make_random(1);
  for (auto _ : state) benchmark::DoNotOptimize(choose_fugitive_move_at(level, bench_board(), g, random));
}
BENCHMARK(BM_FugitiveDecision)
    ->ArgNames({"level", "position"})
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_DetectivesDecision(benchmark::State& state) {
  const auto level = static_cast<ComputerLevel>(state.range(0));
  const GameState g = position(static_cast<int>(state.range(1)));
  Random random = make_random(1);
  for (auto _ : state)
    benchmark::DoNotOptimize(plan_detective_moves_at(level, bench_board(), g, random, all_detectives));
}
BENCHMARK(BM_DetectivesDecision)
    ->ArgNames({"level", "position"})
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vaurel
