// How long the program takes from its start to the first display of the main menu, on the headless
// platform (the opening's pauses pass on its virtual clock), against making the pictures alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "flow/start_up.h"
#include "ui/headless_platform.h"

namespace {

using namespace vaurel;

void BM_StartUpToMainMenu(benchmark::State& state) {
  // An empty working folder: no saved games, no "nosound.txt".
  const std::filesystem::path previous = std::filesystem::current_path();
  std::string folder = (std::filesystem::temp_directory_path() / "vaurel-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::filesystem::current_path(folder);
  const BoardGraph board = make_board();
  for (auto _ : state) {
    HeadlessPlatform platform;
    platform.press(500, 300);  // the click under the welcome text; the menu's wait then ends the run
    Surface s = make_surface(platform);
    GameState game;
    SaveSlots slots;
    Random random = make_random(0);
    try {
      start_up(s, board, game, slots, SavesFile{}, random, "vaurel");
    } catch (const ScenarioEnded&) {
    }
    benchmark::DoNotOptimize(s.pixels.data());
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartUpToMainMenu)->Unit(benchmark::kMillisecond);

void BM_MakePicturesReference(benchmark::State& state) {
  const BoardGraph board = make_board();
  for (auto _ : state) {
    const Pictures pictures = make_pictures(board);
    benchmark::DoNotOptimize(pictures.board.pixels.data());
  }
}
BENCHMARK(BM_MakePicturesReference)->Unit(benchmark::kMillisecond);

}  // namespace
