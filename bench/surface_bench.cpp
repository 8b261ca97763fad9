// Frame costs on the headless platform: what one screen takes before the window shows it.
#include <benchmark/benchmark.h>

#include <string>

#include "ui/headless_platform.h"
#include "ui/surface.h"

namespace vaurel {
namespace {

void BM_ClearAndPresent(benchmark::State& state) {
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  open_window(s, 1000, 603, 10, 10);
  for (auto _ : state) {
    clear_surface(s);
    present(s);
    benchmark::DoNotOptimize(platform.frame.data());
  }
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond);

// 46 lines of 125 characters, every cell of the window, mixed letters and accents.
void BM_FullWindowOfText(benchmark::State& state) {
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  open_window(s, 1000, 603, 10, 10);
  std::string line;
  for (int i = 0; i < 125; ++i) line.push_back(static_cast<char>(i % 3 == 0 ? 0xE9 : 'a' + i % 26));
  for (auto _ : state) {
    clear_surface(s);
    for (int row = 0; row < 46; ++row) {
      move_to(s, 0, 590 - 13 * row);
      draw_text(s, line);
    }
    present(s);
    benchmark::DoNotOptimize(platform.frame.data());
  }
}
BENCHMARK(BM_FullWindowOfText)->Unit(benchmark::kMillisecond);

// The board's networks: a few hundred wide strokes with round joins, for scale.
void BM_WideStrokes(benchmark::State& state) {
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  open_window(s, 1000, 603, 10, 10);
  set_line_width(s, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (int i = 0; i < 450; ++i) {
      move_to(s, 20 + (i * 37) % 680, 70 + (i * 53) % 520);
      line_to(s, 20 + (i * 91 + 40) % 680, 70 + (i * 29 + 60) % 520);
    }
    benchmark::DoNotOptimize(s.pixels.data());
  }
}
BENCHMARK(BM_WideStrokes)->Arg(1)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vaurel
