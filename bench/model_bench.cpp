// The map queries and possible-location updates the computer players call in their inner loops.
#include <benchmark/benchmark.h>

#include "model/board.h"
#include "model/possible_locations.h"
#include "model/rules.h"

namespace vaurel {
namespace {

// Argument 0 walks the link lists, the reference; 1 reads the index make_board builds.
BoardGraph board_for(const benchmark::State& state) {
  BoardGraph board = make_board();
  if (state.range(0) == 0) board.neighbours.clear();
  return board;
}

void BM_LinkedStationsTaxi(benchmark::State& state) {
  const BoardGraph board = board_for(state);
  for (auto _ : state) {
    for (int s = 0; s < station_count; ++s) benchmark::DoNotOptimize(linked_stations(board, s, taxi));
  }
}
BENCHMARK(BM_LinkedStationsTaxi)->Arg(0)->Arg(1);

void BM_LinkedStationsBlack(benchmark::State& state) {
  const BoardGraph board = board_for(state);
  for (auto _ : state) {
    for (int s = 0; s < station_count; ++s) benchmark::DoNotOptimize(linked_stations(board, s, black_ticket));
  }
}
BENCHMARK(BM_LinkedStationsBlack)->Arg(0)->Arg(1);

// A list grown by hidden legs: every station possible, five detectives in play.
GameState crowded_game() {
  GameState g;
  for (int s = 0; s < station_count; ++s) g.possible_locations.push_back(Location{s, 1 + s % 7});
  const int held[] = {13, 67, 104, 138, 155};
  for (int d = 0; d < detective_count; ++d) {
    g.detectives[static_cast<std::size_t>(d)].station = held[d];
    g.detectives[static_cast<std::size_t>(d)].kind = computer;
  }
  return g;
}

void BM_AdvanceEveryStationBlack(benchmark::State& state) {
  const BoardGraph board = board_for(state);
  const GameState start = crowded_game();
  for (auto _ : state) {
    GameState g = start;
    advance_possible_locations(board, g, black_ticket);
    benchmark::DoNotOptimize(g.possible_locations.data());
  }
}
BENCHMARK(BM_AdvanceEveryStationBlack)->Arg(0)->Arg(1);

void BM_CountAfterTwoTickets(benchmark::State& state) {
  const BoardGraph board = board_for(state);
  const GameState g = crowded_game();
  for (auto _ : state) benchmark::DoNotOptimize(count_after_tickets(board, g, taxi, black_ticket));
}
BENCHMARK(BM_CountAfterTwoTickets)->Arg(0)->Arg(1);

}  // namespace
}  // namespace vaurel
