// The views of one move, as the server writes them for every connection of a room: the detectives'
// turn of a room of five human detectives on two devices, and four watchers.
#include <benchmark/benchmark.h>

#include "model/board.h"
#include "server/protocol.h"
#include "server/room.h"

namespace vaurel {
namespace {

void BM_ViewsOfAMove(benchmark::State& state) {
  const BoardGraph board = make_board();
  GameConfiguration c;
  c.fugitive_is_human = false;
  c.detective_kinds = {human, human, human, human, human};
  server::Seats first;
  first.detectives = {true, true, true, false, false};
  server::Seats second;
  second.detectives = {false, false, false, true, true};
  const server::Room room = server::make_room(board, "K7QW2HXM", 12, c,
                                              {server::Device{first, {}}, server::Device{second, {}}}, 0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const server::SharedView shared = server::shared_view(room);
    for (int d = 0; d < 2; ++d) bytes += server::device_view(board, room, d, shared).size();
    for (int w = 0; w < 4; ++w) bytes += server::watcher_view(shared).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ViewsOfAMove)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace vaurel
