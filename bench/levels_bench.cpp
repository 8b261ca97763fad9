// Speed of the computer players' stronger levels: one decision of each side at "confirmé" and "expert" on
// the positions that cost them most: the opening (the play-outs run the whole game) and the detectives'
// worst plan position (every other station possible, five detectives on the best-connected ones). Also
// the expert's readings of the other side after each turn, on that worst position.
#include <benchmark/benchmark.h>

#include "ai/levels.h"
#include "ai/reading.h"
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
  for (auto _ : state)
    benchmark::DoNotOptimize(choose_fugitive_move_at(level, bench_board(), g, ComputerMemory{}, random));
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
    benchmark::DoNotOptimize(
        plan_detective_moves_at(level, bench_board(), g, ComputerMemory{}, random, all_detectives));
}
BENCHMARK(BM_DetectivesDecision)
    ->ArgNames({"level", "position"})
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The detectives' readings after his move onto a showing (the chances are then compared too), from the
// worst position with every possible station read by both.
void BM_ReadFugitiveTurn(benchmark::State& state) {
  GameState start = worst_plan_position();
  start.moves_made = 7;
  start.computer_level = ComputerLevel::expert;
  const std::int64_t share =
      (std::int64_t{1} << 30) / static_cast<std::int64_t>(start.possible_locations.size());
  ComputerMemory memory;
  for (const Location& l : start.possible_locations)
    memory.reading.where.push_back(Location{l.station, share});
  memory.reading.trust = 1 << 15;
  memory.rules_reading = memory.reading;
  Random random = make_random(1);
  const std::vector<Move> legs =
      choose_fugitive_move_at(ComputerLevel::debutant, bench_board(), start, memory, random);
  GameState after = start;
  for (const Move& leg : legs) apply_fugitive_leg(bench_board(), after, leg.station, leg.ticket);
  for (auto _ : state) {
    ComputerMemory read = memory;
    read_fugitive_turn(bench_board(), read, after, start, legs);
    benchmark::DoNotOptimize(read.reading.trust);
    benchmark::DoNotOptimize(read.rules_reading.trust);
  }
}
BENCHMARK(BM_ReadFugitiveTurn)->Unit(benchmark::kMillisecond);

void BM_ForecastDetectives(benchmark::State& state) {
  const GameState g = worst_plan_position();
  for (auto _ : state) benchmark::DoNotOptimize(forecast_detectives(bench_board(), g));
}
BENCHMARK(BM_ForecastDetectives)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vaurel
