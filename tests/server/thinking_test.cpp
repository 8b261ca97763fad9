// The computer's decisions handed out by the hub and taken back, driven by hand as the network layer's
// workers would: the games are those a decision made in place plays, a room waiting for the expert says
// so and refuses every move, and a late result is dropped.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/turns.h"
#include "hub_support.h"
#include "server/protocol.h"

namespace vaurel {
namespace {

using namespace vaurel::testing;

struct Deferred : HubFixture {
  Deferred() { hub.deferred = true; }

  server::DecisionResult decide(const server::DecisionRequest& r) const {
    return server::decide(board, r, hub.players);
  }
  void take(const server::Reply& r) {
    for (const server::Outgoing& o : r.messages) inbox[o.to].push_back(json::parse(o.text).as_object());
  }
  // Every decision asked so far worked out, their results given back in the order asked or the other
  // way round; again until none is asked. Returns how many were worked out.
  int think(bool reversed = false) {
    int worked = 0;
    for (std::vector<server::DecisionRequest> asked = server::take_decisions(hub); !asked.empty();
         asked = server::take_decisions(hub)) {
      std::vector<server::DecisionResult> results;
      for (const server::DecisionRequest& r : asked) results.push_back(decide(r));
      if (reversed) std::reverse(results.begin(), results.end());
      for (const server::DecisionResult& r : results) take(server::decided(hub, r, now));
      worked += static_cast<int>(results.size());
    }
    return worked;
  }
  std::string make(server::ConnectionId from, json::object create, const char* level) {
    create["configuration"].as_object()["niveau"] = level;
    send(from, create);
    return text_of(inbox.at(from).front(), "salle");
  }
};

std::vector<int> taxi_neighbours(const BoardGraph& board, int station) {
  GameState game;
  return destinations(board, game, station, taxi, false);
}

json::object join_message(const std::string& room, const std::string& token) {
  return {{"v", 1}, {"type", "rejoindre"}, {"salle", room}, {"jeton", token}};
}

std::string invitation(const json::object& created) {
  return std::string(created.at("invitations").as_array()[0].at("jeton").as_string());
}

// Two rooms at a time, their results given back in either order, a person's moves between them: each game
// is the one its seed plays with every decision made in place, the generator included.
TEST(Thinking, DecisionsMadeBesideThePlayTheGamesMadeInPlace) {
  struct Case {
    const char* level;
    bool human_fugitive;
    bool reversed;
    int steps = 400;  // the expert's games are cut short: his readings begin with the first turn
  };
  const std::vector<Case> cases = {{"debutant", true, false},  {"debutant", false, true},
                                   {"confirme", true, true},   {"confirme", false, false},
                                   {"expert", true, false, 2}, {"expert", false, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + (c.human_fugitive ? ", human fugitive" : ", computer fugitive"));
    Deferred t;
    std::vector<std::string> rooms;
    for (server::ConnectionId creator : {1, 2}) {
      if (c.human_fugitive) {
        rooms.push_back(
            t.make(creator,
                   create_message("humain", {"humain", "ordinateur", "humain", "absent", "ordinateur"},
                                  {device(true, {}), device(false, {0, 2})}),
                   c.level));
        t.send(creator + 10, join_message(rooms.back(), invitation(t.inbox.at(creator).front())));
      } else {
        rooms.push_back(
            t.make(creator,
                   create_message("ordinateur", {"humain", "ordinateur", "ordinateur", "humain", "absent"},
                                  {device(false, {0, 3})}),
                   c.level));
      }
    }
    ASSERT_EQ(t.hub.rooms.size(), 2u);
    Random random = make_random(11);
    int decisions = 0;
    for (int step = 0; step < c.steps; ++step) {
      decisions += t.think(c.reversed);
      bool moved = false;
      for (server::ConnectionId d : {1, 2, 11, 12}) {
        if (t.inbox.count(d) == 0 || text_of(t.last(d), "type") != "vue") continue;
        if (const std::optional<json::object> m = choose_move(t.last(d), random)) {
          t.send(d, *m);
          moved = true;
        }
      }
      if (!moved) break;
    }
    decisions += t.think(c.reversed);
    EXPECT_GE(decisions, 4);
    for (const std::string& code : rooms) {
      const server::Room& room = t.hub.rooms.at(code);
      if (c.steps == 400) {
        EXPECT_EQ(room.round.stage, Stage::over);
      }
      EXPECT_FALSE(server::computer_to_play(room));
      // The same seed and the same persons' moves, with every decision made in place.
      server::Room in_place = server::make_room(t.board, code, room.seed, room.configuration, room.devices,
                                                room.created, t.hub.players);
      for (const server::Action& a : room.actions) {
        const bool persons = a.kind != server::ActionKind::detectives_plan &&
                             (a.player >= 0 || room.configuration.fugitive_is_human);
        if (persons) {
          ASSERT_TRUE(server::play_action(t.board, in_place, server::all_seats(), a).accepted());
        }
      }
      EXPECT_EQ(in_place.actions, room.actions);
      EXPECT_EQ(in_place.game, room.game);
      EXPECT_EQ(in_place.round, room.round);
      // The computer's memory too: the readings worked out beside the room are those made in place.
      EXPECT_EQ(in_place.memory, room.memory);
      EXPECT_EQ(in_place.random.state, room.random.state);
      EXPECT_EQ(t.store.rooms.at(code).actions, room.actions);
    }
  }
}

// The expert detectives' reading of a person's turn is no part of playing his move: the room plays it
// and waits, and the reading is made with their plan, beside the room, which takes it as it comes back.
TEST(Thinking, TheExpertsReadingOfAPersonsTurnIsMadeWithThePlanBesideTheRoom) {
  Deferred t;
  const std::string room =
      t.make(1,
             create_message("humain", {"ordinateur", "ordinateur", "ordinateur", "absent", "absent"},
                            {device(true, {})}),
             "expert");
  EXPECT_TRUE(server::take_decisions(t.hub).empty());
  const server::Room before = t.hub.rooms.at(room);
  Random random = make_random(5);
  for (int leg = 0; leg < 3 && t.hub.rooms.at(room).round.stage == Stage::fugitive; ++leg) {
    const std::optional<json::object> move = choose_move(t.last(1), random);
    ASSERT_TRUE(move);
    t.send(1, *move);
  }
  const server::Room played = t.hub.rooms.at(room);
  ASSERT_EQ(played.round.stage, Stage::detectives);
  EXPECT_TRUE(played.memory.due);
  EXPECT_EQ(played.memory.reading, before.memory.reading);
  EXPECT_EQ(played.memory.rules_reading, before.memory.rules_reading);

  std::vector<server::DecisionRequest> asked = server::take_decisions(t.hub);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, server::DecisionKind::detectives);
  server::DecisionResult result = t.decide(asked[0]);
  ASSERT_TRUE(result.readings);
  // What a reading made in place would be.
  ComputerMemory read = played.memory;
  settle_memory(t.board, read, played.game, played.round);
  EXPECT_EQ(result.readings->reading, read.reading);
  EXPECT_EQ(result.readings->rules_reading, read.rules_reading);
  // The room takes the readings as they came: it does not make them again.
  result.readings->reading.trust += 17;
  t.take(server::decided(t.hub, result, t.now));
  const server::Room& after = t.hub.rooms.at(room);
  EXPECT_FALSE(after.memory.due);
  EXPECT_EQ(after.memory.reading.trust, read.reading.trust + 17);
  EXPECT_EQ(after.memory.rules_reading, read.rules_reading);
  EXPECT_GT(after.actions.size(), played.actions.size());
}

// While the expert thinks: every connection of the room is told so, with the expected wait; a move is out
// of turn, a device may leave and come back; the result is played once, a second copy of it dropped.
TEST(Thinking, ARoomWaitingForTheExpertSaysSoAndRefusesEveryMove) {
  Deferred t;
  t.hub.thinking.expected = {4.0, 4.0};
  const std::string room =
      t.make(1,
             create_message("ordinateur", {"humain", "ordinateur", "humain", "absent", "absent"},
                            {device(false, {0}), device(false, {2})}),
             "expert");
  const std::string token = invitation(t.inbox.at(1).front());
  t.send(2, join_message(room, token));
  t.send(3, json::object{{"v", 1}, {"type", "regarder"}, {"salle", room}});
  for (server::ConnectionId c : {1, 2, 3}) {
    const json::object& view = t.last(c);
    ASSERT_TRUE(view.contains("calcul")) << c;
    EXPECT_EQ(text_of(view.at("calcul").as_object(), "message"), "Calcul en cours... Veuillez patienter...");
    EXPECT_EQ(view.at("calcul").as_object().at("attente").as_int64(), 4);
    EXPECT_FALSE(view.contains("a_jouer"));
  }
  std::vector<server::DecisionRequest> asked = server::take_decisions(t.hub);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, server::DecisionKind::fugitive);
  EXPECT_TRUE(server::take_decisions(t.hub).empty());  // one decision in flight per room

  const server::Room before = t.hub.rooms.at(room);
  const int station = before.game.detectives[0].station;
  // Even a move the detective could make once the computer has played.
  for (int to : taxi_neighbours(t.board, station)) {
    t.send(1, json::object{{"v", 1},
                           {"type", "jouer"},
                           {"joueur", 0},
                           {"action", "deplacer"},
                           {"station", to},
                           {"ticket", "taxi"}});
    EXPECT_EQ(text_of(t.last(1), "raison"), "pas_son_tour");
  }
  EXPECT_EQ(t.hub.rooms.at(room).game, before.game);
  EXPECT_TRUE(t.store.rooms.at(room).actions.empty());
  // The invited device leaves, and comes back still waiting, with the secret it was given when it came by
  // its link.
  server::disconnect(t.hub, 2);
  t.send(4, join_message(room, t.secret(2)));
  EXPECT_TRUE(t.last(4).contains("calcul"));

  // The fugitive's turn played: everyone sees it, and that the expert now plans the detectives' pass.
  const server::DecisionResult result = t.decide(asked[0]);
  t.inbox.clear();
  t.take(server::decided(t.hub, result, t.now));
  for (server::ConnectionId c : {1, 3, 4}) {
    ASSERT_EQ(t.inbox[c].size(), 1u) << c;
    EXPECT_EQ(text_of(t.last(c), "tour"), "detectives");
    EXPECT_EQ(t.last(c).at("coups_joues").as_int64(), 1);
    EXPECT_TRUE(t.last(c).contains("calcul")) << c;
    EXPECT_FALSE(t.last(c).contains("a_jouer")) << c;
  }
  EXPECT_EQ(t.inbox.count(2), 0u);  // gone
  t.inbox.clear();
  EXPECT_EQ(t.think(), 1);
  for (server::ConnectionId c : {1, 3, 4}) {
    ASSERT_EQ(t.inbox[c].size(), 1u) << c;
    EXPECT_FALSE(t.last(c).contains("calcul")) << c;
    EXPECT_EQ(t.last(c).at("detectives_a_jouer").as_array().size(), 2u);
  }
  EXPECT_TRUE(t.last(1).contains("a_jouer"));
  EXPECT_TRUE(t.last(4).contains("a_jouer"));
  EXPECT_EQ(t.hub.thinking.expert_seconds, 0);
  const server::Room after = t.hub.rooms.at(room);
  EXPECT_TRUE(server::decided(t.hub, result, t.now).messages.empty());
  EXPECT_EQ(t.hub.rooms.at(room).game, after.game);
  EXPECT_EQ(t.hub.rooms.at(room).random.state, after.random.state);
}

// Another game dealt in the room, or the room removed, while a decision is in flight: the late result is
// dropped, and the new game's own decision is played.
TEST(Thinking, ALateResultForAGameDealtAgainOrARoomRemovedIsDropped) {
  Deferred t;
  const std::string room = t.make(
      1,
      create_message("ordinateur", {"humain", "absent", "absent", "absent", "absent"}, {device(false, {0})}),
      "debutant");
  EXPECT_TRUE(t.inbox.at(1).size() >= 2 && t.last(1).contains("tour"));  // a first view while it decides
  std::vector<server::DecisionRequest> first_game = server::take_decisions(t.hub);
  ASSERT_EQ(first_game.size(), 1u);
  t.take(server::decided(t.hub, t.decide(first_game[0]), t.now));
  Random random = make_random(3);
  for (int moves = 0; moves < 300; ++moves) {
    t.think();
    if (text_of(t.last(1), "tour") == "fin") break;
    const std::optional<json::object> m = choose_move(t.last(1), random);
    ASSERT_TRUE(m) << json::serialize(t.last(1));
    t.send(1, *m);
  }
  ASSERT_EQ(text_of(t.last(1), "tour"), "fin");
  const server::DecisionRequest stale = first_game[0];

  t.send(1, json::object{{"v", 1}, {"type", "rejouer"}});
  ASSERT_TRUE(server::computer_to_play(t.hub.rooms.at(room)));
  t.send(1, json::object{{"v", 1}, {"type", "rejouer"}});
  EXPECT_EQ(text_of(t.last(1), "code"), "partie_en_cours");
  const std::vector<server::DecisionRequest> second_game = server::take_decisions(t.hub);
  ASSERT_EQ(second_game.size(), 1u);
  EXPECT_NE(second_game[0].number, stale.number);
  // The first game's answer, made for the same stage of a game at its start, comes back late.
  const server::Room waiting = t.hub.rooms.at(room);
  EXPECT_TRUE(server::decided(t.hub, t.decide(stale), t.now).messages.empty());
  EXPECT_EQ(t.hub.rooms.at(room).game, waiting.game);
  EXPECT_TRUE(server::computer_to_play(t.hub.rooms.at(room)));
  t.take(server::decided(t.hub, t.decide(second_game[0]), t.now));
  EXPECT_EQ(t.think(), 1);  // the detectives' pass
  EXPECT_FALSE(server::computer_to_play(t.hub.rooms.at(room)));
  EXPECT_EQ(text_of(t.last(1), "tour"), "detectives");

  // Removed while its next decision is in flight.
  const std::optional<json::object> m = choose_move(t.last(1), random);
  ASSERT_TRUE(m);
  t.send(1, *m);
  const std::vector<server::DecisionRequest> in_flight = server::take_decisions(t.hub);
  ASSERT_EQ(in_flight.size(), 1u);
  EXPECT_EQ(server::remove_idle_rooms(t.hub, t.now + server::idle_room_seconds).size(), 1u);
  EXPECT_TRUE(server::decided(t.hub, t.decide(in_flight[0]), t.now).messages.empty());
  EXPECT_TRUE(t.hub.rooms.empty());
}

// The expert's decisions are served in the order they were asked, whichever room asks; once the work
// waiting is longer than the setting, no new room is made with the expert, and nothing already accepted is
// refused.
TEST(Thinking, TheExpertsQueueIsServedInOrderAndBoundsNewExpertRooms) {
  Deferred t;
  t.hub.thinking.expected = {4.0, 4.0};
  t.hub.thinking.limit_seconds = 6;
  const json::object expert_room = create_message(
      "ordinateur", {"humain", "ordinateur", "absent", "absent", "absent"}, {device(false, {0})});
  const std::string first = t.make(1, expert_room, "expert");
  const std::string second = t.make(2, expert_room, "expert");
  EXPECT_EQ(t.last(1).at("calcul").as_object().at("attente").as_int64(), 4);
  EXPECT_EQ(t.last(2).at("calcul").as_object().at("attente").as_int64(), 8);
  json::object third = expert_room;
  third["configuration"].as_object()["niveau"] = "expert";
  t.send(3, third);
  EXPECT_EQ(text_of(t.last(3), "code"), "calcul_sature");
  EXPECT_NE(text_of(t.last(3), "message").find("8 s"), std::string::npos) << text_of(t.last(3), "message");
  EXPECT_EQ(t.hub.rooms.size(), 2u);
  // Other levels, and an expert room where the computer plays nothing, are still made.
  t.make(4, expert_room, "confirme");
  EXPECT_EQ(text_of(t.last(4), "type"), "vue");
  t.make(5,
         create_message("humain", {"humain", "absent", "absent", "absent", "absent"},
                        {device(true, {}), device(false, {0})}),
         "expert");
  EXPECT_EQ(text_of(t.last(5), "type"), "vue");

  std::vector<server::DecisionRequest> asked = server::take_decisions(t.hub);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].room, first);
  EXPECT_EQ(asked[1].room, second);
  EXPECT_EQ(asked[2].level, ComputerLevel::confirme);
  // The first room's answer: its detectives' pass is asked behind the second room's turn.
  server::DecisionResult answer = t.decide(asked[0]);
  answer.seconds = 2.0;
  t.take(server::decided(t.hub, answer, t.now));
  EXPECT_DOUBLE_EQ(t.hub.thinking.expected[0], 0.8 * 4.0 + 0.2 * 2.0);
  // Its pass comes behind the second room's turn, already asked.
  std::vector<server::DecisionRequest> next = server::take_decisions(t.hub);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].room, first);
  EXPECT_EQ(next[0].kind, server::DecisionKind::detectives);
  t.take(server::decided(t.hub, t.decide(asked[1]), t.now));
  t.take(server::decided(t.hub, t.decide(asked[2]), t.now));
  t.take(server::decided(t.hub, t.decide(next[0]), t.now));
  t.think();
  EXPECT_DOUBLE_EQ(t.hub.thinking.expert_seconds, 0);
  t.make(6, expert_room, "expert");
  EXPECT_EQ(text_of(t.last(6), "type"), "vue");
}

}  // namespace
}  // namespace vaurel
