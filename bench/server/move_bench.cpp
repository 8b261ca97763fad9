// What one move costs the network thread, sockets aside: the device's message read and played, the
// computer's answer played back and the views of both written, as the hub does them for the server. The
// computer's decision itself, worked out by a thread of its own, and the devices' choice of their moves
// are left out of the time. Rooms as the load program makes them: a person as the fugitive, three
// people and two computer detectives on a second device, a watcher; at the first level.
//   taskset -c 3 build/vaurel_server_bench --benchmark_filter=Debutant
#include <benchmark/benchmark.h>

#include <chrono>

#include "hub_support.h"
#include "server/protocol.h"

namespace vaurel {
namespace {

using namespace vaurel::testing;
using Clock = std::chrono::steady_clock;

struct Table {
  HubFixture t;
  Random random = make_random(7);
  std::vector<server::ConnectionId> creators;

  explicit Table(int rooms) {
    t.hub.deferred = true;
    for (int r = 0; r < rooms; ++r) {
      const server::ConnectionId creator = 1 + 3 * static_cast<server::ConnectionId>(r);
      t.send(creator, create_message("humain", {"humain", "humain", "ordinateur", "humain", "ordinateur"},
                                     {device(true, {}), device(false, {0, 1, 3})}));
      const json::object& created = t.inbox.at(creator).front();
      const std::string code = text_of(created, "salle");
      const std::string token(created.at("invitations").as_array()[0].at("jeton").as_string());
      t.send(creator + 1, json::object{{"v", 1}, {"type", "rejoindre"}, {"salle", code}, {"jeton", token}});
      t.send(creator + 2, json::object{{"v", 1}, {"type", "regarder"}, {"salle", code}});
      creators.push_back(creator);
    }
  }

  // The next move of a room, as one of its devices would send it: another game once one is over.
  std::string next_move(server::ConnectionId creator) {
    for (server::ConnectionId d : {creator, creator + 1}) {
      if (const std::optional<json::object> m = choose_move(t.last(d), random)) return json::serialize(*m);
    }
    return json::serialize(json::object{{"v", 1}, {"type", "rejouer"}});
  }
};

void BM_DebutantMoveOnTheNetworkThread(benchmark::State& state) {
  Table table(static_cast<int>(state.range(0)));
  server::Hub& hub = table.t.hub;
  std::size_t next = 0;
  long messages = 0;
  for (auto _ : state) {
    const server::ConnectionId creator = table.creators[next++ % table.creators.size()];
    const std::string move = table.next_move(creator);
    server::ConnectionId from = creator;
    if (move.find("\"vaurel\"") == std::string::npos && move.find("rejouer") == std::string::npos)
      from = creator + 1;
    // Timed: the message, then the answer worked out beside it played back.
    const Clock::time_point start = Clock::now();
    server::Reply r = server::receive(hub, from, move, table.t.now);
    std::vector<server::DecisionRequest> asked = server::take_decisions(hub);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<server::Reply> answers;
    while (!asked.empty()) {
      std::vector<server::DecisionResult> results;
      for (const server::DecisionRequest& request : asked) results.push_back(server::decide(table.t.board, request, hub.players));
      const Clock::time_point back = Clock::now();
      for (const server::DecisionResult& result : results) answers.push_back(server::decided(hub, result, table.t.now));
      asked = server::take_decisions(hub);
      seconds += std::chrono::duration<double>(Clock::now() - back).count();
    }
    state.SetIterationTime(seconds);
    // What the devices read, outside the time: their views, to choose their next moves from.
    answers.push_back(std::move(r));
    for (const server::Reply& a : answers) {
      messages += static_cast<long>(a.messages.size());
      for (const server::Outgoing& o : a.messages) table.t.inbox[o.to].push_back(json::parse(o.text).as_object());
    }
    for (server::ConnectionId c : {creator, creator + 1, creator + 2}) {
      std::vector<json::object>& got = table.t.inbox[c];
      if (got.size() > 4) got.erase(got.begin(), got.end() - 4);
    }
  }
  state.counters["messages_per_move"] =
      benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kAvgIterations);
}
// Rooms played in turn: a few, or as many as the server holds under load, whose rooms no cache keeps.
BENCHMARK(BM_DebutantMoveOnTheNetworkThread)
    ->Arg(64)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3);

}  // namespace
}  // namespace vaurel
