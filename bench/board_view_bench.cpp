// The whole map redrawn after every move and every display button: picture, three networks, pawns
// and marks, against the bare picture copy it starts with.
#include <benchmark/benchmark.h>

#include "model/board.h"
#include "model/game_state.h"
#include "ui/board_view.h"
#include "ui/headless_platform.h"
#include "ui/pictures.h"
#include "ui/surface.h"

namespace vaurel {
namespace {

// Builds one fixed mid-game position, then times drawing it in full and copying the board picture
// alone. Each benchmark makes its own scene before its loop, so opening the window and making the
// pictures stay out of the timings. Members initialise in declaration order: platform must precede
// surface, and board must precede pictures.
struct Scene {
  HeadlessPlatform platform;
  Surface surface = make_surface(platform);
  BoardGraph board = make_board();
  Pictures pictures = make_pictures(board);
  GameState game;
  DestinationMarks marks{};

  Scene() {
    open_window(surface, 1000, 603, 10, 10);
    const int held[] = {13, 67, 104, 138, 155};
    for (int d = 0; d < detective_count; ++d) {
      game.detectives[static_cast<std::size_t>(d)].station = held[d];
      game.detectives[static_cast<std::size_t>(d)].kind = d % 2 == 0 ? human : computer;
      // Each mark sits on the next detective's station, wrapping round: detective 0 marks 67 and
      // detective 4 marks 13.
      marks[static_cast<std::size_t>(d)] = held[(d + 1) % detective_count];
    }
    game.fugitive.station = 100;
    // Stepping by 6 moves the class on by one each time, so 0, 6, 12, 18, 24 get classes 1 to 5
    // and 30 starts again at 1.
    for (int s = 0; s < station_count; s += 6) game.location_classes.push_back({s, 1 + s % 5});
  }
};

void BM_DrawBoardEverythingOn(benchmark::State& state) {
  Scene scene;
  DisplaySwitches display;
  const GameScreen screen{scene.surface, scene.board, scene.pictures, scene.game, display};
  for (auto _ : state) {
    draw_board(screen, true, scene.marks);
    benchmark::DoNotOptimize(scene.surface.pixels.data());
  }
}
BENCHMARK(BM_DrawBoardEverythingOn)->Unit(benchmark::kMicrosecond);

void BM_BoardPictureOnly(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    draw_picture(scene.surface, scene.pictures.board, board_corner.x, board_corner.y);
    benchmark::DoNotOptimize(scene.surface.pixels.data());
  }
}
BENCHMARK(BM_BoardPictureOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vaurel
