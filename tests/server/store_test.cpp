#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "hub_support.h"
#include "server/protocol.h"
#include "server/sqlite_store.h"
#include "support/test_seed.h"

namespace vaurel {
namespace {

using namespace vaurel::testing;
namespace fs = std::filesystem;

struct Folder {
  fs::path path;
  Folder() {
    char name[] = "/tmp/vaurel-store-XXXXXX";
    path = ::mkdtemp(name);
  }
  ~Folder() { fs::remove_all(path); }
};

server::StoredRoom sample_room() {
  server::StoredRoom r;
  r.code = "ABCDEFGH";
  r.seed = 0xFEDCBA9876543210ULL;  // above the signed range of SQLite's integers
  r.configuration = GameConfiguration{true, {human, computer, absent, human, computer}, false, true};
  server::Seats f;
  f.fugitive = true;
  server::Seats d;
  d.detectives[0] = d.detectives[3] = true;
  r.devices = {server::Device{f, *server::hash_token(server::make_token())},
               server::Device{d, *server::hash_token(server::make_token())}};
  r.created = 100;
  r.last_active = 200;
  r.actions = {server::Action{-1, server::ActionKind::double_move, 0, 0},
               server::Action{-1, server::ActionKind::move, 57, black_ticket}};
  return r;
}

void expect_same(const server::StoredRoom& a, const server::StoredRoom& b) {
  EXPECT_EQ(a.code, b.code);
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.configuration, b.configuration);
  ASSERT_EQ(a.devices.size(), b.devices.size());
  for (std::size_t i = 0; i < a.devices.size(); ++i) {
    EXPECT_EQ(a.devices[i].seats, b.devices[i].seats);
    EXPECT_TRUE(server::same_hash(a.devices[i].token_hash, b.devices[i].token_hash));
  }
  EXPECT_EQ(a.created, b.created);
  EXPECT_EQ(a.last_active, b.last_active);
  EXPECT_EQ(a.actions, b.actions);
}

TEST(SqliteStore, KeepsRoomsAndMovesAcrossReopeningInWalMode) {
  Folder folder;
  server::StoredRoom room = sample_room();
  {
    server::SqliteStore store(folder.path);
    store.add_room(room);
    const server::Action third{2, server::ActionKind::move, 12, taxi};
    store.add_action(room.code, 2, third, 300);
    room.actions.push_back(third);
    room.last_active = 300;
    // The same place twice is refused, and changes nothing.
    EXPECT_THROW(store.add_action(room.code, 2, third, 400), std::runtime_error);
  }
  server::SqliteStore store(folder.path);
  const std::vector<server::StoredRoom> loaded = store.load_rooms();
  ASSERT_EQ(loaded.size(), 1u);
  expect_same(loaded[0], room);
  store.remove_room(room.code);
  EXPECT_TRUE(store.load_rooms().empty());

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder.path / server::store_file_name).c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
  sqlite3_finalize(s);
  sqlite3_close(db);
}

// A room is removed 30 days after its last move, not after its creation: on the running server, and on
// one started again on the same data folder.
TEST(SqliteStore, ARoomGoesThirtyDaysAfterItsLastMoveAcrossARestartToo) {
  Folder folder;
  HubFixture t;
  auto store = std::make_unique<server::SqliteStore>(folder.path);
  t.hub.store = store.get();
  t.send(1, create_message("ordinateur", {"humain", "absent", "absent", "absent", "absent"},
                           {device(false, {0})}));
  const std::string room = text_of(t.inbox.at(1).front(), "salle");
  t.now += 20LL * 24 * 3600;
  Random random = make_random(4);
  t.send(1, *choose_move(t.last(1), random));
  ASSERT_EQ(text_of(t.last(1), "type"), "vue");
  const std::int64_t just_before = t.now + server::idle_room_seconds - 1;
  server::ConnectionId watcher = 100;
  const auto watched = [&](server::Hub& hub) {
    const server::Reply r = server::receive(
        hub, ++watcher, json::serialize(json::object{{"v", 1}, {"type", "regarder"}, {"salle", room}}),
        t.now);
    const json::object answer = json::parse(r.messages.at(0).text).as_object();
    return text_of(answer, "type") == "vue";
  };
  EXPECT_TRUE(server::remove_idle_rooms(t.hub, just_before).empty());
  EXPECT_TRUE(watched(t.hub)) << "the running server removed the room counting from its creation";

  t.hub.store = nullptr;
  store = std::make_unique<server::SqliteStore>(folder.path);
  server::Hub restarted;
  restarted.board = &t.board;
  restarted.store = store.get();
  EXPECT_TRUE(server::load_rooms(restarted).empty());
  server::remove_idle_rooms(restarted, just_before);
  EXPECT_TRUE(watched(restarted)) << "the restarted server removed the room counting from its creation";
  server::remove_idle_rooms(restarted, just_before + 1);
  EXPECT_FALSE(watched(restarted));
  EXPECT_TRUE(store->load_rooms().empty());
}

// Another game in a room: its new seed and no moves in place of the old game's, and nothing left of them.
TEST(SqliteStore, AnotherGameReplacesTheRoomsSeedAndMoves) {
  Folder folder;
  const server::StoredRoom room = sample_room();
  server::StoredRoom next = room;
  next.seed = 12345;
  next.actions.clear();
  next.last_active = 500;
  {
    server::SqliteStore store(folder.path);
    store.add_room(room);
    store.replace_room(next);
  }
  server::SqliteStore store(folder.path);
  const std::vector<server::StoredRoom> loaded = store.load_rooms();
  ASSERT_EQ(loaded.size(), 1u);
  expect_same(loaded[0], next);
}

TEST(SqliteStore, ABatchIsSeenWholeOnceCommittedAndAFailedWriteInsideItIsUndoneAlone) {
  Folder folder;
  server::SqliteStore store(folder.path);
  server::StoredRoom room = sample_room();
  store.add_room(room);
  server::SqliteStore reader(folder.path);  // another connection: sees only what was committed
  store.begin_batch();
  const server::Action third{2, server::ActionKind::move, 12, taxi};
  store.add_action(room.code, 2, third, 300);
  EXPECT_THROW(store.add_action(room.code, 2, third, 301), std::runtime_error);
  server::StoredRoom other = sample_room();
  other.code = "HGFEDCBA";
  store.add_room(other);
  EXPECT_EQ(reader.load_rooms().size(), 1u);
  EXPECT_EQ(reader.load_rooms()[0].actions.size(), 2u);
  store.commit_batch();
  const std::vector<server::StoredRoom> after = reader.load_rooms();
  ASSERT_EQ(after.size(), 2u);
  room.actions.push_back(third);
  room.last_active = 300;
  expect_same(after[0], room);
  expect_same(after[1], other);
}

// The computer's level is kept with the room; rooms stored before the levels existed, whose
// configuration has no level, come back at débutant.
TEST(SqliteStore, KeepsTheComputersLevelAndReadsRoomsStoredWithoutOneAsDebutant) {
  Folder folder;
  {
    server::SqliteStore store(folder.path);
    for (ComputerLevel level : {ComputerLevel::debutant, ComputerLevel::confirme, ComputerLevel::expert}) {
      server::StoredRoom room = sample_room();
      room.code = "LEVEL00" + std::to_string(static_cast<int>(level));
      room.configuration.computer_level = level;
      store.add_room(room);
    }
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder.path / server::store_file_name).c_str(), &db), SQLITE_OK);
  // The row exactly as the server wrote it before the levels.
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO rooms VALUES ('OLDROOM2', 5, 'c10222bl', 100, 200)", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  server::SqliteStore store(folder.path);
  const std::vector<server::StoredRoom> loaded = store.load_rooms();
  ASSERT_EQ(loaded.size(), 4u);
  EXPECT_EQ(loaded[0].configuration.computer_level, ComputerLevel::debutant);
  EXPECT_EQ(loaded[1].configuration.computer_level, ComputerLevel::confirme);
  EXPECT_EQ(loaded[2].configuration.computer_level, ComputerLevel::expert);
  const GameConfiguration old{false, {human, absent, computer, computer, computer}, true, true};
  EXPECT_EQ(loaded[3].code, "OLDROOM2");
  EXPECT_EQ(loaded[3].configuration, old);
}

TEST(SqliteStore, AFolderThatCannotBeOpenedIsSaidSo) {
  try {
    server::SqliteStore store("/nonexistent/vaurel");
    FAIL() << "opened";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("impossible d'ouvrir /nonexistent/vaurel/"), std::string::npos);
  }
}

// A server's life in a child process: a room of human detectives and a computer fugitive, each
// accepted move reported on the pipe once the hub has answered, until the parent kills it.
[[noreturn]] void play_until_killed(const fs::path& folder, int report, std::uint64_t seed) {
  HubFixture t;
  server::SqliteStore store(folder);
  t.hub.store = &store;
  Random random = make_random(seed);
  t.send(1, create_message("ordinateur", {"humain", "humain", "ordinateur", "absent", "humain"},
                           {device(false, {0, 1, 4})}));
  const std::string code = text_of(t.inbox.at(1).front(), "salle");
  const std::string token = text_of(t.inbox.at(1).front(), "jeton");
  if (::write(report, (code + token + "\n").data(), 41) != 41) ::_exit(3);
  for (;;) {
    const json::object& view = t.last(1);
    if (!view.contains("a_jouer")) ::_exit(0);  // the game is over
    const json::array& ds = view.at("a_jouer").at("detectives").as_array();
    const json::object& d =
        ds[static_cast<std::size_t>(draw_below(random, static_cast<int>(ds.size())))].as_object();
    for (const auto& [ticket, stations] : d.at("destinations").as_object()) {
      if (stations.as_array().empty()) continue;
      t.send(1, json::object{{"v", 1},
                             {"type", "jouer"},
                             {"joueur", d.at("numero")},
                             {"action", "deplacer"},
                             {"station", stations.as_array()[0]},
                             {"ticket", ticket}});
      break;
    }
    const std::string told = std::to_string(t.hub.rooms.at(code).actions.size()) + "\n";
    if (::write(report, told.data(), told.size()) < 0) ::_exit(3);
  }
}

TEST(SqliteStore, AServerKilledAtAnyMomentKeepsEveryMoveItTold) {
  const std::uint64_t seed = test_seed();
  Random random = make_random(seed);
  for (int round = 0; round < 8; ++round) {
    Folder folder;
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(channel[0]);
      play_until_killed(folder.path, channel[1], seed + static_cast<std::uint64_t>(round));
    }
    ::close(channel[1]);
    FILE* in = ::fdopen(channel[0], "r");
    char line[128];
    ASSERT_TRUE(std::fgets(line, sizeof line, in));
    const std::string code(line, 8), token(line + 8, 32);
    long told = 0;
    const int wait_for = draw_below(random, 12);
    for (int i = 0; i < wait_for && std::fgets(line, sizeof line, in); ++i) told = std::atol(line);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    std::fclose(in);

    // Restarted: the room is where it was, and its device takes its seat back.
    HubFixture restarted;
    server::SqliteStore store(folder.path);
    restarted.hub.store = &store;
    EXPECT_TRUE(server::load_rooms(restarted.hub).empty());
    ASSERT_EQ(restarted.hub.rooms.count(code), 1u);
    EXPECT_GE(static_cast<long>(restarted.hub.rooms.at(code).actions.size()), told) << "round " << round;
    restarted.send(7, json::object{{"v", 1}, {"type", "rejoindre"}, {"salle", code}, {"jeton", token}});
    EXPECT_EQ(text_of(restarted.last(7), "type"), "vue");
  }
}

}  // namespace
}  // namespace vaurel
