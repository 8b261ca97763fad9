// Speed of the computer players: the detectives' plan against its literal full enumeration on the same
// position, the fugitive's decision late in a game, and whole computer games.
#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/ai/detective_reference.h"
#include "ai/detective_ai.h"
#include "ai/fugitive_ai.h"
#include "bench_board.h"
#include "engine/deal.h"
#include "engine/turns.h"
#include "model/board.h"
#include "model/random.h"
#include "worst_plan_position.h"

namespace vaurel {
namespace {

void BM_PlanDetectivesWorst(benchmark::State& state) {
  GameState g = worst_plan_position();
  Random random = make_random(1);
  for (auto _ : state)
    benchmark::DoNotOptimize(plan_detective_moves(bench_board(), g, random, all_detectives));
  state.counters["pool"] = static_cast<double>(detective_plan_pool(bench_board(), g, all_detectives).size());
}
BENCHMARK(BM_PlanDetectivesWorst)->Unit(benchmark::kMicrosecond);

void BM_PlanDetectivesWorstReference(benchmark::State& state) {
  GameState g = worst_plan_position();
  Random random = make_random(1);
  for (auto _ : state) {
    const std::vector<JointMove> pool = reference::plan_pool(bench_board(), g, all_detectives);
    benchmark::DoNotOptimize(pool[draw_below(random, static_cast<int>(pool.size()))]);
  }
}
BENCHMARK(BM_PlanDetectivesWorstReference)->Unit(benchmark::kMillisecond);

// Move 20, two double moves left, five detectives around a well-connected station and black tickets: the
// decision weighs every double move.
void BM_ChooseFugitiveMove(benchmark::State& state) {
  GameState g;
  const int stations[] = {14, 58, 102, 105, 90};
  for (int d = 0; d < detective_count; ++d)
    g.detectives[d] = DetectiveRecord{0, stations[d], 2, 5, 6, computer};
  g.fugitive = FugitiveRecord{75, 2, 3, 3, 4, 2};
  g.possible_locations = {{75, 3}, {62, 1}, {72, 2}, {57, 1}, {7, 1}, {40, 2}};
  g.moves_made = 20;
  Random random = make_random(2);
  for (auto _ : state) benchmark::DoNotOptimize(choose_fugitive_move(bench_board(), g, random));
  const FugitivePool pool = fugitive_move_pool(bench_board(), g);
  state.counters["pool"] = static_cast<double>(pool.size());
  state.counters["legs"] = pool.empty() ? 0.0 : static_cast<double>(pool.front().size());
}
BENCHMARK(BM_ChooseFugitiveMove)->Unit(benchmark::kMicrosecond);

// A whole game, from dealing to its end, a different game at every iteration, through the turn engine.
void BM_ComputerGame(benchmark::State& state) {
  GameConfiguration config;
  config.detective_kinds = {computer, computer, computer, computer, computer};
  Random random = make_random(3);
  for (auto _ : state) {
    GameState g;
    deal_new_game(bench_board(), g, config, random);
    benchmark::DoNotOptimize(play_computer_game(bench_board(), g, random));
  }
}
BENCHMARK(BM_ComputerGame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vaurel
