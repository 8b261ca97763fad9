// vaurel-charge: a load program for vaurel-serveur. It starts the server on a free port of 127.0.0.1
// with a fresh data folder, opens N rooms, each with its devices as WebSocket clients (the fugitive's,
// the human detectives', a watcher), and plays whole games, each device picking at random among the
// moves its own view offers, with a pause between moves as people take. The rooms' computer detectives
// play at one level (--niveau), and --experts N more rooms play against the expert. For each group it
// reports the time from a move to every device's view of it (median and 99th percentile), that is, where
// the move hands the turn to the computer, to its answer; and how many of the expert's decisions the
// server served each second. Then the server's memory per room and its CPU, and the load program's own
// CPU and lateness: it shares the machine with the server.
// Given a duration, it runs that long, each room dealing another game when one is over.
// With --instances N, the load goes through HAProxy to N instances sharing a PostgreSQL, all started
// by the program in a folder of its own (--coeurs-serveur then gives each instance's cores, by slashes:
// 0,1/2,3/4,5), as the page does: each device opens its room's address, the creating one moves there.
//   vaurel-charge --serveur build/vaurel-serveur --salles 1000 [--niveau debutant] [--experts 100]
//   [--duree S] [--pause-ms 1000] [--graine S] [--dossier /tmp] [--coeurs-serveur 0,1] [--calcul N]
//   [--instances N] [--fils N]
// With --fils N the rooms are shared among N threads of the load program, each with its own event loop, so
// that the load of many thousands of rooms does not wait behind one core (pin them with taskset).
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cluster_process.h"
#include "hub_support.h"
#include "server_process.h"

namespace {

using namespace vaurel;
using namespace vaurel::testing;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

struct Room;

struct Connection : std::enable_shared_from_this<Connection> {
  Connection(asio::io_context& io, Room& room, int index) : ws(io), room(room), index(index) {}
  websocket::stream<tcp::socket> ws;
  beast::flat_buffer buffer;
  std::vector<std::string> queue;
  Room& room;
  int index;
  std::optional<json::object> view;
  bool heard = false;   // since the last move
  bool dropped = false;  // replaced by another connection of the same device

  void start(int port, std::string first, std::string target = "/jeu");
  void read();
  void send(std::string text) {
    queue.push_back(std::move(text));
    if (queue.size() == 1) write();
  }
  void write() {
    ws.async_write(asio::buffer(queue.front()),
                   [self = shared_from_this()](beast::error_code ec, std::size_t) {
                     if (ec) return;
                     self->queue.erase(self->queue.begin());
                     if (!self->queue.empty()) self->write();
                   });
  }
};

// The rooms of one level and what they measured.
struct Group {
  std::string level;
  int rooms = 0, finished = 0, refusals = 0;
  long decisions = 0;  // the computer's decisions the watchers were told of: views saying it thinks
  std::vector<double> latencies_ms;
};

// One thread of the load program: its own event loop, its share of the rooms and what they measured.
struct Load {
  asio::io_context io;
  int port = 0;
  bool cluster = false;  // through HAProxy: every device opens its room's address
  int pause_ms = 1000;
  int rooms = 0, ready = 0, finished = 0, failures = 0;
  bool again = false;     // a room whose game is over deals another
  bool stopping = false;  // the time given is over: no more moves
  Random random = make_random(1);
  std::vector<Group> groups;
  Clock::time_point measured_from{};  // once every room of this thread is open and playing
  std::vector<double> lag_ms;         // how late its loop ran its handlers
};

struct Room {
  Load& load;
  Group& group;
  std::shared_ptr<Connection> c[3];  // the fugitive's device (which creates), the detectives', a watcher
  std::string code, fugitive_token, detectives_token;
  Clock::time_point sent;
  bool in_flight = false, over = false, dealing = false;
  asio::steady_timer timer;
  Room(Load& l, Group& g) : load(l), group(g), timer(l.io) {}

  // The device's connection to its room, in place of the one it had.
  void open(int k) {
    const json::object hello =
        k == 2 ? json::object{{"v", 1}, {"type", "regarder"}, {"salle", code}}
               : json::object{{"v", 1}, {"type", "rejoindre"}, {"salle", code}, {"jeton", k == 0 ? fugitive_token : detectives_token}};
    if (load.cluster) {
      c[k]->dropped = true;
      beast::error_code ignored;
      c[k]->ws.next_layer().close(ignored);
      c[k] = std::make_shared<Connection>(load.io, *this, k);
    }
    c[k]->start(load.port, json::serialize(hello), load.cluster ? "/jeu?salle=" + code : "/jeu");
  }

  void later() {
    timer.expires_after(
        std::chrono::milliseconds(load.pause_ms / 2 + draw_below(load.random, load.pause_ms + 1)));
    timer.async_wait([this](beast::error_code ec) {
      if (!ec) move();
    });
  }
  void move() {
    if (load.stopping) return;
    for (int i = 0; i < 2; ++i) {
      if (!c[i]->view) continue;
      if (std::optional<json::object> m = choose_move(*c[i]->view, load.random)) {
        for (auto& k : c) k->heard = false;
        in_flight = true;
        sent = Clock::now();
        c[i]->send(json::serialize(*m));
        return;
      }
    }
    ++load.failures;  // nobody can play: a stuck room
  }
  void heard(Connection& from, json::object message) {
    const std::string type = text_of(message, "type");
    // Who is connected, and the detectives' device's own secret once it came by its link: no view, no move
    // of the game.
    if (type == "presences" || type == "jeton_place") return;
    if (type == "salle_creee") {
      code = text_of(message, "salle");
      fugitive_token = text_of(message, "jeton");
      detectives_token = std::string(message.at("invitations").as_array()[0].at("jeton").as_string());
      if (load.cluster) open(0);  // the creating device goes to its room's address
      open(1);
      open(2);
      return;
    }
    if (type == "erreur" && text_of(message, "code") == "salle_ailleurs") {
      // Another instance still lets go of the room: the device tries again a moment later.
      const int k = from.index;
      auto retry = std::make_shared<asio::steady_timer>(load.io, std::chrono::milliseconds(50));
      retry->async_wait([this, k, retry](beast::error_code) { open(k); });
      return;
    }
    if (type == "refus" || type == "erreur") {
      ++group.refusals;
      in_flight = false;
      later();
      return;
    }
    const bool first = !from.view;
    // The computer thinks: its answer is the view that follows.
    const bool thinking = message.contains("calcul");
    if (thinking && from.index == 2 && load.ready == load.rooms && !load.stopping) ++group.decisions;
    from.view = std::move(message);
    if (thinking && !first) return;
    from.heard = true;
    if (first) {
      if (c[0]->view && c[1]->view && c[2]->view) {
        ++load.ready;
        later();
      }
      return;
    }
    if (!in_flight || !c[0]->heard) return;
    if (!(c[1]->heard && c[2]->heard) && !fugitive_turn_goes_on(*c[0]->view)) return;
    in_flight = false;
    // Only once every room is open and playing: the opening burst is another measure.
    if (std::exchange(dealing, false)) {
      later();
      return;
    }
    if (load.ready == load.rooms && !load.stopping) {
      group.latencies_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    if (text_of(*c[2]->view, "tour") == "fin") {
      ++load.finished;
      ++group.finished;
      // For a given time, the room goes on with another game.
      if (load.again) {
        for (auto& k : c) k->heard = false;
        in_flight = dealing = true;
        c[0]->send(json::serialize(json::object{{"v", 1}, {"type", "rejouer"}}));
        return;
      }
      over = true;
      for (auto& k : c) {
        beast::error_code ignored;
        k->ws.next_layer().close(ignored);
      }
      return;
    }
    later();
  }
};

void Connection::start(int port, std::string first, std::string target) {
  auto self = shared_from_this();
  ws.next_layer().async_connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)},
                                [self, port, first = std::move(first), target](beast::error_code ec) mutable {
                                  if (ec) {
                                    ++self->room.load.failures;
                                    return;
                                  }
                                  // A person's device sends a move at once; Nagle would hold it back.
                                  self->ws.next_layer().set_option(tcp::no_delay(true), ec);
                                  self->ws.async_handshake(
                                      "127.0.0.1:" + std::to_string(port), target,
                                      [self, first = std::move(first)](beast::error_code ec) mutable {
                                        if (ec) {
                                          ++self->room.load.failures;
                                          return;
                                        }
                                        self->ws.text(true);
                                        self->send(std::move(first));
                                        self->read();
                                      });
                                });
}

void Connection::read() {
  ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec || self->dropped) return;
    json::value v = json::parse(beast::buffers_to_string(self->buffer.data()));
    self->buffer.consume(self->buffer.size());
    self->room.heard(*self, std::move(v.as_object()));
    if (!self->room.over) self->read();
  });
}

long memory_kib(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

double cpu_seconds(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  std::vector<std::string> fields;
  std::string field;
  for (std::size_t i = close + 2; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += text[i];
    }
  }
  return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = "build/vaurel-serveur";
  int rooms = 100, experts = 0, duration = 0, instances = 0;
  int threads = 1;
  std::string level = "debutant", server_cores, thinkers;
  std::string base = "/tmp";  // /dev/shm: a store whose syncs cost nothing, to see the server's own time
  Load load;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--serveur")) binary = argv[i + 1];
    if (!std::strcmp(argv[i], "--salles")) rooms = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--pause-ms")) load.pause_ms = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--dossier")) base = argv[i + 1];
    if (!std::strcmp(argv[i], "--graine")) load.random = make_random(std::strtoull(argv[i + 1], nullptr, 10));
    if (!std::strcmp(argv[i], "--niveau")) level = argv[i + 1];
    if (!std::strcmp(argv[i], "--experts")) experts = std::max(0, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--duree")) duration = std::max(0, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--coeurs-serveur")) server_cores = argv[i + 1];
    if (!std::strcmp(argv[i], "--calcul")) thinkers = argv[i + 1];
    if (!std::strcmp(argv[i], "--instances")) instances = std::max(0, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--fils")) threads = std::max(1, std::atoi(argv[i + 1]));
  }
  if (level != "debutant" && level != "confirme" && level != "expert") {
    std::fprintf(stderr, "vaurel-charge : niveau inconnu : %s\n", level.c_str());
    return 2;
  }
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  std::string folder = base + "/vaurel-charge-XXXXXX";
  const std::string data = ::mkdtemp(folder.data());
  std::vector<std::string> arguments = {"--donnees", data, "--port", "0", "--connexions-par-adresse", "100000",
                                       "--salles-par-heure", "100000", "--messages-par-seconde", "1000"};
  if (!thinkers.empty()) arguments.insert(arguments.end(), {"--calcul", thinkers});
  // Pinned by taskset, which becomes the server: its pid is the server's.
  if (!server_cores.empty() && instances == 0) {
    arguments.insert(arguments.begin(), {"-c", server_cores, binary});
    binary = "/usr/bin/taskset";
  }
  // One server, or the instances of a cluster behind HAProxy, each pinned to its cores.
  std::vector<std::unique_ptr<ServerProcess>> servers;
  std::unique_ptr<testing::ClusterFolder> cluster_folder;
  std::unique_ptr<testing::Postgres> postgres;
  std::unique_ptr<testing::Haproxy> proxy;
  if (instances == 0) {
    servers.push_back(std::make_unique<ServerProcess>(binary, arguments));
    load.port = servers[0]->port;
  } else {
    cluster_folder = std::make_unique<testing::ClusterFolder>(base);
    postgres = std::make_unique<testing::Postgres>(cluster_folder->path);
    std::vector<int> ports;
    std::vector<std::string> cores;
    for (std::size_t at = 0; !server_cores.empty();) {
      const std::size_t slash = server_cores.find('/', at);
      cores.push_back(server_cores.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
      if (slash == std::string::npos) break;
      at = slash + 1;
    }
    for (int i = 0; i < instances; ++i) {
      ports.push_back(testing::free_port());
      std::vector<std::string> a = {"--postgresql", postgres->conninfo(), "--port", std::to_string(ports.back()),
                                    "--mandataire", "127.0.0.1", "--connexions-par-adresse", "100000",
                                    "--salles-par-heure", "100000", "--messages-par-seconde", "1000"};
      if (!thinkers.empty()) a.insert(a.end(), {"--calcul", thinkers});
      std::string program = binary;
      if (static_cast<std::size_t>(i) < cores.size()) {
        a.insert(a.begin(), {"-c", cores[static_cast<std::size_t>(i)], binary});
        program = "/usr/bin/taskset";
      }
      servers.push_back(std::make_unique<ServerProcess>(program, a));
    }
    proxy = std::make_unique<testing::Haproxy>(cluster_folder->path, VAUREL_SOURCE_DIR, ports);
    load.port = proxy->port;
    load.cluster = true;
  }
  ServerProcess& server = *servers[0];
  const int all_rooms = rooms + experts;
  std::vector<std::unique_ptr<Load>> loads;
  for (int i = 0; i < threads; ++i) {
    loads.push_back(std::make_unique<Load>());
    Load& l = *loads.back();
    l.port = load.port;
    l.cluster = load.cluster;
    l.pause_ms = load.pause_ms;
    l.again = duration > 0;
    l.random = make_random(load.random.state + static_cast<std::uint64_t>(i));
    l.groups.resize(experts > 0 ? 2 : 1);
    l.groups[0].level = level;
    if (experts > 0) l.groups[1].level = "expert";
  }
  const auto all_memory = [&] {
    long kib = 0;
    for (auto& one : servers) kib += memory_kib(one->pid);
    return kib;
  };
  const auto all_cpu = [&] {
    double seconds = 0;
    for (auto& one : servers) seconds += cpu_seconds(one->pid);
    return seconds;
  };
  const long base_kib = all_memory();
  const double base_cpu = all_cpu();
  const auto start = Clock::now();

  std::vector<std::unique_ptr<Room>> all;
  int placed_experts = 0;
  for (int r = 0; r < all_rooms; ++r) {
    // The expert's rooms spread among the others, and the rooms among the threads.
    const bool expert = experts > 0 && placed_experts < experts && r % std::max(1, all_rooms / experts) == 0;
    placed_experts += expert;
    Load& l = *loads[static_cast<std::size_t>(r % threads)];
    Group& group = l.groups[expert ? 1 : 0];
    group.rooms += 1;
    l.rooms += 1;
    all.push_back(std::make_unique<Room>(l, group));
    for (int k = 0; k < 3; ++k) all.back()->c[k] = std::make_shared<Connection>(l.io, *all.back(), k);
    json::object create = create_message("humain", {"humain", "humain", "ordinateur", "humain", "ordinateur"},
                                         {device(true, {}), device(false, {0, 1, 3})});
    create["configuration"].as_object()["niveau"] = group.level;
    all.back()->c[0]->start(l.port, json::serialize(create));
  }
  // Each thread's own timers: the time given (once it is over, no device moves any more and the
  // connections close), and how late its loop runs its handlers: a view read late looks like a slow server.
  std::vector<std::unique_ptr<asio::steady_timer>> end_timers, tick_timers;
  std::vector<std::function<void()>> ticks(loads.size());
  for (std::size_t i = 0; i < loads.size(); ++i) {
    Load& l = *loads[i];
    end_timers.push_back(std::make_unique<asio::steady_timer>(l.io));
    tick_timers.push_back(std::make_unique<asio::steady_timer>(l.io));
    if (duration > 0) {
      end_timers[i]->expires_after(std::chrono::seconds(duration));
      end_timers[i]->async_wait([&all, &l](beast::error_code ec) {
        if (ec) return;
        l.stopping = true;
        for (auto& room : all) {
          if (&room->load != &l) continue;
          room->timer.cancel();
          room->over = true;
          for (auto& k : room->c) {
            beast::error_code ignored;
            k->ws.next_layer().close(ignored);
          }
        }
      });
    }
    asio::steady_timer& tick_timer = *tick_timers[i];
    std::function<void()>& tick = ticks[i];
    tick = [&l, &tick_timer, &tick] {
      const Clock::time_point want = Clock::now() + std::chrono::milliseconds(5);
      tick_timer.expires_at(want);
      tick_timer.async_wait([&l, &tick, want](beast::error_code ec) {
        if (ec) return;
        if (l.ready == l.rooms) {
          if (l.measured_from == Clock::time_point{}) l.measured_from = Clock::now();
          l.lag_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - want).count());
        }
        if (!l.stopping && l.finished + l.failures < l.rooms) tick();
      });
    };
    tick();
  }
  // Memory is read while the rooms play, by the first thread.
  std::atomic<long> peak_kib{0};
  Load& first = *loads[0];
  asio::steady_timer probe(first.io);
  std::function<void()> sample = [&] {
    peak_kib = std::max(peak_kib.load(), all_memory());
    if (!first.stopping && first.finished + first.failures < first.rooms) {
      probe.expires_after(std::chrono::milliseconds(200));
      probe.async_wait([&](beast::error_code) { sample(); });
    }
  };
  sample();
  rusage self_before{};
  getrusage(RUSAGE_SELF, &self_before);
  std::vector<std::thread> running;
  for (std::size_t i = 1; i < loads.size(); ++i) running.emplace_back([&l = *loads[i]] { l.io.run(); });
  first.io.run();
  for (std::thread& t : running) t.join();
  rusage self_after{};
  getrusage(RUSAGE_SELF, &self_after);
  const Clock::time_point stop = Clock::now();
  const double wall = std::chrono::duration<double>(stop - start).count();
  // Measured once every thread's rooms are open and playing.
  Clock::time_point measured_from{};
  int finished = 0, failures = 0;
  std::vector<Group> groups(loads[0]->groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) groups[g].level = loads[0]->groups[g].level;
  std::vector<double> lag_ms;
  for (const auto& l : loads) {
    if (l->measured_from == Clock::time_point{}) measured_from = stop;
    measured_from = std::max(measured_from, l->measured_from);
    finished += l->finished;
    failures += l->failures;
    lag_ms.insert(lag_ms.end(), l->lag_ms.begin(), l->lag_ms.end());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const Group& one = l->groups[g];
      groups[g].rooms += one.rooms;
      groups[g].finished += one.finished;
      groups[g].refusals += one.refusals;
      groups[g].decisions += one.decisions;
      groups[g].latencies_ms.insert(groups[g].latencies_ms.end(), one.latencies_ms.begin(), one.latencies_ms.end());
    }
  }
  const double measured =
      measured_from == Clock::time_point{} ? 0 : std::chrono::duration<double>(stop - measured_from).count();
  const double cpu = all_cpu() - base_cpu;
  for (auto& one : servers) one->kill(SIGTERM);
  (void)server;
  std::filesystem::remove_all(data);

  std::printf("salles %d, parties finies %d, échecs %d, en %.1f s (%.1f s une fois toutes en jeu)\n", all_rooms,
              finished, failures, wall, measured);
  std::printf("(mesuré une fois toutes les salles ouvertes et en jeu)\n");
  for (const Group& g : groups) {
    std::printf("%d salles %s : parties finies %d, refus %d, coups %zu ; décisions de l'ordinateur montrées : %ld "
                "(%.1f par seconde)\n",
                g.rooms, g.level.c_str(), g.finished, g.refusals, g.latencies_ms.size(), g.decisions,
                measured > 0 ? static_cast<double>(g.decisions) / measured : 0.0);
    std::printf("  coup -> vue de chaque appareil (réponse de l'ordinateur comprise) : médiane %.2f ms, "
                "99e centile %.2f ms, max %.2f ms\n",
                percentile(g.latencies_ms, 0.5), percentile(g.latencies_ms, 0.99), percentile(g.latencies_ms, 1.0));
  }
  std::printf("mémoire du serveur : %ld Kio au départ, %ld Kio au plus haut, %.1f Kio par salle\n", base_kib,
              peak_kib.load(), static_cast<double>(peak_kib.load() - base_kib) / all_rooms);
  std::printf("processeur du serveur : %.1f s en %.1f s (%.0f %% d'un cœur)\n", cpu, wall, 100 * cpu / wall);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  const double own = seconds(self_after.ru_utime) + seconds(self_after.ru_stime) -
                     seconds(self_before.ru_utime) - seconds(self_before.ru_stime);
  std::printf(
      "processeur du programme de charge : %.1f s (%.0f %% d'un cœur) ; retard de sa boucle : médiane %.2f "
      "ms, 99e centile %.2f ms\n",
      own, 100 * own / wall, percentile(lag_ms, 0.5), percentile(lag_ms, 0.99));
  return failures == 0 ? 0 : 1;
}
