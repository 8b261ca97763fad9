#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "fixtures/room_summary.h"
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
  // The creating device's secret; a device that came by its link, with its own secret; one not come yet.
  server::Seats e;
  e.detectives[1] = true;
  const auto hash = [] { return *server::hash_token(server::make_token()); };
  r.devices = {server::Device{f, hash(), std::nullopt, false}, server::Device{d, hash(), hash(), true},
               server::Device{e, std::nullopt, hash(), false}};
  r.created = 100;
  r.last_active = 200;
  r.actions = {server::Action{-1, server::ActionKind::double_move, 0, 0},
               server::Action{-1, server::ActionKind::move, 57, black_ticket}};
  // The generator after a move, above the signed range too; a plan with some detectives left out.
  r.actions[1].after = Random{0x8000000000000001ULL, 0xFFFFFFFFFFFFFFFFULL};
  server::Action plan;
  plan.kind = server::ActionKind::detectives_plan;
  plan.plan[1] = Move{128, bus};
  plan.plan[4] = Move{7, taxi};
  plan.after = Random{42, 43};
  r.actions.push_back(plan);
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

TEST(SqliteStore, KeepsRoomsAndMovesAcrossReopeningInWalMode) {
  Folder folder;
  server::StoredRoom room = sample_room();
  {
    server::SqliteStore store(folder.path);
    store.add_room(room);
    const server::Action third{2, server::ActionKind::move, 12, taxi};
    store.add_actions(room.code, 3, {third}, 300);
    room.actions.push_back(third);
    room.last_active = 300;
    // The same place twice is refused, and changes nothing.
    EXPECT_THROW(store.add_actions(room.code, 3, {third}, 400), std::runtime_error);
    // Nor with a gap before it.
    EXPECT_THROW(store.add_actions(room.code, 5, {third}, 400), std::runtime_error);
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
  store.add_actions(room.code, 3, {third}, 300);
  EXPECT_THROW(store.add_actions(room.code, 3, {third}, 301), std::runtime_error);
  server::StoredRoom other = sample_room();
  other.code = "HGFEDCBA";
  store.add_room(other);
  EXPECT_EQ(reader.load_rooms().size(), 1u);
  EXPECT_EQ(reader.load_rooms()[0].actions.size(), 3u);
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

// Rooms of every level, a person or the computer as the fugitive, human and computer detectives, each
// played by its devices to some random point of its game.
std::vector<std::string> play_rooms(HubFixture& t, Random& random) {
  struct Kind {
    const char* fugitive;
    std::vector<std::string> detectives;
    std::vector<protocol::Seats> devices;
  };
  const std::vector<Kind> kinds = {
      {"humain",
       {"humain", "ordinateur", "absent", "ordinateur", "humain"},
       {device(false, {0, 4}), device(true, {})}},
      {"ordinateur",
       {"ordinateur", "humain", "humain", "ordinateur", "absent"},
       {device(false, {1}), device(false, {2})}},
      {"humain", {"ordinateur", "ordinateur", "ordinateur", "ordinateur", "ordinateur"}, {device(true, {})}},
  };
  std::vector<std::string> codes;
  server::ConnectionId next = 100;
  for (const char* level : {"debutant", "confirme", "expert"}) {
    for (const Kind& kind : kinds) {
      json::object create = create_message(kind.fugitive, kind.detectives, kind.devices);
      create["configuration"].as_object()["niveau"] = level;
      const server::ConnectionId creator = next++;
      t.send(creator, create);
      const json::object& created = t.inbox.at(creator).front();
      const std::string code = text_of(created, "salle");
      std::vector<server::ConnectionId> connections{creator};
      for (const json::value& invitation : created.at("invitations").as_array()) {
        connections.push_back(next++);
        t.send(connections.back(), json::object{{"v", 1},
                                                {"type", "rejoindre"},
                                                {"salle", code},
                                                {"jeton", invitation.at("jeton").as_string()}});
      }
      // The expert thinks long: its games stop early.
      const int moves = draw_below(random, std::string(level) == "expert" ? 8 : 80);
      for (int made = 0; made < moves;) {
        bool moved = false;
        for (server::ConnectionId c : connections) {
          if (const std::optional<json::object> m = choose_move(t.last(c), random)) {
            t.send(c, *m);
            moved = true;
            ++made;
            break;
          }
        }
        if (!moved) break;
      }
      codes.push_back(code);
    }
  }
  return codes;
}

void expect_same_room(const BoardGraph& board, const server::Room& a, const server::Room& b) {
  EXPECT_EQ(a.actions, b.actions) << a.code;
  EXPECT_EQ(a.game, b.game) << a.code;
  EXPECT_EQ(a.round, b.round) << a.code;
  EXPECT_EQ(a.random, b.random) << a.code;
  EXPECT_EQ(server::watcher_view(a), server::watcher_view(b)) << a.code;
  for (std::size_t d = 0; d < a.devices.size(); ++d) {
    EXPECT_EQ(server::device_view(board, a, static_cast<int>(d)),
              server::device_view(board, b, static_cast<int>(d)))
        << a.code << " device " << d;
  }
}

// Every move is stored, the computer's with the generator after it: a restarted server rebuilds each room
// through the rules alone, and its computer players are never asked.
TEST(RoomStore, ARestartRebuildsEveryRoomFromItsMovesWithoutAskingTheComputer) {
  const std::uint64_t seed = test_seed();
  Random random = make_random(seed);
  HubFixture t(seed);
  const std::vector<std::string> codes = play_rooms(t, random);
  server::Hub restarted;
  restarted.board = &t.board;
  restarted.store = &t.store;
  restarted.players = refusing_players();
  EXPECT_TRUE(server::load_rooms(restarted).empty()) << "seed " << seed;
  for (const std::string& code : codes) {
    ASSERT_EQ(restarted.rooms.count(code), 1u) << "seed " << seed;
    expect_same_room(t.board, restarted.rooms.at(code), t.hub.rooms.at(code));
  }
}

// Stored up to a human move, without the computer's answer (a server stopped while it thought): the
// restarted server plays that answer, the same one, and stores it.
TEST(RoomStore, AComputerAnswerLostWithTheServerIsPlayedAgainAtRestart) {
  HubFixture t;
  t.send(1, create_message("ordinateur", {"humain", "ordinateur", "absent", "absent", "absent"},
                           {device(false, {0})}));
  const std::string code = text_of(t.inbox.at(1).front(), "salle");
  server::StoredRoom& stored = t.store.rooms.at(code);
  ASSERT_EQ(stored.actions.back().kind, server::ActionKind::detectives_plan);
  stored.actions.pop_back();

  server::Hub refusing;
  refusing.board = &t.board;
  refusing.store = &t.store;
  refusing.players = refusing_players();
  EXPECT_EQ(server::load_rooms(refusing), std::vector<std::string>{code});

  server::Hub restarted;
  restarted.board = &t.board;
  restarted.store = &t.store;
  EXPECT_TRUE(server::load_rooms(restarted).empty());
  expect_same_room(t.board, restarted.rooms.at(code), t.hub.rooms.at(code));
  EXPECT_EQ(t.store.rooms.at(code).actions, t.hub.rooms.at(code).actions);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void run_sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// The store of the server that kept only the human moves: migrated once, by playing its rooms again with
// today's computer players, into the very games that server made of them.
TEST(SqliteStore, AStoreThatKeptOnlyHumanMovesIsMigratedOnceIntoTheSameGames) {
  Folder folder;
  const fs::path fixtures = fs::path(VAUREL_SOURCE_DIR) / "tests/server/fixtures";
  run_sql(folder.path / server::store_file_name, read_file(fixtures / "stored_rooms_v0.sql"));
  const BoardGraph board = make_board();
  {
    server::SqliteStore store(folder.path);
    ASSERT_TRUE(store.needs_migration());
    EXPECT_TRUE(store.migrate(board, server::ComputerPlayers{}).empty());
    EXPECT_FALSE(store.needs_migration());
  }
  server::SqliteStore store(folder.path);
  EXPECT_FALSE(store.needs_migration());
  server::Hub hub;
  hub.board = &board;
  hub.store = &store;
  hub.players = refusing_players();
  EXPECT_TRUE(server::load_rooms(hub).empty());
  std::string made;
  for (const auto& [code, room] : hub.rooms) {
    int humans = 0;
    bool pass = false, twice = false;
    for (const server::Action& a : room.actions) {
      if (a.kind == server::ActionKind::detectives_plan ||
          (a.player < 0 && !room.configuration.fugitive_is_human))
        continue;
      ++humans;
      pass = pass || a.kind == server::ActionKind::pass;
      twice = twice || a.kind == server::ActionKind::double_move;
    }
    made += "niveau " + std::to_string(static_cast<int>(room.configuration.computer_level)) + " humains " +
            std::to_string(humans) + (pass ? " passe" : "") + (twice ? " double" : "") + "\n";
    made += room_summary(room);
    // The creating device's token was its secret; an invited device's is the token of its link, not used.
    for (std::size_t d = 0; d < room.devices.size(); ++d) {
      EXPECT_EQ(room.devices[d].secret_hash.has_value(), d == 0) << code << " device " << d;
      EXPECT_EQ(room.devices[d].link_hash.has_value(), d > 0) << code << " device " << d;
      EXPECT_FALSE(room.devices[d].link_used);
    }
  }
  EXPECT_EQ(made, read_file(fixtures / "stored_rooms_v0.expected"));
  EXPECT_EQ(hub.rooms.size(), 7u);
}

// The one value a query gives.
std::string sql_value(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string value;
  if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
    sqlite3_exec(
        db, sql.c_str(),
        [](void* to, int, char** values, char**) {
          *static_cast<std::string*>(to) = values[0] ? values[0] : "";
          return 0;
        },
        &value, nullptr);
  }
  sqlite3_close(db);
  return value;
}

// A store whose devices kept one token each (tables of version 1) is brought up to date once, when it is
// opened: the creating device's token is its secret, an invited device's the token of its link, which it
// may still show once; the rest of the room is as it was.
TEST(SqliteStore, AStoreWhoseDevicesHadOneTokenEachIsBroughtUpToDate) {
  Folder folder;
  const server::StoredRoom room = sample_room();
  {
    server::SqliteStore store(folder.path);
    store.add_room(room);
  }
  const fs::path file = folder.path / server::store_file_name;
  server::StoredRoom expected = room;
  std::string downgrade = "UPDATE meta SET value = 1 WHERE name = 'schema';";
  for (std::size_t d = 0; d < room.devices.size(); ++d) {
    const server::TokenHash token = *server::hash_token(server::make_token());
    expected.devices[d].secret_hash.reset();
    expected.devices[d].link_hash.reset();
    expected.devices[d].link_used = false;
    (d == 0 ? expected.devices[d].secret_hash : expected.devices[d].link_hash) = token;
    const std::string text = server::device_text(room.devices[d]);
    downgrade += "UPDATE devices SET device = '" + text.substr(0, text.find(':') + 1) +
                 server::hash_to_hex(token) + "' WHERE number = " + std::to_string(d) + ";";
  }
  run_sql(file, downgrade);
  for (int open = 0; open < 2; ++open) {
    server::SqliteStore store(folder.path);
    EXPECT_EQ(sql_value(file, "SELECT value FROM meta WHERE name = 'schema'"),
              std::to_string(server::store_schema_version));
    EXPECT_EQ(sql_value(file, "SELECT device FROM devices WHERE number = 0"), server::device_text(expected.devices[0]));
    EXPECT_EQ(sql_value(file, "SELECT device FROM devices WHERE number = 2"), server::device_text(expected.devices[2]));
    const std::optional<server::StoredRoom> back = store.load_room(room.code);
    ASSERT_TRUE(back);
    expect_same(*back, expected);
  }
}

// A file written by a newer server, or for other rules, is refused with the reason and left untouched.
TEST(SqliteStore, AStoreOfANewerServerOrOtherRulesIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* change;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"UPDATE meta SET value = value + 1 WHERE name = 'schema'", "version plus récente"},
      {"UPDATE meta SET value = value + 1 WHERE name = 'rules'", "version plus récente"},
      {"UPDATE meta SET value = value - 1 WHERE name = 'rules'", "autres règles"},
  };
  for (const Case& c : cases) {
    Folder folder;
    {
      server::SqliteStore store(folder.path);
      store.add_room(sample_room());
    }
    const fs::path file = folder.path / server::store_file_name;
    run_sql(file, c.change);
    const std::string before = read_file(file);
    try {
      server::SqliteStore store(folder.path);
      ADD_FAILURE() << "opened after " << c.change;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("laissé tel quel"), std::string::npos) << e.what();
    }
    EXPECT_EQ(read_file(file), before) << c.change;
  }
}

// A batch the disk refuses is dropped whole; what the store holds of a room is read back as it was, and
// writes go on once the disk takes them.
TEST(SqliteStore, ARefusedBatchIsDroppedWholeAndTheRoomReadBackAsStored) {
  Folder folder;
  server::SqliteStore store(folder.path);
  const server::StoredRoom room = sample_room();
  store.add_room(room);
  store.begin_batch();
  const server::Action fourth{2, server::ActionKind::move, 12, taxi};
  store.add_actions(room.code, 3, {fourth}, 300);
  EXPECT_THROW(store.add_actions(room.code, 9, {fourth}, 301), std::runtime_error);
  store.abandon_batch();
  const std::optional<server::StoredRoom> kept = store.load_room(room.code);
  ASSERT_TRUE(kept);
  expect_same(*kept, room);
  EXPECT_FALSE(store.load_room("ZZZZZZZZ"));
  EXPECT_TRUE(store.can_write());
  store.add_actions(room.code, 3, {fourth}, 300);
  EXPECT_EQ(store.load_room(room.code)->actions.size(), 4u);
}

// A server's life in a child process: a room of human detectives and a computer fugitive, each
// accepted move reported on the pipe once the hub has answered, until the parent kills it.
[[noreturn]] void play_until_killed(const fs::path& folder, int report, std::uint64_t seed) {
  HubFixture t(seed);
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
    // The computer fugitive's moves are stored too: it is never asked again.
    HubFixture restarted;
    server::SqliteStore store(folder.path);
    restarted.hub.store = &store;
    restarted.hub.players = refusing_players();
    EXPECT_TRUE(server::load_rooms(restarted.hub).empty());
    ASSERT_EQ(restarted.hub.rooms.count(code), 1u);
    EXPECT_GE(static_cast<long>(restarted.hub.rooms.at(code).actions.size()), told) << "round " << round;
    restarted.send(7, json::object{{"v", 1}, {"type", "rejoindre"}, {"salle", code}, {"jeton", token}});
    EXPECT_EQ(text_of(restarted.last(7), "type"), "vue");
  }
}

}  // namespace
}  // namespace vaurel
