// Making the pictures runs at every start-up.
#include <benchmark/benchmark.h>

#include "ui/pictures.h"

namespace {

void BM_make_board_picture(benchmark::State& state) {
  // Built before the loop, so the time covers the picture alone and not the making of the board.
  const vaurel::BoardGraph board = vaurel::make_board();
  for (auto _ : state) benchmark::DoNotOptimize(vaurel::make_board_picture(board));
}
BENCHMARK(BM_make_board_picture)->Unit(benchmark::kMillisecond);

// Gives one figure for both sets, since each iteration makes the panel pictures and then the menu
// pictures.
void BM_make_panel_and_menu_pictures(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(vaurel::make_panel_pictures());
    benchmark::DoNotOptimize(vaurel::make_menu_pictures());
  }
}
BENCHMARK(BM_make_panel_and_menu_pictures)->Unit(benchmark::kMillisecond);

}  // namespace
