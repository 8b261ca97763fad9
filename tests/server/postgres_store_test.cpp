// The store that several instances share, against a PostgreSQL of the test's own: rooms and every move
// kept, its tables' version, and who holds a room: one instance at a time, the others' writes refused.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <thread>

#include "cluster_process.h"
#include "engine/turns.h"
#include "hub_support.h"
#include "server/postgres_store.h"
#include "server/secrets.h"
#include "server/sqlite_store.h"
#include "server_process.h"

namespace vaurel {
namespace {

using namespace vaurel::testing;
using server::PostgresStore;
using Outcome = PostgresStore::Taking::Outcome;

// One PostgreSQL for the suite, a database of its own for each test.
struct PostgresStoreTest : ::testing::Test {
  static inline std::unique_ptr<ClusterFolder> folder;
  static inline std::unique_ptr<Postgres> postgres;
  static inline int databases = 0;
  std::string conninfo;

  static void SetUpTestSuite() {
    folder = std::make_unique<ClusterFolder>(VAUREL_BUILD_DIR);
    postgres = std::make_unique<Postgres>(folder->path);
  }
  static void TearDownTestSuite() {
    postgres.reset();
    folder.reset();
  }
  void SetUp() override {
    const std::string name = "essai" + std::to_string(++databases);
    sql("CREATE DATABASE " + name, postgres->conninfo());
    conninfo = postgres->conninfo() + " dbname=" + name;
  }
  // The test's own statements, to look at the tables or to change them behind the store's back.
  static std::string sql(const std::string& statement, const std::string& where) {
    PGconn* c = PQconnectdb(where.c_str());
    PGresult* r = PQexec(c, statement.c_str());
    const ExecStatusType status = PQresultStatus(r);
    std::string first = status == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    const std::string error = PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error(error);
    return first;
  }
  std::string sql(const std::string& statement) const { return sql(statement, conninfo); }
};

server::StoredRoom sample_room(const std::string& code) {
  server::StoredRoom r;
  r.code = code;
  r.seed = 0xFEDCBA9876543210ULL;  // above the signed range of PostgreSQL's integers
  r.configuration = GameConfiguration{true, {human, computer, absent, human, computer}, false, true};
  r.configuration.computer_level = ComputerLevel::expert;
  server::Seats f;
  f.fugitive = true;
  server::Seats d;
  d.detectives[0] = d.detectives[3] = true;
  // The creating device's secret; a device that came by its link, with its own secret; one not come yet.
  server::Seats e;
  e.detectives[4] = true;
  const auto hash = [] { return *server::hash_token(server::make_token()); };
  r.devices = {server::Device{f, hash(), std::nullopt, false}, server::Device{d, hash(), hash(), true},
               server::Device{e, std::nullopt, hash(), false}};
  r.created = 100;
  r.last_active = 200;
  server::Action plan{-1, server::ActionKind::detectives_plan, 0, 0};
  plan.plan[1] = Move{57, taxi};
  plan.after = Random{0xF000000000000001ULL, 0x8000000000000003ULL};
  r.actions = {server::Action{-1, server::ActionKind::double_move, 0, 0},
               server::Action{-1, server::ActionKind::move, 57, black_ticket}, plan};
  return r;
}

void expect_same(const server::StoredRoom& a, const server::StoredRoom& b) {
  EXPECT_EQ(a.code, b.code);
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.configuration, b.configuration);
  ASSERT_EQ(a.devices.size(), b.devices.size());
  for (std::size_t i = 0; i < a.devices.size(); ++i) {
    EXPECT_EQ(a.devices[i].seats, b.devices[i].seats);
    const auto same = [](const std::optional<server::TokenHash>& x, const std::optional<server::TokenHash>& y) {
      return x.has_value() == y.has_value() && (!x || server::same_hash(*x, *y));
    };
    EXPECT_TRUE(same(a.devices[i].secret_hash, b.devices[i].secret_hash)) << "device " << i;
    EXPECT_TRUE(same(a.devices[i].link_hash, b.devices[i].link_hash)) << "device " << i;
    EXPECT_EQ(a.devices[i].link_used, b.devices[i].link_used) << "device " << i;
  }
  EXPECT_EQ(a.created, b.created);
  EXPECT_EQ(a.last_active, b.last_active);
  EXPECT_EQ(a.actions, b.actions);
}

TEST_F(PostgresStoreTest, KeepsRoomsAndEveryMoveForTheNextInstanceThatTakesThem) {
  server::StoredRoom room = sample_room("ABCDEFGH");
  {
    PostgresStore a(conninfo, 1);
    a.renew("a");
    a.add_room(room);
    server::Action pass{-1, server::ActionKind::pass, 0, 0};
    pass.after = Random{5, 7};
    // The key refuses a move stored twice: that batch keeps nothing.
    a.begin_batch();
    a.touch(room.code, 250);
    a.add_actions(room.code, 3, {pass}, 300);
    a.add_actions(room.code, 3, {pass}, 301);
    EXPECT_THROW(a.commit_batch(), std::runtime_error);
    EXPECT_EQ(sql("SELECT count(*) FROM actions"), "3");
    EXPECT_EQ(sql("SELECT last_active FROM rooms"), "200");
    a.begin_batch();
    a.add_actions(room.code, 3, {pass, room.actions[1]}, 300);
    a.commit_batch();
    room.actions.push_back(pass);
    room.actions.push_back(room.actions[1]);
    room.last_active = 300;
    a.leave();
  }
  PostgresStore b(conninfo, 2);
  b.renew("b");
  PostgresStore::Taking t = b.take_room(room.code);
  ASSERT_EQ(t.outcome, Outcome::taken);
  expect_same(t.room, room);
  EXPECT_EQ(b.take_room("ZZZZZZZZ").outcome, Outcome::absent);

  // Another game replaces the room's seed and moves in one write.
  server::StoredRoom next = sample_room(room.code);
  next.seed = 42;
  next.actions.resize(1);
  b.replace_room(next);
  b.release(room.code);
  EXPECT_EQ(b.take_room(room.code).room.seed, 42u);
  EXPECT_EQ(b.take_room(room.code).room.actions.size(), 1u);
}

TEST_F(PostgresStoreTest, TablesOfAnotherVersionAreRefusedAndLeftAsTheyAre) {
  { PostgresStore first(conninfo, 1); }
  EXPECT_EQ(sql("SELECT value FROM versions WHERE name = 'schema'"), std::to_string(server::postgres_schema_version));
  EXPECT_EQ(sql("SELECT value FROM versions WHERE name = 'rules'"), std::to_string(rules_version));
  sql("UPDATE versions SET value = value + 1 WHERE name = 'schema'");
  try {
    PostgresStore newer(conninfo, 2);
    ADD_FAILURE() << "tables of a newer server were taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("autre version du serveur"), std::string::npos) << e.what();
  }
  EXPECT_EQ(sql("SELECT value FROM versions WHERE name = 'schema'"),
            std::to_string(server::postgres_schema_version + 1));
}

// Tables whose devices kept one token each (version 1) are brought up to date by the first instance that
// opens them: the creating device's token is its secret, an invited device's the token of its link.
TEST_F(PostgresStoreTest, TablesWhoseDevicesHadOneTokenEachAreBroughtUpToDate) {
  const server::StoredRoom room = sample_room("ABCDEFGH");
  {
    PostgresStore a(conninfo, 1);
    a.renew("a");
    a.add_room(room);
    a.release(room.code);
  }
  server::StoredRoom expected = room;
  sql("UPDATE versions SET value = 1 WHERE name = 'schema'");
  for (std::size_t d = 0; d < room.devices.size(); ++d) {
    const server::TokenHash token = *server::hash_token(server::make_token());
    expected.devices[d] = server::Device{room.devices[d].seats, std::nullopt, std::nullopt, false};
    (d == 0 ? expected.devices[d].secret_hash : expected.devices[d].link_hash) = token;
    const std::string text = server::device_text(room.devices[d]);
    sql("UPDATE devices SET device = '" + text.substr(0, text.find(':') + 1) + server::hash_to_hex(token) +
        "' WHERE number = " + std::to_string(d));
  }
  PostgresStore b(conninfo, 2);
  EXPECT_EQ(sql("SELECT value FROM versions WHERE name = 'schema'"), std::to_string(server::postgres_schema_version));
  EXPECT_EQ(sql("SELECT device FROM devices WHERE number = 1"), server::device_text(expected.devices[1]));
  b.renew("b");
  const PostgresStore::Taking taken = b.take_room(room.code);
  ASSERT_EQ(taken.outcome, Outcome::taken);
  expect_same(taken.room, expected);
}

TEST_F(PostgresStoreTest, ARoomHeldByALiveInstanceIsNotTakenAndADeadOnesIsWhoseWritesAreThenRefused) {
  PostgresStore a(conninfo, 1), b(conninfo, 2);
  a.renew("a");
  b.renew("b");
  const server::StoredRoom room = sample_room("ABCDEFGH");
  a.add_room(room);
  EXPECT_EQ(b.take_room(room.code).outcome, Outcome::elsewhere);
  const server::Action move{-1, server::ActionKind::move, 57, black_ticket};
  a.add_actions(room.code, 3, {move}, 300);

  // a stops renewing: once its time is up, b takes the room with every move a stored.
  sql("UPDATE instances SET alive_until = now() - interval '1 second' WHERE id = 1");
  PostgresStore::Taking t = b.take_room(room.code);
  ASSERT_EQ(t.outcome, Outcome::taken);
  EXPECT_EQ(t.room.actions.size(), 4u);
  // a, only slow, comes back: every write of the room is refused, whatever its kind, alone or in a batch.
  a.renew("a");
  a.begin_batch();
  a.add_actions(room.code, 4, {move}, 400);
  EXPECT_THROW(a.commit_batch(), server::RoomLost);
  EXPECT_THROW(a.add_actions(room.code, 4, {move}, 400), server::RoomLost);
  EXPECT_THROW(a.touch(room.code, 400), server::RoomLost);
  EXPECT_THROW(a.replace_room(room), server::RoomLost);
  EXPECT_THROW(a.remove_room(room.code), server::RoomLost);
  // What a refused batch goes back to: the room as stored for its holder, nothing for the one that lost it.
  EXPECT_FALSE(a.load_room(room.code));
  ASSERT_TRUE(b.load_room(room.code));
  EXPECT_EQ(b.load_room(room.code)->actions.size(), 4u);
  a.release(room.code);  // lets go of nothing it does not hold
  EXPECT_EQ(a.take_room(room.code).outcome, Outcome::elsewhere);
  b.add_actions(room.code, 4, {move}, 400);
  EXPECT_EQ(sql("SELECT count(*) FROM actions"), "5");

  // A clean stop frees its rooms at once.
  b.leave();
  EXPECT_EQ(a.take_room(room.code).outcome, Outcome::taken);
}

TEST_F(PostgresStoreTest, OfInstancesRacingForOneRoomOneTakesIt) {
  {
    PostgresStore maker(conninfo, 100);
    maker.renew("maker");
    maker.add_room(sample_room("ABCDEFGH"));
    maker.leave();
  }
  for (int round = 0; round < 5; ++round) {
    constexpr int racers = 6;
    std::vector<std::unique_ptr<PostgresStore>> stores;
    for (int i = 0; i < racers; ++i) {
      stores.push_back(std::make_unique<PostgresStore>(conninfo, static_cast<std::uint64_t>(round * 10 + i + 1)));
      stores.back()->renew("racer");
    }
    std::atomic<int> ready = 0, taken = 0, elsewhere = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < racers; ++i) {
      threads.emplace_back([&, i] {
        ++ready;
        while (ready < racers) std::this_thread::yield();
        const Outcome o = stores[static_cast<std::size_t>(i)]->take_room("ABCDEFGH").outcome;
        (o == Outcome::taken ? taken : elsewhere)++;
      });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(taken, 1) << "round " << round;
    EXPECT_EQ(elsewhere, racers - 1) << "round " << round;
    for (auto& s : stores) s->leave();
  }
}

TEST_F(PostgresStoreTest, AfterPostgresqlRestartsTheStoreConnectsAgain) {
  PostgresStore a(conninfo, 1);
  a.renew("a");
  a.add_room(sample_room("ABCDEFGH"));
  postgres->stop(SIGINT);
  EXPECT_THROW(a.add_actions("ABCDEFGH", 3, {server::Action{}}, 300), std::runtime_error);
  postgres->start();
  a.renew("a");
  a.add_actions("ABCDEFGH", 3, {server::Action{-1, server::ActionKind::pass, 0, 0}}, 300);
  EXPECT_EQ(sql("SELECT count(*) FROM actions"), "4");
  // Restarted while the store was idle: its first write finds the connection closed, and connects again.
  postgres->stop(SIGINT);
  postgres->start();
  a.add_actions("ABCDEFGH", 4, {server::Action{-1, server::ActionKind::pass, 0, 0}}, 400);
  EXPECT_EQ(sql("SELECT count(*) FROM actions"), "5");
}

// The rooms last played 30 days ago or earlier that no live instance holds are removed with their
// devices and moves; those played later, and those a live instance holds (it removes them itself), stay.
TEST_F(PostgresStoreTest, IdleRoomsThatNoLiveInstanceHoldsAreRemoved) {
  PostgresStore a(conninfo, 1), b(conninfo, 2), dead(conninfo, 3);
  a.renew("a");
  b.renew("b");
  dead.renew("dead");
  struct Case {
    const char* code;
    PostgresStore* holder;  // none: let go of
    std::int64_t last_active;
    bool kept;
  };
  const std::int64_t before = 1000;
  const Case cases[] = {
      {"AAAAAAAA", nullptr, before - 500, false}, {"BBBBBBBB", nullptr, before, false},
      {"CCCCCCCC", nullptr, before + 1, true},    {"DDDDDDDD", &b, before - 500, true},
      {"EEEEEEEE", &a, before - 500, true},       {"FFFFFFFF", &dead, before - 500, false},
  };
  for (const Case& c : cases) {
    server::StoredRoom room = sample_room(c.code);
    room.last_active = c.last_active;
    PostgresStore& maker = c.holder ? *c.holder : a;
    maker.add_room(room);
    if (!c.holder) maker.release(c.code);
  }
  sql("UPDATE instances SET alive_until = now() - interval '1 second' WHERE id = 3");
  EXPECT_EQ(b.remove_idle_rooms(before), 3);
  for (const Case& c : cases) {
    EXPECT_EQ(sql("SELECT count(*) FROM rooms WHERE code = '" + std::string(c.code) + "'"), c.kept ? "1" : "0")
        << c.code;
  }
  EXPECT_EQ(sql("SELECT count(DISTINCT code) FROM actions"), "3");
  EXPECT_EQ(sql("SELECT count(DISTINCT code) FROM devices"), "3");
}

// A server on the shared store removes them as it starts, and every hour after.
TEST_F(PostgresStoreTest, AServerRemovesTheIdleRoomsNoInstanceHolds) {
  {
    PostgresStore maker(conninfo, 1);
    maker.renew("maker");
    server::StoredRoom room = sample_room("ABCDEFGH");
    room.last_active = 100;  // long ago
    maker.add_room(room);
    maker.add_room(sample_room("HGFEDCBA"));
    sql("UPDATE rooms SET last_active = extract(epoch FROM now())::bigint WHERE code = 'HGFEDCBA'");
    maker.leave();
  }
  ServerProcess instance(VAUREL_SERVER_BINARY,
                         {"--postgresql", conninfo, "--port", std::to_string(free_port())});
  EXPECT_TRUE(wait_until([&] { return sql("SELECT count(*) FROM rooms") == "1"; }, 10));
  EXPECT_EQ(sql("SELECT code FROM rooms"), "HGFEDCBA");
}

}  // namespace
}  // namespace vaurel
