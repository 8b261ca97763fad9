// A hub with its store in memory, and decoded messages: what the room tests share. Every message the
// hub sends is read as a device reads it, and every request the tests send is written as a device
// writes it.
#pragma once

#include <boost/json.hpp>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/board.h"
#include "model/random.h"
#include "protocol/messages.h"
#include "server/hub.h"

namespace vaurel::testing {

namespace json = boost::json;

// A message of the server as a device reads it: the page's own reader finds the tree Boost.JSON finds,
// the definitions read every field of it and write it back the same, byte for byte. Throws what
// differs, so that no test can pass it by.
inline void read_as_a_device(const std::string& text) {
  const std::optional<protocol::Json> tree = protocol::parse_json(text);
  std::string fault;
  if (!tree) {
    fault = "the device's reader refuses it";
  } else if (!(*tree == server::json_tree(json::parse(text)))) {
    fault = "the device's reader finds another tree than Boost.JSON";
  } else if (const std::optional<protocol::ServerMessage> m = protocol::read_message(text); !m) {
    fault = "no message of the definitions";
  } else if (protocol::write_message(*m) != text) {
    fault = "written back as " + protocol::write_message(*m);
  }
  if (!fault.empty()) throw std::logic_error("a device cannot read " + text + ": " + fault);
}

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
    for (const server::Outgoing& o : r.messages) {
      inbox[o.to].push_back(json::parse(o.text).as_object());
      read_as_a_device(o.text);
    }
    return r;
  }
  server::Reply send(server::ConnectionId from, const protocol::Request& request) {
    return send(from, protocol::write_request(request));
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

inline int word_place(std::span<const std::string_view> words, const std::string& word) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == word) return static_cast<int>(i);
  }
  throw std::invalid_argument("no such word: " + word);
}

// "creer", as a device writes it, from the words of its configuration.
inline json::object create_message(const std::string& fugitive, const std::vector<std::string>& detectives,
                                   const std::vector<protocol::Seats>& devices) {
  protocol::CreateRequest request;
  request.configuration.fugitive_is_human = word_place(protocol::fugitive_player_words, fugitive) != 0;
  for (std::size_t d = 0; d < detectives.size() && d < detective_count; ++d) {
    request.configuration.detective_kinds[d] = word_place(protocol::player_kind_words, detectives[d]);
  }
  request.devices = devices;
  return json::parse(protocol::write_request(request)).as_object();
}

inline protocol::Seats device(bool fugitive, const std::vector<int>& detectives) { return {fugitive, detectives}; }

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

// A legal move for what a device's view offers, picked at random as a person would, written by the
// definitions; nothing when the view offers no move to its device.
inline std::optional<json::object> choose_move(const json::object& view, Random& random) {
  const std::optional<protocol::ServerMessage> read = protocol::read_message(json::serialize(view));
  const protocol::View* v = read ? std::get_if<protocol::View>(&*read) : nullptr;
  if (!v || !v->to_play) return std::nullopt;
  const auto move = [](int player, protocol::PlayKind kind, int station = -1, int ticket = -1) {
    protocol::PlayRequest m{player, kind, std::nullopt, std::nullopt};
    if (kind == protocol::PlayKind::move) {
      m.station = station;
      m.ticket = ticket;
    }
    return json::parse(protocol::write_request(m)).as_object();
  };
  int player = -1;
  const protocol::Destinations* destinations = nullptr;
  if (const auto* f = std::get_if<protocol::FugitiveToPlay>(&*v->to_play)) {
    if (f->must_pass) return move(player, protocol::PlayKind::pass);
    if (f->double_forced || (f->double_possible && draw_below(random, 100) < 15)) {
      return move(player, protocol::PlayKind::double_move);
    }
    destinations = &f->destinations;
  } else {
    const std::vector<protocol::DetectiveToPlay>& ds = std::get<protocol::DetectivesToPlay>(*v->to_play).detectives;
    const protocol::DetectiveToPlay& d =
        ds[static_cast<std::size_t>(draw_below(random, static_cast<int>(ds.size())))];
    player = d.detective;
    destinations = &d.destinations;
  }
  std::vector<int> usable;
  for (int k = 0; k < 4; ++k) {
    const std::optional<std::vector<int>>& to = destinations->by_ticket[static_cast<std::size_t>(k)];
    if (to && !to->empty()) usable.push_back(k);
  }
  if (usable.empty()) return std::nullopt;
  const int ticket = usable[static_cast<std::size_t>(draw_below(random, static_cast<int>(usable.size())))];
  const std::vector<int>& to = *destinations->by_ticket[static_cast<std::size_t>(ticket)];
  return move(player, protocol::PlayKind::move, to[static_cast<std::size_t>(draw_below(random, static_cast<int>(to.size())))],
              ticket);
}

}  // namespace vaurel::testing
