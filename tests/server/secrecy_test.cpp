// Thousands of rooms with random roles, devices, watchers, reconnections and stray moves, played to
// the end through the hub: every message to a detectives' device or a watcher is decoded and searched
// for the fugitive's hidden station.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "hub_support.h"
#include "model/rules.h"
#include "secrecy_check.h"
#include "server/protocol.h"
#include "support/child_process.h"
#include "support/test_seed.h"

namespace vaurel {
namespace {

using namespace vaurel::testing;

// One device of the room. Its index in Simulation::devices is the number the messages call
// "appareil", so the vector keeps its order and size once create() has sent the room.
struct Player {
  protocol::Seats seats_message;  // as in "appareils"
  bool fugitive = false;
  std::string token;
  server::ConnectionId connection = 0;  // 0 when disconnected
};

// Plays one random room against a hub in memory. The random choices come from the seed, so a
// failing game can be played again from its seed and level.
struct Simulation : HubFixture {
  Random random;
  std::string room;
  std::vector<Player> devices;
  std::vector<server::ConnectionId> watchers;
  // Starts at 1 because 0 marks a disconnected Player; ids only go up, so a returning device gets
  // a new one.
  server::ConnectionId next_connection = 1;
  std::map<server::ConnectionId, json::object> last_view;
  Secrets secrets;
  // Empty until something goes wrong. play() leaves its loop once it is set, and the test asserts
  // that it is empty.
  std::string fault;
  long checked = 0;

  const char* level;
  Simulation(std::uint64_t seed, const char* level) : HubFixture(seed), random(make_random(seed)), level(level) {}

  bool chance(int percent) { return draw_below(random, 100) < percent; }

  // A connection that no fugitive's device holds counts as public, watchers included.
  // Player::connection must therefore be set before deliver(), or the fugitive's own view would be
  // checked as if a detective had received it.
  bool is_fugitive_connection(server::ConnectionId c) const {
    for (const Player& p : devices) {
      if (p.connection == c && p.fugitive) return true;
    }
    return false;
  }

  // Records where the fugitive stood at each move, read straight from the hub's room. One message
  // can bring several moves, so the legs of the round are read as well as the current station:
  // with turn_start_moves at 5, two legs fill moves 6 and 7.
  void observe() {
    const auto it = hub.rooms.find(room);
    if (it == hub.rooms.end()) return;
    const server::Room& r = it->second;
    secrets.station_at_move[r.game.moves_made] = r.game.fugitive.station;
    if (r.round.stage != Stage::fugitive) {
      for (std::size_t i = 0; i < r.round.legs.size(); ++i) {
        secrets.station_at_move[r.turn_start_moves + static_cast<int>(i) + 1] = r.round.legs[i].station;
      }
    }
  }

  // Sends one text to the hub and handles the replies. observe() runs before the checks, so a
  // message that gives away a station reached by this very action is caught. After a first fault
  // the remaining messages are still filed but no longer checked.
  server::Reply deliver(server::ConnectionId from, const std::string& text) {
    server::Reply reply = server::receive(hub, from, text, now);
    observe();
    for (const server::Outgoing& o : reply.messages) {
      json::object m = json::parse(o.text).as_object();
      if (!is_fugitive_connection(o.to) && fault.empty()) {
        fault = check_public_message(m, secrets);
        if (!fault.empty()) fault += " in " + o.text;
        ++checked;
      }
      if (text_of(m, "type") == "vue") last_view[o.to] = m;
      // A device that came by its link shows its own secret from then on; a new link for one invited
      // again.
      if (text_of(m, "type") == "jeton_place") {
        for (Player& p : devices) {
          if (p.connection == o.to) p.token = text_of(m, "jeton");
        }
      }
      if (text_of(m, "type") == "invitation") {
        // This goes by device number, not by connection: the invitation reaches the creating
        // device, while the token belongs to the device invited again.
        devices[static_cast<std::size_t>(m.at("appareil").as_int64())].token = text_of(m, "jeton");
      }
      // The message is moved away here, so whatever reads it must come before.
      inbox[o.to].push_back(std::move(m));
    }
    return reply;
  }

  // Serves first arrivals and returns alike. The new id is stored before the message goes out, so
  // that deliver() can match the replies to this player.
  void connect(Player& p) {
    p.connection = next_connection++;
    deliver(p.connection, json::serialize(json::object{
                              {"v", 1}, {"type", "rejoindre"}, {"salle", room}, {"jeton", p.token}}));
  }
  // Leaves Player::connection and watchers as they are; the caller resets them.
  void drop(server::ConnectionId c) {
    server::disconnect(hub, c);
    last_view.erase(c);
  }

  // Draws a configuration, shares the human roles out among devices, creates the room from
  // devices[0], then connects some of the others.
  void create() {
    const bool fugitive_human = chance(50);
    std::vector<std::string> kinds;
    std::vector<int> humans;
    for (int d = 0; d < detective_count; ++d) {
      const int k = draw_below(random, 3);
      kinds.push_back(k == 0 ? "humain" : k == 1 ? "ordinateur" : "absent");
      if (k == 0) humans.push_back(d);
    }
    if (std::count(kinds.begin(), kinds.end(), "absent") == detective_count) kinds[0] = "ordinateur";
    // A room needs a person.
    if (!fugitive_human && humans.empty()) {
      // humans is empty here, so adding detective 0 to both lists keeps them in agreement.
      kinds[0] = "humain";
      humans.push_back(0);
    }
    // The human detectives spread over one to three devices; the fugitive on his own.
    const int groups = 1 + draw_below(random, 3);
    // A group may stay empty and then gives no device: detectives 1 and 3 drawn into the same one
    // of two groups make one device, not two.
    std::vector<std::vector<int>> split(static_cast<std::size_t>(groups));
    for (int d : humans) split[static_cast<std::size_t>(draw_below(random, groups))].push_back(d);
    for (const std::vector<int>& g : split) {
      if (!g.empty()) devices.push_back(Player{device(false, g), false, {}, 0});
    }
    if (fugitive_human) devices.push_back(Player{device(true, {}), true, {}, 0});
    // A shuffle drawn from the room's own random state. It decides who becomes devices[0], the
    // creator, so the fugitive's device may create the room too.
    for (std::size_t i = devices.size(); i > 1; --i) {
      std::swap(devices[i - 1], devices[static_cast<std::size_t>(draw_below(random, static_cast<int>(i)))]);
    }
    // Sometimes the creating device only watches.
    if (devices.empty() || chance(20))
      devices.insert(devices.begin(), Player{device(false, {}), false, {}, 0});
    // Built after the shuffle and the insertion, so that positions in the list match the indices
    // of devices; the invitations below are matched by that number.
    std::vector<protocol::Seats> list;
    for (const Player& p : devices) list.push_back(p.seats_message);
    devices[0].connection = next_connection++;
    json::object create = create_message(fugitive_human ? "humain" : "ordinateur", kinds, list);
    create["configuration"].as_object()["niveau"] = level;
    deliver(devices[0].connection, json::serialize(create));
    const json::object& created = inbox.at(devices[0].connection).front();
    // A fatal assertion leaves only create(), not the test. The room's code then stays empty,
    // which is what the test looks at next.
    ASSERT_EQ(text_of(created, "type"), "salle_creee") << json::serialize(created);
    room = text_of(created, "salle");
    devices[0].token = text_of(created, "jeton");
    for (const json::value& i : created.at("invitations").as_array()) {
      devices[static_cast<std::size_t>(i.at("appareil").as_int64())].token =
          std::string(i.at("jeton").as_string());
    }
    // Devices left out here come in later, by a random reconnection or when play() finds that
    // nobody present can move.
    for (std::size_t d = 1; d < devices.size(); ++d) {
      if (chance(80)) connect(devices[d]);
    }
  }

  std::optional<json::object> choose(const json::object& view) { return choose_move(view, random); }

  // Sends a random move from any open connection, a watcher's or the wrong player's included. If
  // the room keeps no new action, the game must be unchanged and the replies must go to the sender
  // alone.
  void stray_move() {
    std::vector<server::ConnectionId> all = watchers;
    for (const Player& p : devices) {
      if (p.connection) all.push_back(p.connection);
    }
    if (all.empty()) return;
    const server::ConnectionId from =
        all[static_cast<std::size_t>(draw_below(random, static_cast<int>(all.size())))];
    json::object m{{"v", 1}, {"type", "jouer"}, {"action", chance(50) ? "deplacer" : "passer"}};
    // The draw is shifted down by one: -1 names the fugitive, 0 and up a detective.
    const int player = draw_below(random, detective_count + 1) - 1;
    m["joueur"] = player < 0 ? json::value("vaurel") : json::value(player);
    m["station"] = draw_below(random, station_count);
    m["ticket"] = server::ticket_name(draw_below(random, 4));
    // A copy, since the hub changes its own game while handling the message.
    const GameState before = hub.rooms.at(room).game;
    const std::size_t actions = hub.rooms.at(room).actions.size();
    const server::Reply r = deliver(from, json::serialize(m));
    // A move nobody chose at random is legal only by luck; then it is played like any other.
    if (hub.rooms.at(room).actions.size() == actions && hub.rooms.at(room).game != before)
      fault = "a refused move changed the game";
    for (const server::Outgoing& o : r.messages) {
      if (o.to != from && hub.rooms.at(room).actions.size() == actions)
        fault = "a refusal went to another connection";
    }
  }

  // Plays the room to its end; false if it got stuck.
  bool play() {
    // Each step does one thing: a reconnection, a watcher coming or going, a stray move or a real
    // one. The limit turns a game that no longer advances into a failure instead of an endless
    // loop.
    for (int step = 0; step < 2000 && fault.empty(); ++step) {
      if (hub.rooms.at(room).round.stage == Stage::over) return true;
      if (chance(8)) {  // a device reloads, or loses its connection for a while
        Player& p = devices[static_cast<std::size_t>(draw_below(random, static_cast<int>(devices.size())))];
        if (p.connection) drop(p.connection);
        p.connection = 0;
        // Sometimes it lost its secret too: the creating device, if it is there, invites it again.
        if (&p != &devices[0] && devices[0].connection && chance(10)) {
          // Cleared first, so that a token found afterwards can only come from the new invitation,
          // which deliver() stores.
          p.token.clear();
          deliver(devices[0].connection,
                  json::serialize(json::object{{"v", 1},
                                               {"type", "reinviter"},
                                               {"appareil", static_cast<int>(&p - devices.data())}}));
          if (p.token.empty()) fault = "no new invitation: " + json::serialize(inbox.at(devices[0].connection).back());
        }
        if (chance(70)) connect(p);
        continue;
      }
      if (chance(4)) {
        if (!watchers.empty() && chance(40)) {
          drop(watchers.back());
          watchers.pop_back();
        } else {
          watchers.push_back(next_connection++);
          deliver(watchers.back(),
                  json::serialize(json::object{{"v", 1}, {"type", "regarder"}, {"salle", room}}));
        }
        continue;
      }
      if (chance(5)) {
        stray_move();
        continue;
      }
      bool moved = false;
      for (Player& p : devices) {
        // A device moves on its latest view alone, as a real client would; an absent one is passed
        // over.
        if (!p.connection || !last_view.count(p.connection)) continue;
        if (const std::optional<json::object> m = choose(last_view.at(p.connection))) {
          const std::size_t actions = hub.rooms.at(room).actions.size();
          deliver(p.connection, json::serialize(*m));
          // An accepted move is kept with the computer's answers to it.
          if (hub.rooms.at(room).actions.size() <= actions) {
            fault = "a legal move was refused: " + json::serialize(inbox.at(p.connection).back());
          }
          moved = true;
          break;
        }
      }
      // Everyone away returns at once, and the next steps try again. If nobody was away and still
      // no view offers a move, the game is stuck.
      if (!moved) {  // whoever must play is away: he comes back
        bool any = false;
        for (Player& p : devices) {
          if (!p.connection) {
            connect(p);
            any = true;
          }
        }
        if (!any) {
          fault = "nobody can play";
          return false;
        }
      }
    }
    // A fault found on the move that ends the game still gives true here, so the test checks fault
    // separately.
    return hub.rooms.at(room).round.stage == Stage::over;
  }
};

TEST(Secrecy, NoMessageToADetectiveOrAWatcherCarriesTheHiddenStation) {
  const std::uint64_t seed = test_seed();
  const int games = under_address_sanitizer ? 300 : 2000;
  long checked = 0;
  int human_fugitive_games = 0;
  // Every level of the computer: the expert's games, slower, fewer.
  const int expert_every = under_address_sanitizer ? 150 : 400;
  std::map<std::string, int> by_level;
  for (int g = 0; g < games; ++g) {
    // The expert test comes first and wins over the others: of 2000 games, 399, 799, 1199, 1599
    // and 1999 are the expert's, though 799 % 3 is 1.
    const char* level = g % expert_every == expert_every - 1 ? "expert" : g % 3 == 1 ? "confirme" : "debutant";
    ++by_level[level];
    // The factor exceeds the number of games, so neighbouring seeds share no room: seed 1 covers
    // 7919 to 9918, seed 2 starts at 15838.
    Simulation s(seed * 7919 + static_cast<std::uint64_t>(g), level);
    s.create();
    ASSERT_FALSE(s.room.empty());
    ASSERT_TRUE(s.play()) << "game " << g << ": " << s.fault;
    ASSERT_EQ(s.fault, "") << "game " << g;
    // Everyone still connected was told how it ended.
    for (const Player& p : s.devices) {
      if (p.connection) {
        EXPECT_EQ(text_of(s.last_view.at(p.connection), "tour"), "fin") << "game " << g;
      }
    }
    checked += s.checked;
    human_fugitive_games += s.devices.end() != std::find_if(s.devices.begin(), s.devices.end(),
                                                            [](const Player& p) { return p.fugitive; });
  }
  std::printf("%d games (%d débutant, %d confirmé, %d expert), %d with a human fugitive, %ld messages to "
              "detectives and watchers checked\n",
              games, by_level["debutant"], by_level["confirme"], by_level["expert"], human_fugitive_games, checked);
  // The intervals above give 5 expert games out of 2000, or 2 out of 300.
  EXPECT_GE(by_level["expert"], 2);
  // About half the games are expected to have one; a quarter leaves room for chance while showing
  // that the fugitive's own device was really in play.
  EXPECT_GT(human_fugitive_games, games / 4);
}

}  // namespace
}  // namespace vaurel
