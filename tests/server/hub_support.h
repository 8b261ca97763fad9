// A hub with its store in memory, and decoded messages: what the room tests share.
#pragma once

#include <boost/json.hpp>
#include <map>
#include <string>
#include <vector>

#include "model/board.h"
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

  HubFixture() {
    hub.board = &board;
    hub.store = &store;
  }

  server::Reply send(server::ConnectionId from, const std::string& text) {
    server::Reply r = server::receive(hub, from, text, now);
    for (const server::Outgoing& o : r.messages) inbox[o.to].push_back(json::parse(o.text).as_object());
    return r;
  }
  server::Reply send(server::ConnectionId from, const json::object& message) {
    return send(from, json::serialize(message));
  }
  const json::object& last(server::ConnectionId c) { return inbox.at(c).back(); }
};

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

}  // namespace vaurel::testing
