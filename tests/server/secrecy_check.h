// The secrecy property on one decoded message to a detectives' device or a watcher: the fugitive's
// hidden station in no field, his choices never, appearances only at reveals and at the end, his route
// only at the end.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hub_support.h"
#include "model/rules.h"

namespace vaurel::testing {

// Integer fields that are counts or numbers of players, never stations.
inline const std::set<std::string> count_keys = {"v",
                                                 "coups_joues",
                                                 "prochaine_apparition",
                                                 "metro",
                                                 "bus",
                                                 "taxi",
                                                 "black",
                                                 "coups_doubles",
                                                 "numero",
                                                 "classe",
                                                 "coup",
                                                 "detective",
                                                 "appareil",
                                                 "detectives_a_jouer"};

// Where a station the fugitive stood on may show without telling anything: the possible locations hold
// it by definition, detectives and their marks and destinations may stand on or lead to it, and the
// appearances show it once it is public.
inline bool allowed_station_path(const std::vector<std::string>& path) {
  auto has = [&](const char* key) { return std::find(path.begin(), path.end(), key) != path.end(); };
  if (has("lieux_possibles") || has("marques") || has("apparitions")) return true;
  if (has("a_jouer") && has("destinations")) return true;
  return path.size() == 2 && path[0] == "detectives" && path[1] == "station";
}

struct Secrets {
  std::map<int, int> station_at_move;  // as far as it was seen between messages
  std::set<int> hidden() const {
    std::set<int> s;
    for (const auto& [move, station] : station_at_move) {
      if (!is_reveal_turn(move)) s.insert(station);
    }
    return s;
  }
};

// The counts a message gives in its integer fields: a text may repeat them (the status panel's tickets,
// the moves made, the next showing), and the 24 moves of a whole game.
inline void gather_counts(const json::value& v, const std::string& key, std::set<int>& counts) {
  if (v.is_object()) {
    for (const auto& [k, child] : v.get_object()) gather_counts(child, std::string(k), counts);
  } else if (v.is_array()) {
    for (const json::value& child : v.get_array()) gather_counts(child, key, counts);
  } else if (v.is_int64() && count_keys.count(key)) {
    counts.insert(static_cast<int>(v.get_int64()));
  }
}

// Every number written in a text, as the texts write them: runs of digits.
inline std::vector<int> numbers_in(std::string_view text) {
  std::vector<int> out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    int n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = n > 100000 ? n : n * 10 + (text[i] - '0');
    out.push_back(n);
  }
  return out;
}

inline void walk(const json::value& v, std::vector<std::string>& path, const std::set<int>& hidden,
                 std::string& fault, const std::set<int>& counts = {}) {
  if (v.is_object()) {
    for (const auto& [key, child] : v.get_object()) {
      path.emplace_back(key);
      walk(child, path, hidden, fault, counts);
      path.pop_back();
    }
  } else if (v.is_array()) {
    for (const json::value& child : v.get_array()) walk(child, path, hidden, fault, counts);
  } else if (v.is_string()) {
    // The texts too: a report or a message that named his station would tell it as plainly. Tokens and
    // the room's code are drawn at random, nothing of the game.
    const std::string& key = path.empty() ? std::string() : path.back();
    if (key == "jeton" || key == "salle") return;
    for (int n : numbers_in(v.get_string())) {
      if (hidden.count(n) && !counts.count(n) && n != 24) {
        fault = "a hidden station in the text at";
        for (const std::string& p : path) fault += " " + p;
      }
    }
  } else if (v.is_int64()) {
    const std::string& key = path.empty() ? std::string() : path.back();
    if (count_keys.count(key) || (path.size() >= 2 && path[path.size() - 2] == "sieges")) return;
    if (hidden.count(static_cast<int>(v.get_int64())) && !allowed_station_path(path)) {
      fault = "a hidden station at";
      for (const std::string& p : path) fault += " " + p;
    }
  }
}

inline bool holds_key(const json::value& v, const char* key) {
  if (v.is_object()) {
    for (const auto& [k, child] : v.get_object()) {
      if (k == key || holds_key(child, key)) return true;
    }
  } else if (v.is_array()) {
    for (const json::value& child : v.get_array()) {
      if (holds_key(child, key)) return true;
    }
  }
  return false;
}

// His route is told at the end, whole and true, and never before.
inline std::string check_route(const json::object& m, bool over, const Secrets& secrets) {
  if (!over) return holds_key(m, "trajet") ? "the route before the end" : "";
  const json::value* route = m.at("fin").as_object().if_contains("trajet");
  if (!route) return "an end without the route";
  const json::array& steps = route->at("coups").as_array();
  if (!steps.empty() && steps.back().at("coup").as_int64() != m.at("coups_joues").as_int64())
    return "a route short of his last move";
  for (const json::value& step : steps) {
    const auto seen = secrets.station_at_move.find(static_cast<int>(step.at("coup").as_int64()));
    if (seen != secrets.station_at_move.end() && seen->second != step.at("station").as_int64())
      return "a wrong route";
  }
  return "";
}

// Empty when the message keeps the secret.
inline std::string check_public_message(const json::object& m, const Secrets& secrets) {
  const std::string type = text_of(m, "type");
  // Their texts are the server's fixed sentences.
  if (type == "erreur" || type == "refus") return m.size() == 4 ? std::string() : "more than a reason";
  std::vector<std::string> path;
  std::string fault;
  std::set<int> counts;
  gather_counts(m, {}, counts);
  // The report says in how many moves he shows himself next.
  if (m.contains("prochaine_apparition") && m.contains("coups_joues")) {
    counts.insert(static_cast<int>(m.at("prochaine_apparition").as_int64() - m.at("coups_joues").as_int64()));
  }
  if (type == "salle_creee" || type == "presences" || type == "jeton_place" || type == "invitation" ||
      type == "nouvelle_invitation") {
    walk(m, path, secrets.hidden(), fault, counts);
    return fault;
  }
  if (type != "vue") return "an unexpected message";
  const bool over = text_of(m, "tour") == "fin";
  if (m.at("vaurel").as_object().contains("station")) return "the fugitive's station";
  if (m.contains("a_jouer") && text_of(m.at("a_jouer").as_object(), "joueur") != "detectives")
    return "his choices";
  if (!over && m.contains("fin")) return "an end before the end";
  for (const json::value& a : m.at("apparitions").as_array()) {
    const int move = static_cast<int>(a.at("coup").as_int64());
    const int station = static_cast<int>(a.at("station").as_int64());
    if (move == 0 ? !over : !is_reveal_turn(move)) return "an appearance at move " + std::to_string(move);
    const auto seen = secrets.station_at_move.find(move);
    if (move != 0 && seen != secrets.station_at_move.end() && seen->second != station)
      return "a wrong appearance";
  }
  if (std::string route = check_route(m, over, secrets); !route.empty()) return route;
  std::set<int> hidden = secrets.hidden();
  if (over) hidden.clear();  // everything is told at the end
  walk(m, path, hidden, fault, counts);
  return fault;
}

}  // namespace vaurel::testing
