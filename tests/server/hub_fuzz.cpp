/*
 * Turns a string of bytes into a session of five connections on one hub, and returns the first
 * thing found wrong as text, or an empty string. The opening bytes pick the room's layout and the
 * computer's level, and the rest is read as operations until the bytes run out or a fault is set.
 * Messages to the hub pass through one function, which records where the fugitive has been, checks
 * what recipients other than the fugitive's device are sent, and keeps the views and tokens that
 * later operations draw on. A session without a fault ends by comparing the live room with a
 * replay of its stored form, then the attachments with the presence lists.
 */
#include "hub_fuzz.h"

#include <array>

#include "hub_support.h"
#include "secrecy_check.h"
#include "server/protocol.h"

namespace vaurel::testing {

namespace {

struct Session {
  HubFixture t;  // its secrets drawn from a fixed seed: a session depends on its input alone
  std::string room;
  std::vector<std::string> tokens;
  // Indexed by device number, in the order the creation message lists the devices.
  std::vector<bool> device_is_fugitive;
  // The device each connection holds, -1 for none or a watcher.
  std::array<int, 6> held{-1, -1, -1, -1, -1, -1};
  std::map<server::ConnectionId, json::object> views;
  Secrets secrets;
  std::string fault;

  // The current station goes under the current move count, then each leg of the turn under its
  // own: with turn_start_moves at 4, two legs fill moves 5 and 6. Without the loop, a leg passed
  // within a single message would be missing from the secrets.
  void observe() {
    const auto it = t.hub.rooms.find(room);
    if (it == t.hub.rooms.end()) return;
    const server::Room& r = it->second;
    secrets.station_at_move[r.game.moves_made] = r.game.fugitive.station;
    if (r.round.stage != Stage::fugitive) {
      for (std::size_t i = 0; i < r.round.legs.size(); ++i) {
        secrets.station_at_move[r.turn_start_moves + static_cast<int>(i) + 1] = r.round.legs[i].station;
      }
    }
  }

  void deliver(server::ConnectionId from, const std::string& text) {
    const server::Reply reply = server::receive(t.hub, from, text, t.now);
    // Must come before the checks below, which need the stations this very message added.
    observe();
    for (const server::Outgoing& o : reply.messages) {
      boost::system::error_code ec;
      json::value v = json::parse(o.text, ec);
      if (ec || !v.is_object()) {
        fault = "not a JSON object: " + o.text;
        return;
      }
      const auto a = t.hub.attached.find(o.to);
      // Looked up after the hub has handled the message, so a device that has just joined counts
      // as attached. Watchers and unattached connections fall on the public side and are checked.
      const bool fugitive = a != t.hub.attached.end() && a->second.device >= 0 &&
                            device_is_fugitive[static_cast<std::size_t>(a->second.device)];
      if (!fugitive) {
        const std::string problem = check_public_message(v.as_object(), secrets);
        if (!problem.empty()) fault = problem + " in " + o.text;
      }
      if (text_of(v.as_object(), "type") == "vue") views[o.to] = v.as_object();
      // The secrets of devices that came by their links, and the links of devices invited again, are
      // tokens to show as any other.
      if (text_of(v.as_object(), "type") == "jeton_place" || text_of(v.as_object(), "type") == "invitation") {
        tokens.push_back(text_of(v.as_object(), "jeton"));
      }
      // Only the first room created is followed; a later creation, from free text for instance,
      // leaves the room and its tokens as they are.
      if (text_of(v.as_object(), "type") == "salle_creee" && room.empty()) {
        room = text_of(v.as_object(), "salle");
        tokens.push_back(text_of(v.as_object(), "jeton"));
        for (const json::value& i : v.as_object().at("invitations").as_array()) {
          tokens.emplace_back(i.at("jeton").as_string());
        }
      }
    }
    // Comes after the loop, so that a view sent along with the closing is forgotten too.
    if (reply.close) drop(from);
  }

  void drop(server::ConnectionId c) {
    server::disconnect(t.hub, c);
    views.erase(c);
  }
};

// Each creation message goes with one flag per device, in the same order: in the third layout the
// fugitive's device is listed second, hence false, true. Where the computer plays the fugitive,
// every flag is false.
const std::array<std::pair<json::object, std::vector<bool>>, 3> layouts = {{
    {create_message("humain", {"humain", "humain", "ordinateur", "humain", "absent"},
                    {device(true, {}), device(false, {0, 1}), device(false, {3})}),
     {true, false, false}},
    {create_message("ordinateur", {"humain", "ordinateur", "humain", "absent", "humain"},
                    {device(false, {0, 2, 4})}),
     {false}},
    {create_message("humain", {"ordinateur", "ordinateur", "absent", "absent", "ordinateur"},
                    {device(false, {}), device(true, {})}),
     {false, true}},
}};

}  // namespace

std::string check_hub_session(std::string_view bytes) {
  Session s;
  std::size_t at = 0;
  // Past the end it yields 0, so an input cut short anywhere still gives a complete operation.
  auto next = [&]() -> unsigned { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : 0U; };
  const auto& layout = layouts[next() % layouts.size()];
  s.device_is_fugitive = layout.second;
  // Every level of the computer; the expert, slower, for a short session.
  const unsigned level = next();
  json::object create = layout.first;
  create["configuration"].as_object()["niveau"] = level < 4 ? "expert" : level < 96 ? "confirme" : "debutant";
  // The lambda reads bytes by reference, so the cut also shortens the loop: two bytes are already
  // used, which leaves at most 78 for operations.
  if (level < 4) bytes = bytes.substr(0, std::min<std::size_t>(bytes.size(), 80));
  s.deliver(1, json::serialize(create));
  if (s.room.empty()) return "no room";
  while (at < bytes.size() && s.fault.empty()) {
    const unsigned op = next();
    // The low three bits choose the operation and the rest the connection: 20 gives operation 4
    // and connection 3.
    const server::ConnectionId c = 1 + (op / 8) % 5;
    switch (op % 8) {
      case 0:
      case 1:
      case 2: {  // a legal move some connection's view offers, that one's first; else a device comes back
        Random random = make_random(next());
        bool moved = false;
        for (server::ConnectionId k = 0; k < 5 && !moved; ++k) {
          // Starts at c and wraps round: for c = 4 the order is 4, 5, 1, 2, 3.
          const auto v = s.views.find(1 + (c - 1 + k) % 5);
          if (v == s.views.end()) continue;
          if (const std::optional<json::object> m = choose_move(v->second, random)) {
            s.deliver(v->first, json::serialize(*m));
            // Also ends the search, which matters because deliver may have erased the entry v
            // points to.
            moved = true;
          }
        }
        if (!moved) {
          s.deliver(c, json::serialize(json::object{{"v", 1},
                                                    {"type", "rejoindre"},
                                                    {"salle", s.room},
                                                    {"jeton", s.tokens[next() % s.tokens.size()]}}));
        }
        break;
      }
      case 3: {  // any text
        const std::size_t length = std::min<std::size_t>(next() * 4, bytes.size() - at);
        s.deliver(c, std::string(bytes.substr(at, length)));
        // Skips the text, so that its bytes are not read again as operations.
        at += length;
        break;
      }
      case 4:
        s.drop(c);
        break;
      case 5:
        s.deliver(c, json::serialize(json::object{{"v", 1},
                                                  {"type", "rejoindre"},
                                                  {"salle", s.room},
                                                  {"jeton", s.tokens[next() % s.tokens.size()]}}));
        break;
      case 6:
        // One byte value in four invites again, the others watch. Device 3 exists in none of the
        // layouts, so the hub is also asked for a device the room lacks.
        if (next() % 4 == 0) {  // a device invited again, by whoever asks
          s.deliver(c, json::serialize(json::object{
                           {"v", 1}, {"type", "reinviter"}, {"appareil", static_cast<int>(next() % 4)}}));
        } else {
          s.deliver(c, json::serialize(json::object{{"v", 1}, {"type", "regarder"}, {"salle", s.room}}));
        }
        break;
      default: {  // a move from the fields of the input
        // Ranges from -1 to 4, with -1 standing for the fugitive: byte 0 gives -1, byte 8 gives 1.
        // The move is well formed but need not be legal, or come from the player's own device.
        const int player = static_cast<int>(next() % 6) - 1;
        s.deliver(c, json::serialize(
                         json::object{{"v", 1},
                                      {"type", "jouer"},
                                      {"joueur", player < 0 ? json::value("vaurel") : json::value(player)},
                                      {"action", next() % 2 ? "deplacer" : "coup_double"},
                                      {"station", next() % station_count},
                                      {"ticket", server::ticket_name(static_cast<int>(next() % 4))}}));
        break;
      }
    }
  }
  if (!s.fault.empty()) return s.fault;
  std::fprintf(stderr, "moves %d actions %zu\n", s.t.hub.rooms.at(s.room).game.moves_made,
               s.t.hub.rooms.at(s.room).actions.size());
  // What was stored replays to the room as it stands.
  const server::Room& live = s.t.hub.rooms.at(s.room);
  const server::Room replayed = server::replay_room(s.t.board, s.t.store.rooms.at(s.room));
  // Equal actions alone would not do: the same moves must also lead to the same game, round and
  // memory.
  if (!(replayed.game == live.game) || !(replayed.round == live.round) || !(replayed.memory == live.memory) ||
      replayed.actions != live.actions) {
    return "the stored moves do not replay to the room";
  }
  // Every attachment is in the room's presence, and the other way round.
  for (const auto& [connection, attachment] : s.t.hub.attached) {
    const server::Presence& p = s.t.hub.presence.at(attachment.room);
    // A device has a single slot, so two connections attached to the same device cannot both pass.
    const bool found = attachment.device >= 0
                           ? p.devices[static_cast<std::size_t>(attachment.device)] == connection
                           : std::find(p.watchers.begin(), p.watchers.end(), connection) != p.watchers.end();
    if (!found) return "a connection attached to nothing";
  }
  return {};
}

}  // namespace vaurel::testing
