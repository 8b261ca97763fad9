// A restarted server's first work: reading its store and rebuilding its rooms. The store holds a thousand
// rooms in progress, a hundred of them against the expert; `VAUREL_RESTART_STORE=folder` keeps it in that
// folder (made once, reused), so that the real server can be started on it by hand.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "hub_support.h"
#include "server/protocol.h"
#include "server/sqlite_store.h"

namespace vaurel {
namespace {

using namespace vaurel::testing;
namespace fs = std::filesystem;

constexpr int room_count = 1000;
constexpr int expert_rooms = 100;

// The moves of the stored games are chosen quickly, by the first level's players, whatever the room's
// level: rebuilding a room plays its moves through the rules, whose work (the expert's readings of the
// other side's play among them) depends on the room's level, never on who chose the moves.
server::ComputerPlayers quick_players() {
  server::ComputerPlayers p;
  p.fugitive = [](const BoardGraph& board, const GameState& game, const ComputerMemory& memory,
                  Random& random) {
    GameState g = game;
    g.computer_level = ComputerLevel::debutant;
    return computer_fugitive_choice(board, g, memory, random);
  };
  p.detectives = [](const BoardGraph& board, const GameState& game, const Round& round,
                    const ComputerMemory& memory, Random& random) {
    GameState g = game;
    g.computer_level = ComputerLevel::debutant;
    return plan_detectives_pass(board, g, round, memory, random);
  };
  return p;
}

void make_store(const fs::path& folder, const BoardGraph& board) {
  server::SqliteStore store(folder.string());
  Random random = make_random(31);
  const server::ComputerPlayers players = quick_players();
  store.begin_batch();
  for (int i = 0; i < room_count; ++i) {
    GameConfiguration c;
    c.computer_level = i < expert_rooms ? ComputerLevel::expert
                       : i % 2          ? ComputerLevel::confirme
                                        : ComputerLevel::debutant;
    std::vector<server::Device> devices;
    server::Seats seats;
    if (i % 2 == 0) {  // a person as the fugitive, against four computer detectives and a person
      c.fugitive_is_human = true;
      c.detective_kinds = {human, computer, computer, computer, computer};
      seats.fugitive = true;
      devices.push_back(server::Device{seats, {}, {}, false});
      seats = server::Seats{};
      seats.detectives[0] = true;
      devices.push_back(server::Device{seats, {}, {}, false});
    } else {  // the computer's fugitive, against three people and two computer detectives
      c.fugitive_is_human = false;
      c.detective_kinds = {human, human, computer, human, computer};
      seats.detectives[0] = seats.detectives[1] = seats.detectives[3] = true;
      devices.push_back(server::Device{seats, {}, {}, false});
    }
    const std::string code = "R" + std::to_string(1000000 + i);
    // Played today: a server started on the store keeps its rooms.
    const std::int64_t now = std::time(nullptr);
    server::Room room =
        server::make_room(board, code, 1000 + static_cast<std::uint64_t>(i), c, devices, now, players);
    // Half-way through the game or so, never to its end.
    const int moves = 6 + draw_below(random, 20);
    for (int m = 0; m < moves && room.round.stage != Stage::over; ++m) {
      server::Room before = room;
      bool moved = false;
      for (std::size_t d = 0; d < room.devices.size() && !moved; ++d) {
        const json::object view =
            json::parse(server::device_view(board, room, static_cast<int>(d))).as_object();
        const std::optional<json::object> move = choose_move(view, random);
        if (!move) continue;
        const auto request = server::parse_request(json::serialize(*move));
        const auto* play = std::get_if<server::Request>(&request);
        if (!play) continue;
        moved = server::play_action(board, room, room.devices[d].seats,
                                    std::get<server::PlayRequest>(*play).action, players)
                    .accepted();
      }
      if (!moved) break;
      if (room.round.stage == Stage::over) room = before;
    }
    store.add_room(server::stored_room(room));
  }
  store.commit_batch();
}

fs::path store_folder(const BoardGraph& board) {
  static const fs::path folder = [&] {
    const char* kept = std::getenv("VAUREL_RESTART_STORE");
    fs::path f =
        kept ? fs::path(kept) : fs::temp_directory_path() / ("vaurel-restart-" + std::to_string(::getpid()));
    fs::create_directories(f);
    if (!fs::exists(f / server::store_file_name)) make_store(f, board);
    return f;
  }();
  return folder;
}

void BM_RestartRebuildsEveryRoom(benchmark::State& state) {
  const BoardGraph board = make_board();
  const fs::path folder = store_folder(board);
  for (auto _ : state) {
    server::SqliteStore store(folder.string());
    server::Hub hub;
    hub.board = &board;
    hub.store = &store;
    hub.players = refusing_players();
    const std::vector<std::string> failed = server::load_rooms(hub);
    if (!failed.empty() || hub.rooms.size() != room_count) state.SkipWithError("rooms not rebuilt");
    benchmark::DoNotOptimize(hub.rooms);
  }
  state.counters["rooms"] = room_count;
  if (!std::getenv("VAUREL_RESTART_STORE")) fs::remove_all(folder);
}
BENCHMARK(BM_RestartRebuildsEveryRoom)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

}  // namespace
}  // namespace vaurel

BENCHMARK_MAIN();
