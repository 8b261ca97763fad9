#include <gtest/gtest.h>

#include <algorithm>

#include "engine/turns.h"
#include "hub_support.h"
#include "secrecy_check.h"
#include "server/protocol.h"

namespace vaurel {
namespace {

using namespace vaurel::testing;

json::object join_message(const std::string& room, const std::string& token) {
  return {{"v", 1}, {"type", "rejoindre"}, {"salle", room}, {"jeton", token}};
}

json::object play_message(json::value player, const std::string& action, int station = 0,
                          const std::string& ticket = "taxi") {
  json::object o{{"v", 1}, {"type", "jouer"}, {"joueur", player}, {"action", action}};
  if (action == "deplacer") {
    o["station"] = station;
    o["ticket"] = ticket;
  }
  return o;
}

// A human fugitive on the creating device, five human detectives on one invited device.
struct TwoDevices : HubFixture {
  std::string room, fugitive_token, detectives_token, detectives_secret;
  TwoDevices() {
    send(1, create_message("humain", {"humain", "humain", "humain", "humain", "humain"},
                           {device(true, {}), device(false, {0, 1, 2, 3, 4})}));
    const json::object& created = inbox.at(1).front();
    room = text_of(created, "salle");
    fugitive_token = text_of(created, "jeton");
    detectives_token = std::string(created.at("invitations").as_array()[0].at("jeton").as_string());
    send(2, join_message(room, detectives_token));
    detectives_secret = secret(2);
  }
  const server::Room& state() { return hub.rooms.at(room); }
  // A legal leg of the fugitive onto a station no detective holds, from his own view.
  json::object free_leg() {
    std::vector<std::int64_t> taken;
    for (const json::value& d : last(1).at("detectives").as_array()) {
      if (const json::value* s = d.as_object().if_contains("station")) taken.push_back(s->as_int64());
    }
    const json::object& to_play = last(1).at("a_jouer").as_object();
    for (const auto& [ticket, stations] : to_play.at("destinations").as_object()) {
      for (const json::value& s : stations.as_array()) {
        if (std::find(taken.begin(), taken.end(), s.as_int64()) == taken.end())
          return play_message("vaurel", "deplacer", static_cast<int>(s.as_int64()), std::string(ticket));
      }
    }
    return fugitive_leg();
  }
  // A legal first leg of the fugitive, from his own view.
  json::object fugitive_leg() {
    const json::object& to_play = last(1).at("a_jouer").as_object();
    for (const auto& [ticket, stations] : to_play.at("destinations").as_object()) {
      if (!stations.as_array().empty()) {
        return play_message("vaurel", "deplacer", static_cast<int>(stations.as_array()[0].as_int64()),
                            std::string(ticket));
      }
    }
    return {};
  }
};

// "rejouer": once the game is over, a seat's device deals another game in the same room, for the same
// seats and tokens; a restarted server finds that game.
TEST(Hub, AnotherGameInTheSameRoomOnceTheGameIsOver) {
  TwoDevices t;
  const json::object replay{{"v", 1}, {"type", "rejouer"}};
  t.send(3, json::object{{"v", 1}, {"type", "regarder"}, {"salle", t.room}});
  t.send(2, replay);
  EXPECT_EQ(text_of(t.last(2), "code"), "partie_en_cours");
  Random random = make_random(5);
  while (text_of(t.last(1), "tour") != "fin") {
    for (server::ConnectionId c : {1, 2}) {
      if (const std::optional<json::object> m = choose_move(t.last(c), random)) t.send(c, *m);
    }
  }
  const std::uint64_t first_seed = t.state().seed;
  t.send(3, replay);
  EXPECT_EQ(text_of(t.last(3), "code"), "sans_siege");
  t.send(1, replay);
  for (server::ConnectionId c : {1, 2, 3}) {
    EXPECT_EQ(text_of(t.last(c), "tour"), "vaurel");
    EXPECT_EQ(t.last(c).at("coups_joues").as_int64(), 0);
  }
  EXPECT_EQ(text_of(t.last(1).at("a_jouer").as_object(), "joueur"), "vaurel");
  EXPECT_FALSE(t.last(2).at("vaurel").as_object().contains("station"));
  EXPECT_NE(t.state().seed, first_seed);
  EXPECT_TRUE(t.state().actions.empty());
  EXPECT_TRUE(t.store.rooms.at(t.room).actions.empty());
  EXPECT_EQ(server::replay_room(t.board, t.store.rooms.at(t.room)).game, t.state().game);
  // The other device asked at the same moment: the new game goes on.
  t.send(2, replay);
  EXPECT_EQ(text_of(t.last(2), "code"), "partie_en_cours");
  EXPECT_EQ(t.state().round.stage, Stage::fugitive);
  // The same tokens hold the same seats.
  server::disconnect(t.hub, 2);
  t.send(4, join_message(t.room, t.detectives_secret));
  EXPECT_EQ(text_of(t.last(4), "type"), "vue");
}

// The fugitive's route goes to every connection, his own, the detectives' and a watcher's, in the first
// view of the end and in none before; it is the route the turns kept.
TEST(Hub, TheRouteIsToldToEveryConnectionOnceTheGameIsOverAndNeverBefore) {
  TwoDevices t;
  t.send(3, json::object{{"v", 1}, {"type", "regarder"}, {"salle", t.room}});
  Random random = make_random(11);
  while (text_of(t.last(1), "tour") != "fin") {
    for (server::ConnectionId c : {1, 2}) {
      if (const std::optional<json::object> m = choose_move(t.last(c), random)) t.send(c, *m);
    }
  }
  const FugitiveRoute& kept = t.state().game.route;
  ASSERT_FALSE(kept.steps.empty());
  for (server::ConnectionId c : {1, 2, 3}) {
    SCOPED_TRACE("connection " + std::to_string(c));
    const json::object* first_end = nullptr;
    for (const json::object& m : t.inbox.at(c)) {
      if (text_of(m, "type") != "vue") continue;
      if (text_of(m, "tour") == "fin") {
        first_end = &m;
        break;
      }
      EXPECT_FALSE(holds_key(m, "trajet")) << json::serialize(m);
    }
    ASSERT_NE(first_end, nullptr);
    const json::object& route = first_end->at("fin").at("trajet").as_object();
    EXPECT_EQ(route.at("depuis_coup").as_int64(), 0);
    EXPECT_EQ(route.at("depart").as_int64(), kept.start);
    const json::array& steps = route.at("coups").as_array();
    ASSERT_EQ(steps.size(), kept.steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const json::object& step = steps[i].as_object();
      const RouteStep& k = kept.steps[i];
      EXPECT_EQ(step.at("coup").as_int64(), k.move);
      EXPECT_EQ(step.at("station").as_int64(), k.station);
      EXPECT_EQ(step.at("coup_double").as_int64(), k.double_leg);
      EXPECT_EQ(text_of(step, "ticket"), k.ticket < 0 ? "" : server::ticket_name(k.ticket));
      for (int d = 0; d < detective_count; ++d) {
        EXPECT_EQ(step.at("detectives").as_array()[static_cast<std::size_t>(d)].as_int64(), k.detectives[d]);
      }
    }
  }
}

// Every connection of a room hears who is there when a device joins or leaves, and whether the game has
// begun: the pages wait for invited players, or for one who left.
TEST(Hub, TheRoomHearsWhoIsConnected) {
  HubFixture t;
  t.send(1, create_message("humain", {"humain", "ordinateur", "absent", "absent", "absent"},
                           {device(true, {}), device(false, {0})}));
  const std::string room = text_of(t.last(1), "salle");
  const std::string token(t.inbox.at(1).front().at("invitations").as_array()[0].at("jeton").as_string());
  const auto here = [&](server::ConnectionId c) {
    std::vector<bool> out;
    for (const json::value& b : t.presence(c).at("appareils").as_array()) out.push_back(b.as_bool());
    return out;
  };
  EXPECT_EQ(here(1), (std::vector<bool>{true, false}));
  EXPECT_FALSE(t.presence(1).at("commencee").as_bool());
  t.send(3, json::object{{"v", 1}, {"type", "regarder"}, {"salle", room}});
  t.send(2, join_message(room, token));
  for (server::ConnectionId c : {1, 2, 3}) EXPECT_EQ(here(c), (std::vector<bool>{true, true}));
  Random random = make_random(3);
  t.send(1, *choose_move(t.last(1), random));
  const std::vector<server::Outgoing> told = server::disconnect(t.hub, 2);
  ASSERT_EQ(told.size(), 2u);  // the fugitive's device and the watcher
  for (const server::Outgoing& o : told) t.inbox[o.to].push_back(json::parse(o.text).as_object());
  EXPECT_EQ(here(1), (std::vector<bool>{true, false}));
  EXPECT_TRUE(t.presence(3).at("commencee").as_bool());
  EXPECT_TRUE(server::disconnect(t.hub, 3).empty());  // a watcher leaving changes nothing to say
}

TEST(Hub, CreatingGivesTheCodeATokenPerDeviceAndEachDeviceItsOwnView) {
  TwoDevices t;
  const json::object& created = t.inbox.at(1).front();
  EXPECT_EQ(text_of(created, "type"), "salle_creee");
  EXPECT_TRUE(server::is_watch_code(t.room));
  EXPECT_EQ(t.fugitive_token.size(), 32u);
  EXPECT_NE(t.fugitive_token, t.detectives_token);
  // Only hashes are kept, in the room and in the store: the creating device's secret, and for the invited
  // device its link's token, used, and the secret it was given when it came.
  const server::Device& creator = t.store.rooms.at(t.room).devices[0];
  ASSERT_TRUE(creator.secret_hash);
  EXPECT_TRUE(server::same_hash(*creator.secret_hash, *server::hash_token(t.fugitive_token)));
  EXPECT_FALSE(creator.link_hash);
  const server::Device& invited = t.store.rooms.at(t.room).devices[1];
  ASSERT_TRUE(invited.link_hash && invited.secret_hash);
  EXPECT_TRUE(server::same_hash(*invited.link_hash, *server::hash_token(t.detectives_token)));
  EXPECT_TRUE(invited.link_used);
  EXPECT_TRUE(server::same_hash(*invited.secret_hash, *server::hash_token(t.detectives_secret)));
  EXPECT_EQ(t.detectives_secret.size(), 32u);
  EXPECT_NE(t.detectives_secret, t.detectives_token);
  EXPECT_NE(t.detectives_secret, t.fugitive_token);
  EXPECT_EQ(t.last(1).at("vaurel").as_object().at("station").as_int64(), t.state().game.fugitive.station);
  EXPECT_EQ(text_of(t.last(1).at("a_jouer").as_object(), "joueur"), "vaurel");
  EXPECT_EQ(text_of(t.last(2), "type"), "vue");
  EXPECT_FALSE(t.last(2).at("vaurel").as_object().contains("station"));
  EXPECT_FALSE(t.last(2).contains("a_jouer"));
}

TEST(Hub, ASeatIsHeldByOneConnectionAndComesBackWithItsToken) {
  TwoDevices t;
  t.send(3, join_message(t.room, t.detectives_secret));
  EXPECT_EQ(text_of(t.last(3), "code"), "siege_occupe");
  server::disconnect(t.hub, 2);
  t.send(3, join_message(t.room, t.detectives_secret));
  EXPECT_EQ(text_of(t.last(3), "type"), "vue");
  EXPECT_EQ(t.last(3).at("sieges").as_object().at("detectives").as_array().size(), 5u);
}

// An invitation link opens its seats once: the device that came by it holds them with a secret of its
// own, and the link no longer opens them, not even for the creating device, which received it.
TEST(Hub, AnInvitationLinkOpensItsSeatsOnce) {
  TwoDevices t;
  const std::vector<json::object>& got = t.inbox.at(2);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(text_of(got[0], "type"), "jeton_place");
  EXPECT_EQ(text_of(got[0], "salle"), t.room);
  EXPECT_EQ(text_of(got[1], "type"), "vue");
  server::disconnect(t.hub, 2);
  server::disconnect(t.hub, 1);
  for (server::ConnectionId c : {3, 1}) {  // another device, and the creating one, which received the link
    t.send(c, join_message(t.room, t.detectives_token));
    EXPECT_EQ(text_of(t.last(c), "code"), "lien_utilise") << "connection " << c;
  }
  EXPECT_EQ(t.hub.presence.at(t.room).devices[1], 0u);
  t.send(4, join_message(t.room, t.detectives_secret));
  EXPECT_EQ(text_of(t.last(4), "type"), "vue");
  EXPECT_EQ(t.secret(4), "");  // a secret is given once, to the device that came by the link
  // A restarted server knows the secret and not the link.
  server::Hub restarted;
  restarted.board = &t.board;
  restarted.store = &t.store;
  ASSERT_TRUE(server::load_rooms(restarted).empty());
  for (const auto& [token, answer] :
       std::vector<std::pair<std::string, std::string>>{{t.detectives_token, "lien_utilise"},
                                                        {t.detectives_secret, "vue"}}) {
    const server::Reply r = server::receive(restarted, 9, json::serialize(join_message(t.room, token)), t.now);
    ASSERT_FALSE(r.messages.empty());
    const json::object m = json::parse(r.messages.front().text).as_object();
    EXPECT_EQ(text_of(m, "type") == "erreur" ? text_of(m, "code") : text_of(m, "type"), answer);
    server::disconnect(restarted, 9);
  }
}

// A device that lost its secret is invited again by the creating device: its old secret and link no
// longer open anything, the new link does, and every connection of the room is told.
TEST(Hub, TheCreatingDeviceInvitesAgainADeviceThatLostItsSecretAndEveryoneIsTold) {
  TwoDevices t;
  t.send(3, json::object{{"v", 1}, {"type", "regarder"}, {"salle", t.room}});
  const auto reinvite = [](json::value device) {
    return json::object{{"v", 1}, {"type", "reinviter"}, {"appareil", device}};
  };
  struct Case {
    server::ConnectionId from;
    json::value device;
    const char* code;
  };
  const std::vector<Case> refused = {
      {2, 1, "pas_createur"},    // the invited device
      {3, 1, "pas_createur"},    // a watcher
      {1, 1, "siege_occupe"},    // the device is connected: it has not lost its seats
      {1, 0, "champ_invalide"},  // the creating device itself
      {1, 2, "champ_invalide"},  // no such device
      {1, "1", "champ_invalide"},
  };
  for (const Case& c : refused) {
    t.send(c.from, reinvite(c.device));
    EXPECT_EQ(text_of(t.last(c.from), "code"), c.code) << json::serialize(c.device);
  }
  server::disconnect(t.hub, 2);
  t.store.failing = true;
  t.send(1, reinvite(1));
  EXPECT_EQ(text_of(t.last(1), "code"), "stockage");
  t.send(5, join_message(t.room, t.detectives_secret));  // nothing was voided
  EXPECT_EQ(text_of(t.last(5), "type"), "vue");
  server::disconnect(t.hub, 5);
  t.store.failing = false;
  const std::size_t watcher_had = t.inbox.at(3).size();
  t.send(1, reinvite(1));
  const auto sent = std::find_if(t.inbox.at(1).rbegin(), t.inbox.at(1).rend(),
                                 [](const json::object& m) { return text_of(m, "type") == "invitation"; });
  ASSERT_NE(sent, t.inbox.at(1).rend());
  const json::object invitation = *sent;
  ASSERT_EQ(text_of(invitation, "type"), "invitation");
  EXPECT_EQ(invitation.at("appareil").as_int64(), 1);
  EXPECT_EQ(invitation.at("sieges").at("detectives").as_array().size(), 5u);
  const std::string link = text_of(invitation, "jeton");
  EXPECT_NE(link, t.detectives_token);
  EXPECT_NE(link, t.detectives_secret);
  // Told to every connection: the creating device and the watcher.
  ASSERT_EQ(t.inbox.at(3).size(), watcher_had + 1);
  for (server::ConnectionId c : {1, 3}) {
    const auto& got = t.inbox.at(c);
    const auto told = std::find_if(got.rbegin(), got.rend(), [](const json::object& m) {
      return text_of(m, "type") == "nouvelle_invitation";
    });
    ASSERT_NE(told, got.rend()) << "connection " << c;
    EXPECT_EQ(told->at("appareil").as_int64(), 1);
  }
  for (const std::string& old : {t.detectives_token, t.detectives_secret}) {
    t.send(4, join_message(t.room, old));
    EXPECT_EQ(text_of(t.last(4), "code"), "jeton_invalide");
  }
  t.send(6, join_message(t.room, link));
  EXPECT_EQ(text_of(t.last(6), "type"), "vue");
  EXPECT_EQ(t.secret(6).size(), 32u);
}

TEST(Hub, AWrongTokenOrRoomGetsOneAnswerAndNoSeat) {
  TwoDevices t;
  std::string wrong = t.detectives_token;
  wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
  for (const json::object& m : {join_message(t.room, wrong), join_message("ZZZZZZZZ", t.detectives_token),
                                join_message(t.room, "not-hex"), join_message(t.room, "")}) {
    t.send(3, m);
    EXPECT_EQ(text_of(t.last(3), "code"), "jeton_invalide");
  }
  EXPECT_EQ(t.hub.attached.count(3), 0u);
  t.send(3, play_message("vaurel", "passer"));
  EXPECT_EQ(text_of(t.last(3), "code"), "sans_siege");
}

TEST(Hub, MovesAreRefusedWithTheirReasonAndChangeNothing) {
  TwoDevices t;
  const server::Room before = t.state();
  const int from = t.state().game.fugitive.station;
  int unlinked = 0;
  while (unlinked == from || !station_free(t.state().game, unlinked)) ++unlinked;
  struct Case {
    server::ConnectionId from;
    json::object message;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {2, play_message(0, "deplacer", 1, "taxi"), "pas_son_tour"},   // the fugitive's turn
      {2, play_message("vaurel", "passer"), "pas_son_siege"},        // the detectives' device
      {1, play_message(0, "deplacer", 1, "taxi"), "pas_son_siege"},  // the fugitive's device
      {1, play_message("vaurel", "passer"), "ne_peut_pas_passer"},
      {1, play_message("vaurel", "deplacer", unlinked, "metro"), ""},  // no métro link there, or none at all
  };
  for (const Case& c : cases) {
    t.send(c.from, c.message);
    EXPECT_EQ(text_of(t.last(c.from), "type"), "refus");
    if (*c.reason) {
      EXPECT_EQ(text_of(t.last(c.from), "raison"), c.reason);
    }
  }
  EXPECT_TRUE(text_of(t.last(1), "raison") == "pas_de_liaison" ||
              text_of(t.last(1), "raison") == "ticket_inutilisable");
  EXPECT_EQ(t.state().game, before.game);
  EXPECT_EQ(t.state().actions.size(), 0u);
  EXPECT_EQ(t.store.rooms.at(t.room).actions.size(), 0u);
}

TEST(Hub, AnAcceptedMoveIsStoredBeforeAnyDeviceHearsOfItAndUndoneWhenItCannotBe) {
  TwoDevices t;
  const json::object leg = t.fugitive_leg();
  const std::size_t heard = t.inbox.at(2).size();
  t.store.failing = true;
  t.send(1, leg);
  EXPECT_EQ(text_of(t.last(1), "code"), "stockage");
  EXPECT_EQ(t.inbox.at(2).size(), heard);
  EXPECT_EQ(t.state().game.moves_made, 0);
  t.store.failing = false;
  t.send(1, leg);
  EXPECT_EQ(t.state().game.moves_made, 1);
  // Stored with the computer detectives' answer to it, all in one write.
  const std::vector<server::Action>& stored = t.store.rooms.at(t.room).actions;
  ASSERT_GE(stored.size(), 2u);
  EXPECT_EQ(stored.front().player, -1);
  EXPECT_EQ(stored.back().kind, server::ActionKind::detectives_plan);
  EXPECT_EQ(stored, t.state().actions);
  EXPECT_GT(t.inbox.at(2).size(), heard);
  // The room is rebuilt from what was stored.
  const server::Room replayed = server::replay_room(t.board, t.store.rooms.at(t.room));
  EXPECT_EQ(replayed.game, t.state().game);
  EXPECT_EQ(replayed.round, t.state().round);
}

// The message followed by spaces, `size` bytes in all.
std::string padded(const std::string& message, std::size_t size) {
  return message + std::string(size - message.size(), ' ');
}

TEST(Hub, MalformedMessagesGetAClearErrorAndAfterAFewTheConnectionIsClosed) {
  HubFixture t;
  struct Case {
    std::string text;
    const char* code;
  };
  const std::vector<Case> cases = {
      {std::string(server::message_limit + 1, ' '), "trop_long"},
      {"{", "json_invalide"},
      {"[1,2]", "json_invalide"},
      {R"({"type":"regarder","salle":"ABCDEFGH"})", "version"},
      {R"({"v":2,"type":"regarder","salle":"ABCDEFGH"})", "version"},
      {R"({"v":1,"type":"danser"})", "type_inconnu"},
      {R"({"v":1,"type":"regarder","salle":"abc"})", "champ_invalide"},
      {R"({"v":1,"type":"jouer","joueur":7,"action":"passer"})", "champ_invalide"},
      {R"({"v":1,"type":"jouer","joueur":0,"action":"passer"})", "champ_invalide"},
      {R"({"v":1,"type":"jouer","joueur":"vaurel","action":"deplacer","station":999,"ticket":"taxi"})",
       "champ_invalide"},
      {R"({"v":1,"type":"creer","configuration":{"vaurel":"humain"},"appareils":[]})", "champ_invalide"},
      {std::string(20, '[') + std::string(20, ']'), "json_invalide"},
      // Exactly 4 KiB is still a message: it is read.
      {padded(R"({"v":1,"type":"regarder","salle":"ZZZZZZZZ"})", 4096), "salle_inconnue"},
      {padded(R"({"v":1,"type":"regarder","salle":"ZZZZZZZZ"})", 4097), "trop_long"},
  };
  server::ConnectionId c = 10;
  for (const Case& k : cases) {
    t.send(c, k.text);
    EXPECT_EQ(text_of(t.last(c), "code"), k.code) << k.text.substr(0, 80);
    ++c;
  }
  bool closed = false;
  for (int i = 0; i < server::errors_before_close; ++i) closed = t.send(99, "{").close;
  EXPECT_TRUE(closed);
}

// The computer's level: absent for clients written before it, played by the room's computer seats, echoed
// in every view and kept with the stored room.
TEST(Hub, ARoomPlaysItsComputerSeatsAtTheLevelAskedToTheEnd) {
  struct Case {
    std::optional<std::string> asked;
    ComputerLevel level;
    const char* echoed;
  };
  const std::vector<Case> cases = {{std::nullopt, ComputerLevel::debutant, "debutant"},
                                   {"debutant", ComputerLevel::debutant, "debutant"},
                                   {"confirme", ComputerLevel::confirme, "confirme"},
                                   {"expert", ComputerLevel::expert, "expert"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.echoed);
    HubFixture t;
    json::object create = create_message(
        "ordinateur", {"humain", "ordinateur", "ordinateur", "absent", "ordinateur"}, {device(false, {0})});
    if (c.asked) create["configuration"].as_object()["niveau"] = *c.asked;
    t.send(1, create);
    const std::string room = text_of(t.inbox.at(1).front(), "salle");
    ASSERT_EQ(t.hub.rooms.size(), 1u);
    EXPECT_EQ(t.hub.rooms.at(room).game.computer_level, c.level);
    Random random = make_random(7);
    for (int moves = 0; moves < 200 && text_of(t.last(1), "tour") != "fin"; ++moves) {
      EXPECT_EQ(text_of(t.last(1).at("configuration").as_object(), "niveau"), c.echoed);
      const std::optional<json::object> move = choose_move(t.last(1), random);
      ASSERT_TRUE(move);
      t.send(1, *move);
      ASSERT_EQ(text_of(t.last(1), "type"), "vue");
      ASSERT_EQ(broken_invariant(t.hub.rooms.at(room).game), "");
    }
    EXPECT_EQ(text_of(t.last(1), "tour"), "fin");
    const server::Room replayed = server::replay_room(t.board, t.store.rooms.at(room));
    EXPECT_EQ(replayed.game, t.hub.rooms.at(room).game);
    EXPECT_EQ(replayed.game.computer_level, c.level);
  }
  for (json::value wrong : {json::value("maitre"), json::value("Expert"), json::value(2), json::value()}) {
    HubFixture t;
    json::object create = create_message("ordinateur", {"humain", "absent", "absent", "absent", "absent"},
                                         {device(false, {0})});
    create["configuration"].as_object()["niveau"] = wrong;
    t.send(1, create);
    EXPECT_EQ(text_of(t.last(1), "code"), "champ_invalide") << json::serialize(wrong);
    EXPECT_TRUE(t.hub.rooms.empty());
  }
}

TEST(Hub, AFugitiveAndADetectiveOnOneDeviceAreRefused) {
  HubFixture t;
  t.send(1,
         create_message("humain", {"humain", "absent", "absent", "absent", "absent"}, {device(true, {0})}));
  EXPECT_EQ(text_of(t.last(1), "code"), "appareils_invalides");
  EXPECT_TRUE(t.hub.rooms.empty());
}

// However the fugitive's turn goes (one leg, a double move, a double move that ends after its first leg
// because no ticket leads on), the detectives and the watchers get one view, once it is over: how many
// they get tells them nothing.
TEST(Hub, DetectivesAndWatchersGetOneViewPerTurnOfTheFugitive) {
  enum class Turn { one_leg, double_move, double_move_ending_after_one_leg };
  for (const Turn turn : {Turn::one_leg, Turn::double_move, Turn::double_move_ending_after_one_leg}) {
    SCOPED_TRACE(static_cast<int>(turn));
    TwoDevices t;
    t.send(3, json::object{{"v", 1}, {"type", "regarder"}, {"salle", t.room}});
    if (turn == Turn::double_move_ending_after_one_leg) {
      // One taxi ticket and nothing else: after its first leg the double move cannot go on.
      FugitiveRecord& f = t.hub.rooms.at(t.room).game.fugitive;
      f.metro_tickets = f.bus_tickets = f.black_tickets = 0;
      f.taxi_tickets = 1;
    }
    const std::size_t detectives_before = t.inbox.at(2).size();
    const std::size_t watcher_before = t.inbox.at(3).size();
    std::vector<json::object> turn_messages;
    if (turn != Turn::one_leg) turn_messages.push_back(play_message("vaurel", "coup_double"));
    for (const json::object& m : turn_messages) t.send(1, m);
    const int legs = turn == Turn::double_move ? 2 : 1;
    for (int leg = 0; leg < legs; ++leg) {
      json::object move = t.fugitive_leg();
      if (turn == Turn::double_move_ending_after_one_leg) {
        const json::array& by_taxi = t.last(1).at("a_jouer").at("destinations").at("taxi").as_array();
        move = play_message("vaurel", "deplacer", static_cast<int>(by_taxi[0].as_int64()), "taxi");
      }
      t.send(1, move);
      ASSERT_EQ(text_of(t.last(1), "type"), "vue");
    }
    ASSERT_EQ(t.state().round.stage, Stage::detectives);
    EXPECT_EQ(t.state().game.moves_made, legs);
    for (server::ConnectionId c : {2, 3}) {
      const std::size_t before = c == 2 ? detectives_before : watcher_before;
      EXPECT_EQ(t.inbox.at(c).size(), before + 1) << "connection " << c;
      EXPECT_EQ(text_of(t.last(c), "tour"), "detectives");
      EXPECT_EQ(t.last(c).at("tickets_utilises").as_array().size(), 1u);
    }
  }
}

// As on the configuration screen, a game needs a detective and a person: a room of the computer alone
// would be played whole before any answer, for nobody.
TEST(Hub, ARoomWithoutADetectiveOrWithoutAPersonIsRefused) {
  struct Case {
    std::string fugitive;
    std::vector<std::string> detectives;
    std::vector<protocol::Seats> devices;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"ordinateur", {"ordinateur", "ordinateur", "absent", "absent", "ordinateur"}, {device(false, {})},
       "Il faut au moins un personnage humain."},
      {"ordinateur", {"ordinateur", "absent", "absent", "absent", "absent"}, {device(false, {})},
       "Il faut au moins un personnage humain."},
      {"humain", {"absent", "absent", "absent", "absent", "absent"}, {device(true, {})},
       "Il faut au moins un détective."},
      {"ordinateur", {"absent", "absent", "absent", "absent", "absent"}, {device(false, {})},
       "Il faut au moins un détective."},
  };
  for (const Case& c : cases) {
    HubFixture t;
    json::object create = create_message(c.fugitive, c.detectives, c.devices);
    create["configuration"].as_object()["niveau"] = "expert";
    t.send(1, create);
    EXPECT_EQ(text_of(t.last(1), "code"), "appareils_invalides") << json::serialize(create);
    EXPECT_EQ(text_of(t.last(1), "message"), c.message);
    EXPECT_TRUE(t.hub.rooms.empty());
    EXPECT_TRUE(t.store.rooms.empty());
  }
}

// A creating device that holds no role watches the game: the players, not it, deal the next one.
TEST(Hub, ACreatingDeviceWithoutARoleCannotDealAnotherGame) {
  HubFixture t;
  t.send(1, create_message("ordinateur", {"humain", "ordinateur", "absent", "absent", "absent"},
                           {device(false, {}), device(false, {0})}));
  const json::object created = t.inbox.at(1).front();
  const std::string room = text_of(created, "salle");
  t.send(2, join_message(room, std::string(created.at("invitations").as_array()[0].at("jeton").as_string())));
  Random random = make_random(11);
  for (int moves = 0; moves < 200 && text_of(t.last(2), "tour") != "fin"; ++moves) {
    t.send(2, *choose_move(t.last(2), random));
  }
  ASSERT_EQ(text_of(t.last(2), "tour"), "fin");
  const std::uint64_t seed = t.hub.rooms.at(room).seed;
  const json::object replay{{"v", 1}, {"type", "rejouer"}};
  t.send(1, replay);
  EXPECT_EQ(text_of(t.last(1), "code"), "sans_siege");
  EXPECT_EQ(t.hub.rooms.at(room).seed, seed);
  t.send(2, replay);
  EXPECT_EQ(text_of(t.last(2), "tour"), "detectives");
  EXPECT_NE(t.hub.rooms.at(room).seed, seed);
}

TEST(Hub, WatchersGetThePublicViewAndRoomsIdleForThirtyDaysGo) {
  TwoDevices t;
  t.send(5, json::object{{"v", 1}, {"type", "regarder"}, {"salle", t.room}});
  EXPECT_EQ(text_of(t.last(5), "type"), "vue");
  EXPECT_FALSE(t.last(5).at("vaurel").as_object().contains("station"));
  t.send(1, t.fugitive_leg());
  EXPECT_EQ(t.last(5).at("coups_joues").as_int64(), 1);
  EXPECT_TRUE(server::remove_idle_rooms(t.hub, t.now + server::idle_room_seconds - 1).empty());
  const std::vector<server::ConnectionId> dropped =
      server::remove_idle_rooms(t.hub, t.now + server::idle_room_seconds);
  EXPECT_EQ(dropped.size(), 3u);
  EXPECT_TRUE(t.hub.rooms.empty());
  EXPECT_TRUE(t.store.rooms.empty());
  EXPECT_TRUE(t.hub.attached.empty());
}

// While the fugitive's turn is in progress the detectives and the watchers learn nothing of it: after
// the first leg of his double move they still see what they saw when his turn began, and so does a
// watcher who comes in then; once it is over they learn it whole.
TEST(Hub, NothingOfTheFugitivesTurnIsShownBeforeItIsOver) {
  TwoDevices t;
  t.send(3, json::object{{"v", 1}, {"type", "regarder"}, {"salle", t.room}});
  const json::object detectives_before = t.last(2);
  const json::object watcher_before = t.last(3);
  ASSERT_TRUE(t.last(1).at("a_jouer").as_object().at("coup_double_possible").as_bool());
  t.send(1, play_message("vaurel", "coup_double"));
  t.send(1, t.free_leg());
  ASSERT_EQ(text_of(t.last(1), "type"), "vue");
  ASSERT_TRUE(t.last(1).at("a_jouer").as_object().at("coup_double_en_cours").as_bool())
      << "his second leg is still to come";
  EXPECT_EQ(t.last(2), detectives_before);
  EXPECT_EQ(t.last(3), watcher_before);
  t.send(4, json::object{{"v", 1}, {"type", "regarder"}, {"salle", t.room}});
  EXPECT_EQ(t.last(4), watcher_before);
  t.send(1, t.free_leg());
  for (server::ConnectionId c : {2, 3, 4}) {
    EXPECT_EQ(t.last(c).at("coups_joues").as_int64(), 2);
    EXPECT_EQ(t.last(c).at("tickets_utilises").as_array().size(), 1u);
  }
}

// A new game the store refuses is not dealt: the room keeps the game that ended, as the store does, and
// no device hears of another.
TEST(Hub, AnotherGameTheStoreRefusesLeavesTheGameThatEnded) {
  HubFixture t;
  t.send(1, create_message("ordinateur", {"humain", "ordinateur", "absent", "absent", "absent"},
                           {device(false, {0})}));
  const std::string room = text_of(t.inbox.at(1).front(), "salle");
  const json::object watch{{"v", 1}, {"type", "regarder"}, {"salle", room}};
  t.send(2, watch);
  Random random = make_random(11);
  for (int moves = 0; moves < 200 && text_of(t.last(1), "tour") != "fin"; ++moves) {
    const std::optional<json::object> move = choose_move(t.last(1), random);
    ASSERT_TRUE(move);
    t.send(1, *move);
  }
  ASSERT_EQ(text_of(t.last(2), "tour"), "fin");
  const json::object ended = t.last(2);
  const std::size_t heard = t.inbox.at(2).size();
  const std::uint64_t stored_seed = t.store.rooms.at(room).seed;
  const json::object replay{{"v", 1}, {"type", "rejouer"}};
  t.store.failing = true;
  t.send(1, replay);
  EXPECT_EQ(text_of(t.last(1), "code"), "stockage");
  EXPECT_EQ(t.inbox.at(2).size(), heard);
  t.send(3, watch);
  EXPECT_EQ(t.last(3), ended);
  EXPECT_EQ(t.store.rooms.at(room).seed, stored_seed);
  // Once the store takes it, the new game begins.
  t.store.failing = false;
  t.send(1, replay);
  EXPECT_NE(text_of(t.last(3), "tour"), "fin");
  EXPECT_NE(t.store.rooms.at(room).seed, stored_seed);
}

// The rooms' seeds, tokens and codes come from the source the hub is given: the same seed makes the same
// room, game and invitations, so that a failing test replays from its seed; another seed, others. The
// reply says whether a room was made, for the limit of rooms per address.
TEST(Hub, DrawsItsSecretsFromTheSourceItIsGiven) {
  const auto made = [](std::uint64_t seed) {
    HubFixture t(seed);
    EXPECT_TRUE(t.send(1, create_message("humain", {"humain", "ordinateur", "absent", "absent", "absent"},
                                         {device(true, {}), device(false, {0})}))
                    .room_made);
    // What is not made tells the network layer so too.
    EXPECT_FALSE(t.send(2, create_message("ordinateur", {"ordinateur", "absent", "absent", "absent", "absent"},
                                          {device(false, {})}))
                     .room_made);
    const server::Room& room = t.hub.rooms.begin()->second;
    EXPECT_TRUE(server::is_watch_code(room.code));
    return std::make_pair(json::serialize(t.inbox.at(1).front()), room.seed);
  };
  EXPECT_EQ(made(5), made(5));
  EXPECT_NE(made(5).first, made(6).first);
  EXPECT_NE(made(5).second, made(6).second);
}

}  // namespace
}  // namespace vaurel
