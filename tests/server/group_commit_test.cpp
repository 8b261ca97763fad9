// The group commit between the hub and the disk: no message goes out before every move it may show is
// stored, whatever the order in which messages arrive and syncs end.
#include "server/group_commit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "hub_support.h"
#include "server/protocol.h"
#include "support/test_seed.h"

namespace vaurel {
namespace {

using namespace vaurel::testing;

// The hub writes to the group commit; `disk` is the store the commits reach. Each message held records
// how many moves its room had when it was made; once released, the disk must hold at least as many.
struct Committing {
  BoardGraph board = make_board();
  server::MemoryStore disk;
  server::GroupCommit commits;
  server::Hub hub;
  std::int64_t now = 1'000'000;
  // What a message held shows: its room, the game in that room (its seed) and how many moves of it.
  struct Shown {
    std::string room;
    std::uint64_t seed = 0;
    std::size_t moves = 0;
  };
  std::map<server::ConnectionId, std::deque<Shown>> moves_shown;
  // The seeds each room dealt, in order: a room's next game must be stored before anyone sees it.
  std::map<std::string, std::vector<std::uint64_t>> games;
  std::map<server::ConnectionId, std::vector<json::object>> received;
  std::map<server::ConnectionId, json::object> views;  // the last view each connection was sent
  std::vector<std::string> faults;

  Committing() {
    hub.random = server::seeded_random(1);
    hub.board = &board;
    hub.store = &commits.store();
  }

  void send(server::ConnectionId from, const json::object& message) {
    const server::Reply r = server::receive(hub, from, json::serialize(message), now);
    for (const server::Outgoing& o : r.messages) {
      const auto a = hub.attached.find(o.to);
      if (a == hub.attached.end()) {
        moves_shown[o.to].emplace_back();
      } else {
        const server::Room& room = hub.rooms.at(a->second.room);
        std::vector<std::uint64_t>& seeds = games[a->second.room];
        if (seeds.empty() || seeds.back() != room.seed) seeds.push_back(room.seed);
        moves_shown[o.to].push_back({a->second.room, room.seed, room.actions.size()});
      }
    }
    commits.hold(r, from);
  }
  // The order of a room's game among those it dealt; -1 for none.
  long game_index(const std::string& room, std::uint64_t seed) const {
    const auto g = games.find(room);
    if (g == games.end()) return -1;
    const auto at = std::find(g->second.begin(), g->second.end(), seed);
    return at == g->second.end() ? -1 : static_cast<long>(at - g->second.begin());
  }
  void release(const server::Released& released) {
    for (const server::Outgoing& o : released.messages) {
      const json::object m = json::parse(o.text).as_object();
      const Shown shown = moves_shown.at(o.to).front();
      moves_shown.at(o.to).pop_front();
      if (!shown.room.empty()) {
        const auto d = disk.rooms.find(shown.room);
        const long shown_game = game_index(shown.room, shown.seed);
        const long stored_game = d == disk.rooms.end() ? -1 : game_index(shown.room, d->second.seed);
        const std::size_t stored = d == disk.rooms.end() ? 0 : d->second.actions.size();
        if (shown_game > stored_game) {
          faults.push_back(text_of(m, "type") + " showing a game not yet stored");
        } else if (shown_game == stored_game && shown.moves > stored) {
          faults.push_back(text_of(m, "type") + " showing " + std::to_string(shown.moves) + " moves, " +
                           std::to_string(stored) + " stored");
        }
      }
      // Who is connected says nothing of the game; the tests follow the game's messages.
      if (text_of(m, "type") == "presences") continue;
      received[o.to].push_back(m);
      if (text_of(m, "type") == "vue") views[o.to] = m;
    }
  }
  // The end of a turn of the event loop: a commit starts when none is under way.
  std::optional<std::vector<server::QueuedWrite>> turn_end() {
    server::Released ready;
    std::optional<std::vector<server::QueuedWrite>> writes = commits.take(ready);
    release(ready);
    return writes;
  }
  // The disk took the batch; what waited on it goes out, and the next batch starts.
  std::optional<std::vector<server::QueuedWrite>> synced(const std::vector<server::QueuedWrite>& writes) {
    server::apply_writes(writes, disk);
    release(commits.committed());
    return turn_end();
  }
  std::size_t waiting() const {
    std::size_t n = 0;
    for (const auto& [c, q] : moves_shown) n += q.size();
    return n;
  }
};

json::object watch_message(const std::string& room) {
  return {{"v", 1}, {"type", "regarder"}, {"salle", room}};
}

TEST(GroupCommit, AWatcherArrivingWhileAMoveSyncsSeesItOnlyOnceStored) {
  Committing t;
  t.send(1, create_message("humain", {"ordinateur", "absent", "absent", "absent", "absent"},
                           {device(true, {})}));
  std::optional<std::vector<server::QueuedWrite>> creation = t.turn_end();
  ASSERT_TRUE(creation);
  EXPECT_TRUE(t.received.empty()) << "told of a room not yet stored";
  ASSERT_FALSE(t.synced(*creation));
  ASSERT_EQ(t.received.at(1).size(), 2u);  // the room made, then the fugitive's view
  const std::string room = text_of(t.received.at(1).front(), "salle");

  Random random = make_random(7);
  t.send(1, *choose_move(t.received.at(1).back(), random));
  std::optional<std::vector<server::QueuedWrite>> move = t.turn_end();
  ASSERT_TRUE(move);
  // While the move syncs, a watcher comes: his view carries no write, yet it shows the move.
  t.send(2, watch_message(room));
  EXPECT_FALSE(t.turn_end()) << "a second commit while one is under way";
  EXPECT_EQ(t.received.count(2), 0u);
  EXPECT_EQ(t.received.at(1).size(), 2u);
  EXPECT_FALSE(t.synced(*move));
  EXPECT_EQ(t.received.at(1).size(), 3u);
  EXPECT_EQ(t.received.at(2).size(), 1u);
  EXPECT_EQ(t.disk.rooms.at(room).actions.size(), t.hub.rooms.at(room).actions.size());
  EXPECT_EQ(t.faults, std::vector<std::string>{});
}

// Several rooms played at once, messages and syncs ending in a random order: every message waits for
// its moves, none waits for ever, and the disk ends with every move the hub accepted.
TEST(GroupCommit, NoMessageOutrunsTheMovesItShowsWhateverTheOrder) {
  std::size_t total_replays = 0;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    Committing t;
    Random random = make_random(seed);
    constexpr int rooms = 3;
    for (int r = 0; r < rooms; ++r) {
      t.send(10 * r + 1, create_message("humain", {"humain", "ordinateur", "humain", "absent", "absent"},
                                        {device(true, {}), device(false, {0, 2})}));
    }
    std::optional<std::vector<server::QueuedWrite>> syncing = t.turn_end();
    // Games are dealt from the system's random source, so some end within a few moves: a room whose
    // game is over deals another, and the moves accepted are counted across games.
    std::size_t accepted = 0, replays = 0;
    for (int step = 0; step < 600; ++step) {
      const int r = draw_below(random, rooms);
      const server::ConnectionId fugitive = 10 * r + 1, detectives = fugitive + 1, watcher = fugitive + 2;
      const auto& received = t.received;
      const int event = draw_below(random, 6);
      if (event == 0 && syncing) {
        syncing = t.synced(*syncing);
      } else if (event == 1) {
        if (std::optional<std::vector<server::QueuedWrite>> writes = t.turn_end()) {
          if (syncing) t.faults.push_back("a second commit while one is under way");
          syncing = std::move(writes);
        }
      } else if (received.count(fugitive) && !t.hub.attached.count(detectives)) {
        const json::object& created = received.at(fugitive).front();
        t.send(detectives, {{"v", 1},
                            {"type", "rejoindre"},
                            {"salle", text_of(created, "salle")},
                            {"jeton", created.at("invitations").as_array()[0].at("jeton")}});
      } else if (received.count(fugitive) && !t.hub.attached.count(watcher)) {
        t.send(watcher, watch_message(text_of(received.at(fugitive).front(), "salle")));
      } else if (received.count(fugitive)) {
        const std::string code = text_of(received.at(fugitive).front(), "salle");
        const server::Room& room = t.hub.rooms.at(code);
        if (room.round.stage == Stage::over) {
          t.send(fugitive, {{"v", 1}, {"type", "rejouer"}});
          ++replays;
          continue;
        }
        // A device plays from the last view it was sent, stale or not: the hub refuses a stale one.
        const server::ConnectionId c = draw_below(random, 2) ? fugitive : detectives;
        if (t.views.count(c)) {
          if (std::optional<json::object> m = choose_move(t.views.at(c), random)) {
            const std::size_t before = room.actions.size();
            t.send(c, *m);
            accepted += room.actions.size() - before;
          }
        }
      }
    }
    if (!syncing) syncing = t.turn_end();
    while (syncing) syncing = t.synced(*syncing);
    EXPECT_EQ(t.faults, std::vector<std::string>{}) << "seed " << seed;
    EXPECT_EQ(t.waiting(), 0u) << "messages never released, seed " << seed;
    EXPECT_GT(accepted, std::size_t{rooms * 10}) << "seed " << seed;
    for (const auto& [code, room] : t.hub.rooms) {
      EXPECT_EQ(t.disk.rooms.at(code).seed, room.seed) << "seed " << seed;
      EXPECT_EQ(t.disk.rooms.at(code).actions.size(), room.actions.size()) << "seed " << seed;
    }
    total_replays += replays;
  }
  EXPECT_GT(total_replays, 0u) << "no game ended: a new game's commit was never tried";
}

// A hub behind the group commit, before a disk that takes a batch or refuses it (full, or made
// read-only): what each connection is sent, in order, once released.
struct DiskThatMayRefuse {
  BoardGraph board = make_board();
  server::MemoryStore disk;
  server::GroupCommit commits;
  server::Hub hub;
  std::map<server::ConnectionId, std::vector<json::object>> inbox;
  std::optional<std::vector<server::QueuedWrite>> syncing;

  explicit DiskThatMayRefuse(std::uint64_t seed = 1) {
    hub.random = server::seeded_random(seed);
    hub.board = &board;
    hub.store = &commits.store();
  }
  void send(server::ConnectionId from, const json::object& message) {
    commits.hold(server::receive(hub, from, json::serialize(message), 1'000'000), from);
  }
  void deliver(const server::Released& released) {
    for (const server::Outgoing& o : released.messages)
      inbox[o.to].push_back(json::parse(o.text).as_object());
  }
  // The end of a turn of the event loop: a batch goes to the disk.
  void turn_end() {
    server::Released ready;
    ASSERT_FALSE(syncing) << "a second commit while one is under way";
    syncing = commits.take(ready);
    deliver(ready);
  }
  void disk_takes_it() {
    ASSERT_TRUE(syncing);
    server::apply_writes(*syncing, disk);
    syncing.reset();
    deliver(commits.committed());
  }
  void disk_refuses_it() {
    ASSERT_TRUE(syncing);
    std::map<std::string, std::optional<server::StoredRoom>> kept;
    for (const std::string& code : server::rooms_of(*syncing)) kept[code] = disk.load_room(code);
    syncing.reset();
    deliver(commits.refused(hub, kept));
  }
  // The last message but the notes of who is connected.
  json::object last(server::ConnectionId c) const {
    const std::vector<json::object>& got = inbox.at(c);
    for (auto it = got.rbegin(); it != got.rend(); ++it) {
      if (text_of(*it, "type") != "presences") return *it;
    }
    return {};
  }
  std::size_t count(server::ConnectionId c) const { return inbox.count(c) ? inbox.at(c).size() : 0; }
  // The last view, what the device's screen shows, whatever came after it.
  json::object last_view(server::ConnectionId c) const {
    json::object seen;
    if (inbox.count(c)) {
      for (const json::object& m : inbox.at(c)) {
        if (text_of(m, "type") == "vue") seen = m;
      }
    }
    return seen;
  }
};

// The disk refuses a batch holding a move: the move is undone, its device is told `stockage` and may
// send it again, the other devices of its room hear nothing of it, other rooms are served, and once the
// disk writes again the same move is played.
TEST(GroupCommit, AMoveTheDiskRefusesIsUndoneAndRefusedAndPlayedOnceTheDiskWritesAgain) {
  DiskThatMayRefuse t;
  t.send(1, create_message("humain", {"humain", "ordinateur", "absent", "absent", "absent"},
                           {device(true, {}), device(false, {0})}));
  t.send(5, create_message("ordinateur", {"humain", "absent", "absent", "absent", "absent"},
                           {device(false, {0})}));
  t.turn_end();
  t.disk_takes_it();
  const json::object created = t.inbox.at(1).front();
  const std::string room = text_of(created, "salle"), other = text_of(t.inbox.at(5).front(), "salle");
  t.send(2, {{"v", 1},
             {"type", "rejoindre"},
             {"salle", room},
             {"jeton", created.at("invitations").as_array()[0].at("jeton")}});
  t.turn_end();
  t.disk_takes_it();
  const json::object detectives_view = t.last(2);
  const server::Room before = t.hub.rooms.at(room);
  const server::StoredRoom stored = t.disk.rooms.at(room);

  Random random = make_random(3);
  const json::object move = *choose_move(t.last(1), random);
  t.send(1, move);
  t.turn_end();
  // While the disk writes, a watcher comes to the room and another to a room with nothing being written.
  t.send(3, watch_message(room));
  t.send(6, watch_message(other));
  const std::size_t fugitive_heard = t.count(1), detectives_heard = t.count(2);
  t.disk_refuses_it();

  EXPECT_EQ(t.count(1), fugitive_heard + 1);
  EXPECT_EQ(text_of(t.last(1), "code"), "stockage");
  EXPECT_EQ(t.hub.rooms.at(room).game, before.game);
  EXPECT_EQ(t.hub.rooms.at(room).actions, before.actions);
  EXPECT_EQ(t.disk.rooms.at(room).actions, stored.actions);
  // The detectives' device was to see the move: it hears nothing, and what it last saw is what is stored.
  EXPECT_EQ(t.count(2), detectives_heard);
  EXPECT_EQ(json::parse(server::device_view(t.board, t.hub.rooms.at(room), 1)).as_object(), detectives_view);
  // The watcher's own message was to be answered: he gets the room as it is.
  EXPECT_EQ(text_of(t.last(3), "type"), "vue");
  EXPECT_EQ(t.last(3).at("coups_joues"), detectives_view.at("coups_joues"));
  t.turn_end();  // nothing left to write: the other room's watcher is served
  EXPECT_FALSE(t.syncing);
  EXPECT_EQ(text_of(t.last(6), "type"), "vue");

  // The disk writes again: the same move is played, stored, then shown.
  t.send(1, move);
  t.turn_end();
  t.disk_takes_it();
  EXPECT_EQ(text_of(t.last(1), "type"), "vue");
  EXPECT_GT(t.last(2).at("coups_joues").as_int64(), detectives_view.at("coups_joues").as_int64());
  EXPECT_EQ(t.disk.rooms.at(room).actions, t.hub.rooms.at(room).actions);
}

// A move made while the refused batch was on its way builds on what the disk refused: it is refused too.
// A room whose creation the disk refused is gone, and its device may create another.
TEST(GroupCommit, WhatBuiltOnARefusedBatchIsRefusedWithIt) {
  DiskThatMayRefuse t;
  t.send(1, create_message("humain", {"ordinateur", "ordinateur", "absent", "absent", "absent"},
                           {device(true, {})}));
  t.turn_end();
  t.disk_takes_it();
  const std::string room = text_of(t.inbox.at(1).front(), "salle");
  Random random = make_random(5);
  t.send(1, *choose_move(t.last(1), random));
  t.turn_end();
  // The hub played the first move: the device may already send the next one.
  server::Room after_first = t.hub.rooms.at(room);
  t.send(4, create_message("humain", {"ordinateur", "absent", "absent", "absent", "absent"},
                           {device(true, {})}));
  const json::object view_after_first = json::parse(server::device_view(t.board, after_first, 0)).as_object();
  if (const std::optional<json::object> next = choose_move(view_after_first, random)) {
    t.send(1, *next);
    EXPECT_GT(t.hub.rooms.at(room).actions.size(), after_first.actions.size())
        << "the second move was refused";
  }
  t.disk_refuses_it();
  EXPECT_EQ(text_of(t.last(1), "code"), "stockage");
  EXPECT_EQ(t.hub.rooms.at(room).actions, t.disk.rooms.at(room).actions);
  t.turn_end();
  // Only the new room's writes are left, and the disk refuses them too.
  ASSERT_TRUE(t.syncing);
  EXPECT_EQ(server::rooms_of(*t.syncing).size(), 1u);
  t.disk_refuses_it();
  EXPECT_EQ(text_of(t.last(4), "code"), "stockage");
  EXPECT_EQ(t.hub.rooms.size(), 1u);
  EXPECT_FALSE(t.hub.attached.count(4));
  t.send(4, create_message("humain", {"ordinateur", "absent", "absent", "absent", "absent"},
                           {device(true, {})}));
  t.turn_end();
  t.disk_takes_it();
  EXPECT_EQ(text_of(t.last(4), "type"), "vue");
  EXPECT_EQ(t.hub.rooms.size(), 2u);
  EXPECT_EQ(t.disk.rooms.size(), 2u);
}

// While the disk is known to refuse writes, the hub refuses a move at once and changes nothing.
TEST(GroupCommit, WhileTheDiskRefusesWritesAMoveIsRefusedAtOnce) {
  DiskThatMayRefuse t;
  t.send(1, create_message("humain", {"ordinateur", "absent", "absent", "absent", "absent"},
                           {device(true, {})}));
  t.turn_end();
  t.disk_takes_it();
  const std::string room = text_of(t.inbox.at(1).front(), "salle");
  const server::Room before = t.hub.rooms.at(room);
  Random random = make_random(9);
  const json::object move = *choose_move(t.last(1), random);
  t.commits.store().available = false;
  t.send(1, move);
  t.turn_end();
  EXPECT_FALSE(t.syncing);
  EXPECT_EQ(text_of(t.last(1), "code"), "stockage");
  EXPECT_EQ(t.hub.rooms.at(room).actions, before.actions);
  t.commits.store().available = true;
  t.send(1, move);
  t.turn_end();
  t.disk_takes_it();
  EXPECT_EQ(text_of(t.last(1), "type"), "vue");
  EXPECT_GT(t.hub.rooms.at(room).actions.size(), before.actions.size());
}

// With the computer's decisions handed out: a decision whose move the disk refused is not played, the
// computer is not asked again while the disk refuses, and it plays once the disk writes again.
TEST(GroupCommit, AComputerMoveTheDiskRefusedIsPlayedOnceItWritesAgain) {
  DiskThatMayRefuse t;
  t.hub.deferred = true;
  const auto think = [&t] {
    for (const server::DecisionRequest& r : server::take_decisions(t.hub)) {
      t.commits.hold(server::decided(t.hub, server::decide(t.board, r, t.hub.players), 1'000'000), 0);
    }
  };
  t.send(1, create_message("ordinateur", {"humain", "absent", "absent", "absent", "absent"},
                           {device(false, {0})}));
  t.turn_end();
  t.disk_takes_it();
  const std::string room = text_of(t.inbox.at(1).front(), "salle");
  // The fugitive's turn, then the detectives' plan: a decision at a time.
  for (int d = 0; d < 4 && server::computer_to_play(t.hub.rooms.at(room)); ++d) {
    think();
    t.turn_end();
    t.disk_takes_it();
  }
  ASSERT_FALSE(server::computer_to_play(t.hub.rooms.at(room)));
  Random random = make_random(11);
  t.send(1, *choose_move(t.last(1), random));
  t.turn_end();
  t.disk_takes_it();  // the detective's move is kept
  const std::vector<server::Action> kept = t.disk.rooms.at(room).actions;
  ASSERT_TRUE(server::computer_to_play(t.hub.rooms.at(room)));
  think();
  t.turn_end();
  t.disk_refuses_it();  // the computer's answer is not
  t.commits.store().available = false;
  EXPECT_EQ(t.hub.rooms.at(room).actions, kept);
  EXPECT_TRUE(server::computer_to_play(t.hub.rooms.at(room)));
  EXPECT_TRUE(server::take_decisions(t.hub).empty()) << "the computer asked again while the disk refuses";

  t.commits.store().available = true;
  t.commits.hold(server::disk_writes_again(t.hub, 1'000'000), 0);
  for (int d = 0; d < 4 && server::computer_to_play(t.hub.rooms.at(room)); ++d) {
    think();
    t.turn_end();
    t.disk_takes_it();
  }
  const server::Room& now = t.hub.rooms.at(room);
  EXPECT_GT(now.actions.size(), kept.size());
  EXPECT_FALSE(server::computer_to_play(now));
  EXPECT_EQ(t.disk.rooms.at(room).actions, now.actions);
  EXPECT_EQ(server::replay_room(t.board, t.disk.rooms.at(room)).game, now.game);
  EXPECT_EQ(text_of(t.last(1), "type"), "vue");
}

// Several rooms played at once while the disk now and then refuses a batch: the rooms it touched are
// always as the disk holds them, nothing waits for ever, and in the end every connection's last view is
// its room as it stands, and the disk holds every room as the hub does.
TEST(GroupCommit, RefusedBatchesAtRandomLeaveEveryRoomAsTheDiskHoldsIt) {
  const std::uint64_t seed = test_seed();
  Random random = make_random(seed);
  int refusals = 0;
  std::size_t kept_moves = 0;
  for (int run = 0; run < 10; ++run) {
    DiskThatMayRefuse t(seed + static_cast<std::uint64_t>(run));
    constexpr int rooms = 3;
    for (int r = 0; r < rooms; ++r) {
      t.send(10 * r + 1, create_message("humain", {"humain", "ordinateur", "humain", "absent", "absent"},
                                        {device(true, {}), device(false, {0, 2})}));
    }
    const auto settle = [&](bool refuse) {
      if (!t.syncing) return;
      if (!refuse) {
        t.disk_takes_it();
        return;
      }
      const std::vector<std::string> touched = server::rooms_of(*t.syncing);
      t.disk_refuses_it();
      ++refusals;
      for (const std::string& code : touched) {
        const auto d = t.disk.rooms.find(code);
        const auto h = t.hub.rooms.find(code);
        ASSERT_EQ(d == t.disk.rooms.end(), h == t.hub.rooms.end()) << code << ", seed " << seed;
        if (h != t.hub.rooms.end()) {
          ASSERT_EQ(h->second.actions, d->second.actions) << code << ", seed " << seed;
          ASSERT_EQ(h->second.seed, d->second.seed) << code << ", seed " << seed;
        }
      }
    };
    for (int step = 0; step < 1200; ++step) {
      const int r = draw_below(random, rooms);
      const server::ConnectionId fugitive = 10 * r + 1, detectives = fugitive + 1, watcher = fugitive + 2;
      const int event = draw_below(random, 7);
      if (event == 0) {
        ASSERT_NO_FATAL_FAILURE(settle(draw_below(random, 3) == 0));
      } else if (event == 1) {
        if (!t.syncing) t.turn_end();
      } else if (!t.hub.attached.count(fugitive)) {
        // His room's creation was refused: he makes another.
        t.send(fugitive, create_message("humain", {"humain", "ordinateur", "humain", "absent", "absent"},
                                        {device(true, {}), device(false, {0, 2})}));
      } else {
        const std::string code = t.hub.attached.at(fugitive).room;
        const server::Room& room = t.hub.rooms.at(code);
        if (!t.hub.attached.count(detectives) && t.count(fugitive)) {
          for (const json::object& m : t.inbox.at(fugitive)) {
            if (text_of(m, "type") == "salle_creee" && text_of(m, "salle") == code) {
              t.send(detectives, {{"v", 1},
                                  {"type", "rejoindre"},
                                  {"salle", code},
                                  {"jeton", m.at("invitations").as_array()[0].at("jeton")}});
            }
          }
        } else if (!t.hub.attached.count(watcher) && draw_below(random, 4) == 0) {
          t.send(watcher, watch_message(code));
        } else if (room.round.stage == Stage::over) {
          t.send(fugitive, {{"v", 1}, {"type", "rejouer"}});
        } else {
          const server::ConnectionId c = draw_below(random, 2) ? fugitive : detectives;
          const json::object view = t.last_view(c);
          if (!view.empty()) {
            if (std::optional<json::object> m = choose_move(view, random)) t.send(c, *m);
          }
        }
      }
    }
    for (int i = 0; i < 20 && (t.syncing || !t.commits.in_flight()); ++i) {
      if (!t.syncing) t.turn_end();
      if (!t.syncing) break;
      t.disk_takes_it();
    }
    EXPECT_FALSE(t.syncing) << "seed " << seed;
    for (const auto& [code, room] : t.hub.rooms) {
      ASSERT_EQ(t.disk.rooms.count(code), 1u) << "seed " << seed;
      EXPECT_EQ(t.disk.rooms.at(code).actions, room.actions) << "seed " << seed;
      kept_moves += room.actions.size();
    }
    for (const auto& [c, a] : t.hub.attached) {
      const server::Room& room = t.hub.rooms.at(a.room);
      const std::string now =
          a.device >= 0 ? server::device_view(t.board, room, a.device) : server::watcher_view(room);
      EXPECT_EQ(json::serialize(t.last_view(c)), json::serialize(json::parse(now)))
          << "connection " << c << ", seed " << seed;
    }
  }
  EXPECT_GT(refusals, 10) << "seed " << seed;
  EXPECT_GT(kept_moves, 100u) << "the games hardly moved, seed " << seed;
}

}  // namespace
}  // namespace vaurel
