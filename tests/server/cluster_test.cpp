// Three vaurel-serveur instances sharing a PostgreSQL of the test's own, behind HAProxy with the
// repository's configuration, all on 127.0.0.1: whole games played through the proxy, and the instance
// holding rooms in progress killed with SIGKILL, its rooms taken up by the others with no move lost that
// any device was told of, and nothing of the fugitive's hidden station told to his opponents.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <future>
#include <set>

#include "cluster_process.h"
#include "hub_support.h"
#include "secrecy_check.h"
#include "server/postgres_store.h"
#include "server_process.h"
#include "support/test_seed.h"

namespace vaurel {
namespace {

using namespace vaurel::testing;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What the page does: it opens the room's address and shows its token (or asks to watch), and tries
// again while the room is held by an instance that has not let go of it yet, or while no instance
// answers. The connection and its first view, or nothing once `seconds` have passed.
std::unique_ptr<Client> enter(int proxy, const std::string& code, const json::object& hello,
                              std::optional<json::object>& view, double seconds = 30) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    auto c = std::make_unique<Client>();
    if (!c->connect(proxy, {}, {}, "/jeu?salle=" + code) && c->send(hello)) {
      view = c->read();
      if (view && text_of(*view, "type") == "vue") return c;
      // A token refused is no reason to try again.
      if (view && (text_of(*view, "code") == "jeton_invalide" || text_of(*view, "code") == "salle_inconnue")) {
        ADD_FAILURE() << code << ": " << json::serialize(*view);
        return nullptr;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ADD_FAILURE() << code << ": " << (view ? json::serialize(*view) : "no answer");
  view.reset();
  return nullptr;
}

json::object join(const std::string& code, const std::string& token) {
  return {{"v", 1}, {"type", "rejoindre"}, {"salle", code}, {"jeton", token}};
}
json::object watch(const std::string& code) { return {{"v", 1}, {"type", "regarder"}, {"salle", code}}; }

// A room of a human fugitive on one device and human detectives on another beside a computer one, with
// a watcher, every device through the proxy; the secrecy of his station checked in every view his
// opponents get.
struct ClusterGame {
  int proxy;
  std::string room, fugitive_token, detectives_token;
  std::unique_ptr<Client> fugitive, detectives, watcher;
  std::optional<json::object> last_fugitive, last_detectives, last_watcher;
  Secrets secrets;
  int turn_start = 0;
  std::string leak;

  explicit ClusterGame(int proxy) : proxy(proxy) {
    Client creator;  // any instance makes the room
    EXPECT_FALSE(creator.connect(proxy));
    creator.send(create_message("humain", {"humain", "ordinateur", "humain", "absent", "absent"},
                                {device(true, {}), device(false, {0, 2})}));
    const std::optional<json::object> created = creator.read();
    if (!created || text_of(*created, "type") != "salle_creee") {
      ADD_FAILURE() << "no room made";
      return;
    }
    room = text_of(*created, "salle");
    fugitive_token = text_of(*created, "jeton");
    detectives_token = std::string(created->at("invitations").as_array()[0].at("jeton").as_string());
    creator.close();  // and goes to the room's own address, as the page does
    reconnect();
  }
  bool reconnect() {
    for (auto* c : {&fugitive, &detectives, &watcher}) {
      if (*c) (*c)->close();
      c->reset();
    }
    fugitive = enter(proxy, room, join(room, fugitive_token), last_fugitive);
    detectives = enter(proxy, room, join(room, detectives_token), last_detectives);
    // Come by the invitation's link, the device shows its own secret from then on.
    if (detectives && !detectives->seat_token.empty()) detectives_token = detectives->seat_token;
    watcher = enter(proxy, room, watch(room), last_watcher);
    if (!fugitive || !detectives || !watcher) return false;
    note();
    return true;
  }
  bool over() const { return last_watcher && text_of(*last_watcher, "tour") == "fin"; }
  // Where he stood after each of his moves, as his own device saw it: at the end of each turn, and for a
  // double move's first leg, from the legs played so far.
  void note() {
    if (last_fugitive && text_of(*last_fugitive, "type") == "vue") {
      const json::object& f = last_fugitive->at("vaurel").as_object();
      if (fugitive_turn_goes_on(*last_fugitive)) {
        const json::array& legs = last_fugitive->at("a_jouer").at("etapes_jouees").as_array();
        for (std::size_t i = 0; i < legs.size(); ++i) {
          secrets.station_at_move[turn_start + static_cast<int>(i) + 1] =
              static_cast<int>(legs[i].at("station").as_int64());
        }
      } else if (f.contains("station")) {
        turn_start = static_cast<int>(last_fugitive->at("coups_joues").as_int64());
        secrets.station_at_move[turn_start] = static_cast<int>(f.at("station").as_int64());
      }
    }
    for (const auto* m : {&last_detectives, &last_watcher}) {
      if (*m && leak.empty()) leak = check_public_message(**m, secrets);
    }
  }
  // One move of whoever must play; each connection then hears of it. `patient`: a move refused with
  // `stockage` (the store not yet taking writes again) is sent again, as the player is asked to, for a
  // few seconds.
  bool step(Random& random, bool patient = false) {
    Client* mover = fugitive.get();
    std::optional<json::object> move = choose_move(*last_fugitive, random);
    if (!move) {
      mover = detectives.get();
      move = choose_move(*last_detectives, random);
    }
    if (!move || !mover->send(*move)) {
      ADD_FAILURE() << "no move in " << json::serialize(*last_fugitive) << "\nnor in " << json::serialize(*last_detectives);
      return false;
    }
    std::optional<json::object>& answer = mover == fugitive.get() ? last_fugitive : last_detectives;
    for (const auto end = Clock::now() + std::chrono::seconds(10);;) {
      answer = mover->read();
      if (!patient || !answer || text_of(*answer, "code") != "stockage" || Clock::now() > end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      mover->send(*move);
    }
    if (mover == fugitive.get() && last_fugitive && fugitive_turn_goes_on(*last_fugitive)) {
      note();
      return true;
    }
    if (mover == fugitive.get()) {
      last_detectives = detectives->read();
    } else {
      last_fugitive = fugitive->read();
    }
    last_watcher = watcher->read();
    note();
    if (last_fugitive && last_detectives && last_watcher && text_of(*last_watcher, "type") == "vue") return true;
    ADD_FAILURE() << "after " << json::serialize(*move) << ": "
                  << (last_fugitive ? json::serialize(*last_fugitive) : "nothing") << "\n"
                  << (last_watcher ? json::serialize(*last_watcher) : "nothing");
    return false;
  }
};

struct Cluster : ::testing::Test {
  ClusterFolder folder{VAUREL_BUILD_DIR};
  Postgres postgres{folder.path};
  std::vector<int> ports;
  std::vector<std::unique_ptr<ServerProcess>> instances;
  std::unique_ptr<Haproxy> proxy;

  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      ports.push_back(free_port());
      start(static_cast<std::size_t>(i));
    }
    proxy = std::make_unique<Haproxy>(folder.path, VAUREL_SOURCE_DIR, ports);
  }
  void start(std::size_t i) {
    instances.resize(std::max(instances.size(), i + 1));
    instances[i] = std::make_unique<ServerProcess>(
        VAUREL_SERVER_BINARY,
        std::vector<std::string>{"--postgresql", postgres.conninfo(), "--port", std::to_string(ports[i]),
                                 "--mandataire", "127.0.0.1", "--salles-par-heure", "1000",
                                 "--connexions-par-adresse", "200", "--messages-par-seconde", "200"});
  }
  // Stopped cleanly, each instance lets go of its rooms and ends without a fault.
  void TearDown() override {
    for (auto& i : instances) {
      if (i && i->pid > 0) {
        EXPECT_EQ(i->kill(SIGTERM), 0);
      }
    }
  }
  // Which instance holds the room now, by the address it gave the store; -1 for none.
  int holder(const std::string& code) {
    const std::string address =
        sql("SELECT i.address FROM rooms r JOIN instances i ON i.id = r.owner WHERE r.code = $1", code);
    for (std::size_t i = 0; i < ports.size(); ++i) {
      if (address == "127.0.0.1:" + std::to_string(ports[i])) return static_cast<int>(i);
    }
    return -1;
  }
  std::string sql(const std::string& statement, const std::string& value) {
    PGconn* c = PQconnectdb(postgres.conninfo().c_str());
    const char* values[] = {value.c_str()};
    PGresult* r = PQexecParams(c, statement.c_str(), 1, nullptr, values, nullptr, nullptr, 0);
    std::string first = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    PQfinish(c);
    return first;
  }
};

TEST_F(Cluster, WholeGamesAcrossThreeInstancesKeepTheFugitivesSecret) {
  Random random = make_random(test_seed());
  std::vector<std::unique_ptr<ClusterGame>> games;
  // Each room is held by the instance its code leads to; six rooms at least, more while they happen to
  // lead to one instance only (the codes are drawn at random), so that the games are played on several.
  std::set<int> holders;
  for (int g = 0; g < 6 || (holders.size() < 2 && g < 16); ++g) {
    games.push_back(std::make_unique<ClusterGame>(proxy->port));
    ASSERT_TRUE(games.back()->watcher) << "game " << g;
    holders.insert(holder(games.back()->room));
  }
  EXPECT_FALSE(holders.count(-1));
  EXPECT_GE(holders.size(), 2u);
  for (bool playing = true; playing;) {
    playing = false;
    for (std::size_t g = 0; g < games.size(); ++g) {
      ClusterGame& game = *games[g];
      if (game.over()) continue;
      playing = true;
      ASSERT_TRUE(game.step(random)) << "game " << g;
      ASSERT_EQ(game.leak, "") << "game " << g;
    }
  }
  for (auto& game : games) EXPECT_TRUE(game->last_watcher->at("fin").as_object().contains("station_vaurel"));
}

TEST_F(Cluster, TheRoomsOfAKilledInstanceGoOnElsewhereWithNoMoveLost) {
  Random random = make_random(test_seed());
  std::vector<std::unique_ptr<ClusterGame>> games;
  for (int g = 0; g < 6; ++g) {
    games.push_back(std::make_unique<ClusterGame>(proxy->port));
    ASSERT_TRUE(games.back()->watcher) << "game " << g;
  }
  for (auto& game : games) {
    for (int s = 3 + draw_below(random, 6); s > 0 && !game->over(); --s) ASSERT_TRUE(game->step(random));
  }
  const int dead = holder(games[0]->room);
  ASSERT_GE(dead, 0);
  std::vector<json::object> before;
  for (auto& game : games) before.push_back(*game->last_detectives);
  instances[static_cast<std::size_t>(dead)]->kill(SIGKILL);
  const auto killed = Clock::now();

  std::vector<double> back;  // seconds until a dead instance's room shows its view again
  for (std::size_t g = 0; g < games.size(); ++g) {
    ClusterGame& game = *games[g];
    const bool moved = holder(game.room) == dead;
    ASSERT_TRUE(game.reconnect()) << "game " << g;
    if (moved) back.push_back(std::chrono::duration<double>(Clock::now() - killed).count());
    // Every move any device was told of is there, and nothing more.
    EXPECT_EQ(*game.last_detectives, before[g]) << "game " << g;
    EXPECT_NE(holder(game.room), dead) << "game " << g;
  }
  ASSERT_FALSE(back.empty());
  std::printf("cluster: %zu rooms of the killed instance shown again after %.2f s at most\n", back.size(),
              *std::max_element(back.begin(), back.end()));
  // The dead instance's rooms free within the lease and the proxy's checks, and the page's retries.
  EXPECT_LT(*std::max_element(back.begin(), back.end()), server::lease_seconds + 5.0);
  for (bool playing = true; playing;) {
    playing = false;
    for (std::size_t g = 0; g < games.size(); ++g) {
      ClusterGame& game = *games[g];
      if (game.over()) continue;
      playing = true;
      ASSERT_TRUE(game.step(random)) << "game " << g;
      ASSERT_EQ(game.leak, "") << "game " << g;
    }
  }
  // Started again, the instance serves its share of the codes once more.
  start(static_cast<std::size_t>(dead));
  for (auto& game : games) {
    std::optional<json::object> view;
    EXPECT_TRUE(enter(proxy->port, game->room, watch(game->room), view)) << game->room;
  }
}

// PostgreSQL stops under play and starts again: the moves sent meanwhile are refused (`stockage`) or
// their connections closed, nothing any device was told of is lost, and the games go on once it is back.
TEST_F(Cluster, PostgresqlRestartedUnderPlayLosesNoMoveAndPlayGoesOn) {
  Random random = make_random(test_seed());
  std::vector<std::unique_ptr<ClusterGame>> games;
  for (int g = 0; g < 4; ++g) {
    games.push_back(std::make_unique<ClusterGame>(proxy->port));
    ASSERT_TRUE(games.back()->watcher) << "game " << g;
  }
  for (auto& game : games) {
    for (int s = 2 + draw_below(random, 4); s > 0 && !game->over(); --s) ASSERT_TRUE(game->step(random));
  }
  std::vector<json::object> before;
  for (auto& game : games) before.push_back(*game->last_detectives);
  const auto stopping = Clock::now();
  postgres.stop(SIGINT);
  // A move now is not kept: it is refused, or its connection closes; either way the room's view is the
  // one before it.
  int refused = 0;
  for (auto& game : games) {
    if (game->over()) continue;
    Client* mover = game->fugitive.get();
    std::optional<json::object> move = choose_move(*game->last_fugitive, random);
    if (!move) {
      mover = game->detectives.get();
      move = choose_move(*game->last_detectives, random);
    }
    ASSERT_TRUE(move);
    mover->send(*move);
    const std::optional<json::object> answer = mover->read();
    if (answer) {
      EXPECT_EQ(text_of(*answer, "code"), "stockage") << json::serialize(*answer);
      ++refused;
    }
  }
  // Down for longer than the instances' leases: they must take their rooms up again all the same.
  std::this_thread::sleep_until(stopping + std::chrono::seconds(server::lease_seconds + 1));
  const double down = std::chrono::duration<double>(Clock::now() - stopping).count();
  postgres.start();
  const auto started = Clock::now();
  for (std::size_t g = 0; g < games.size(); ++g) {
    ClusterGame& game = *games[g];
    ASSERT_TRUE(game.reconnect()) << "game " << g;
    EXPECT_EQ(*game.last_detectives, before[g]) << "game " << g;
  }
  // Every game plays its next move, once the store takes writes again.
  for (std::size_t g = 0; g < games.size(); ++g) {
    if (!games[g]->over()) {
      ASSERT_TRUE(games[g]->step(random, true)) << "game " << g;
    }
  }
  std::printf("cluster: %d moves refused with stockage (the other connections closed) while PostgreSQL was "
              "down %.2f s; every game played again %.2f s after it was back\n",
              refused, down, std::chrono::duration<double>(Clock::now() - started).count());
  for (bool playing = true; playing;) {
    playing = false;
    for (std::size_t g = 0; g < games.size(); ++g) {
      ClusterGame& game = *games[g];
      if (game.over()) continue;
      playing = true;
      ASSERT_TRUE(game.step(random)) << "game " << g;
      ASSERT_EQ(game.leak, "") << "game " << g;
    }
  }
}

// Two devices of one room that no instance holds reach two instances at once (past the proxy): one
// instance takes the room, the other refuses it until it is let go.
TEST_F(Cluster, OfTwoInstancesRacingForARoomOnlyOneTakesIt) {
  for (int round = 0; round < 4; ++round) {
    ClusterGame game(proxy->port);
    ASSERT_TRUE(game.watcher);
    game.fugitive->close();
    game.detectives->close();
    game.watcher->close();
    ASSERT_TRUE(wait_until([&] { return holder(game.room) < 0; }, 10)) << "the room is never let go";
    Client a, b;
    ASSERT_FALSE(a.connect(ports[1]));
    ASSERT_FALSE(b.connect(ports[2]));
    a.send(join(game.room, game.fugitive_token));
    b.send(join(game.room, game.detectives_token));
    const std::optional<json::object> to_a = a.read(), to_b = b.read();
    ASSERT_TRUE(to_a && to_b) << (to_a ? json::serialize(*to_a) : "nothing") << " / " << (to_b ? json::serialize(*to_b) : "nothing");
    const int views = (text_of(*to_a, "type") == "vue") + (text_of(*to_b, "type") == "vue");
    EXPECT_EQ(views, 1) << json::serialize(*to_a) << "\n" << json::serialize(*to_b);
    const json::object& refused = text_of(*to_a, "type") == "vue" ? *to_b : *to_a;
    EXPECT_EQ(text_of(refused, "code"), "salle_ailleurs");
    EXPECT_EQ(holder(game.room), text_of(*to_a, "type") == "vue" ? 1 : 2);
  }
}

// Taking a room reads the store off the network thread: while PostgreSQL holds the room's row back, the
// device that asked for it waits, and the instance's other rooms play on.
TEST_F(Cluster, WhileARoomIsTakenTheInstancesOtherRoomsPlayOn) {
  Random random = make_random(test_seed());
  ClusterGame waiting(ports[0]), playing(ports[0]);  // both on one instance, past the proxy
  ASSERT_TRUE(waiting.watcher && playing.watcher);
  waiting.fugitive->close();
  waiting.detectives->close();
  waiting.watcher->close();
  ASSERT_TRUE(wait_until([&] { return holder(waiting.room) < 0; }, 10)) << "the room is never let go";
  // Closed however the test ends, which lets go of the row.
  std::unique_ptr<PGconn, void (*)(PGconn*)> lock(PQconnectdb(postgres.conninfo().c_str()), PQfinish);
  const char* values[] = {waiting.room.c_str()};
  PQclear(PQexec(lock.get(), "BEGIN"));
  PGresult* locked = PQexecParams(lock.get(), "SELECT 1 FROM rooms WHERE code = $1 FOR UPDATE", 1, nullptr,
                                  values, nullptr, nullptr, 0);
  ASSERT_EQ(PQntuples(locked), 1);
  PQclear(locked);
  Client asking;
  ASSERT_FALSE(asking.connect(ports[0]));
  asking.send(join(waiting.room, waiting.fugitive_token));
  ASSERT_TRUE(wait_until(
      [&] {
        return sql("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND query LIKE $1",
                   "UPDATE rooms%") == "1";
      },
      10))
      << "the instance never waits on the row";
  auto moves = std::async(std::launch::async, [&] {
    for (int m = 0; m < 3 && !playing.over(); ++m) {
      if (!playing.step(random)) return false;
    }
    return true;
  });
  const bool played = moves.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  lock.reset();
  EXPECT_TRUE(played) << "the other room waited for the room being taken";
  EXPECT_TRUE(moves.get());
  const std::optional<json::object> view = asking.read();
  ASSERT_TRUE(view);
  EXPECT_EQ(text_of(*view, "type"), "vue") << json::serialize(*view);
  EXPECT_EQ(holder(waiting.room), 0);
}

}  // namespace
}  // namespace vaurel
