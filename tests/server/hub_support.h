// A hub with its store in memory, and decoded messages: what the room tests share.
#pragma once

#include <boost/json.hpp>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/board.h"
#include "model/random.h"
#include "server/hub.h"

namespace vaurel::testing {

namespace json = boost::json;

struct HubFixture {
  BoardGraph board = make_board();
  server::MemoryStore store;
  server::Hub hub;
  std::int64_t now = 1'000'000;
  // Everything each connection was sent, decoded.
  std::map<server::ConnectionId, std::vector<json::object>> inbox;

  // The hub's seeds, tokens and codes are drawn from `seed`: a randomised test gives its own, printed.
  explicit HubFixture(std::uint64_t seed = 1) {
    hub.board = &board;
    hub.store = &store;
    hub.random = server::seeded_random(seed);
  }

  server::Reply send(server::ConnectionId from, const std::string& text) {
    server::Reply r = server::receive(hub, from, text, now);
    for (const server::Outgoing& o : r.messages) inbox[o.to].push_back(json::parse(o.text).as_object());
    return r;
  }
  server::Reply send(server::ConnectionId from, const json::object& message) {
    return send(from, json::serialize(message));
  }
  // The last answer or view, past the notes of who is connected that joins and departures send.
  const json::object& last(server::ConnectionId c) {
    const std::vector<json::object>& got = inbox.at(c);
    for (auto it = got.rbegin(); it != got.rend(); ++it) {
      if (it->at("type").as_string() != "presences") return *it;
    }
    return got.back();
  }
  // The secret a connection that came by its link was given last; empty if none.
  std::string secret(server::ConnectionId c) {
    const std::vector<json::object>& got = inbox.at(c);
    for (auto it = got.rbegin(); it != got.rend(); ++it) {
      if (it->at("type").as_string() == "jeton_place") return std::string(it->at("jeton").as_string());
    }
    return {};
  }
  // The last note of who is connected.
  const json::object& presence(server::ConnectionId c) {
    const std::vector<json::object>& got = inbox.at(c);
    for (auto it = got.rbegin(); it != got.rend(); ++it) {
      if (it->at("type").as_string() == "presences") return *it;
    }
    throw std::out_of_range("no presence");
  }
};

// Computer players that must never be asked: what a room rebuilt from its stored moves plays with.
inline server::ComputerPlayers refusing_players() {
  server::ComputerPlayers p;
  p.fugitive = [](const BoardGraph&, const GameState&, const ComputerMemory&, Random&) -> std::vector<Move> {
    throw std::logic_error("the computer fugitive was asked to play");
  };
  p.detectives = [](const BoardGraph&, const GameState&, const Round&, const ComputerMemory&,
                    Random&) -> DetectivesPass {
    throw std::logic_error("the computer detectives were asked to play");
  };
  return p;
}

inline json::object create_message(const std::string& fugitive, const std::vector<std::string>& detectives,
                                   const json::array& devices) {
  json::array kinds;
  for (const std::string& k : detectives) kinds.emplace_back(k);
  return {{"v", 1},
          {"type", "creer"},
          {"configuration",
           {{"vaurel", fugitive}, {"detectives", kinds}, {"black_tickets", true}, {"tickets_limites", true}}},
          {"appareils", devices}};
}

inline json::object device(bool fugitive, const std::vector<int>& detectives) {
  json::array ds;
  for (int d : detectives) ds.emplace_back(d);
  return {{"vaurel", fugitive}, {"detectives", ds}};
}

inline std::string text_of(const json::object& o, const char* key) {
  const auto* v = o.if_contains(key);
  return v && v->is_string() ? std::string(v->get_string()) : std::string();
}

// A double move begun, or its first leg played, in the fugitive's own view: only his device hears of it
// until his turn is over.
inline bool fugitive_turn_goes_on(const json::object& fugitive_view) {
  const auto* to_play = fugitive_view.if_contains("a_jouer");
  if (!to_play || text_of(to_play->as_object(), "joueur") != "vaurel") return false;
  return to_play->at("coup_double_en_cours").as_bool() || !to_play->at("etapes_jouees").as_array().empty();
}

// A legal move for what a device's view offers, picked at random as a person would; nothing when the
// view offers no move to its device.
inline std::optional<json::object> choose_move(const json::object& view, Random& random) {
  const auto* to_play = view.if_contains("a_jouer");
  if (!to_play) return std::nullopt;
  const json::object& a = to_play->as_object();
  json::object m{{"v", 1}, {"type", "jouer"}};
  const json::object* destinations = nullptr;
  if (text_of(a, "joueur") == "vaurel") {
    m["joueur"] = "vaurel";
    if (a.at("doit_passer").as_bool()) {
      m["action"] = "passer";
      return m;
    }
    if (a.at("coup_double_oblige").as_bool() ||
        (a.at("coup_double_possible").as_bool() && draw_below(random, 100) < 15)) {
      m["action"] = "coup_double";
      return m;
    }
    destinations = &a.at("destinations").as_object();
  } else {
    const json::array& ds = a.at("detectives").as_array();
    const json::object& d =
        ds[static_cast<std::size_t>(draw_below(random, static_cast<int>(ds.size())))].as_object();
    m["joueur"] = d.at("numero");
    destinations = &d.at("destinations").as_object();
  }
  std::vector<std::string> usable;
  for (const auto& [ticket, stations] : *destinations) {
    if (!stations.as_array().empty()) usable.emplace_back(ticket);
  }
  if (usable.empty()) return std::nullopt;
  const std::string ticket =
      usable[static_cast<std::size_t>(draw_below(random, static_cast<int>(usable.size())))];
  const json::array& to = destinations->at(ticket).as_array();
  m["action"] = "deplacer";
  m["ticket"] = ticket;
  m["station"] = to[static_cast<std::size_t>(draw_below(random, static_cast<int>(to.size())))];
  return m;
}

}  // namespace vaurel::testing
