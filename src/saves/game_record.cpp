#include "saves/game_record.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/board.h"
#include "model/lists.h"
#include "model/possible_locations.h"
#include "model/rules.h"

namespace vaurel {

namespace {

constexpr int record_fields = 11;
constexpr int most_black_tickets = 5;
constexpr int most_double_moves = 2;
constexpr int most_limited_tickets = 99;
constexpr int most_unlimited_tickets = 999;
constexpr std::int64_t most_weight = 1'000'000'000;

// Fields 1 to 6 hold absolute values: a "-" sign there would read as a separator.
// 64 bits so that even the lowest int has an absolute value.
std::string absolute(int value) {
  const std::int64_t v = value;
  return std::to_string(v < 0 ? -v : v);
}

// An optional "-" and decimal digits, nothing else, within 64 bits.
std::optional<std::int64_t> read_integer(std::string_view text) {
  std::int64_t value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, value, 10);
  if (error != std::errc{} || end != last) return std::nullopt;
  return value;
}

// Reads the first `count` items of a "-" separated field; further items are ignored.
std::optional<std::vector<std::int64_t>> read_items(std::string_view field, std::size_t count) {
  const std::vector<std::string> items = split_fields('-', field);
  if (items.size() < count) return std::nullopt;
  std::vector<std::int64_t> values;
  for (std::size_t i = 0; i < count; ++i) {
    const auto value = read_integer(items[i]);
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

bool within(std::int64_t value, std::int64_t low, std::int64_t high) { return value >= low && value <= high; }

bool is_station(std::int64_t value) { return within(value, 0, station_count - 1); }

}  // namespace

std::string encode_game_record(const GameState& game) {
  const FugitiveRecord& f = game.fugitive;
  std::vector<std::string> fields;
  fields.push_back(join({absolute(f.station), absolute(f.metro_tickets), absolute(f.bus_tickets),
                         absolute(f.taxi_tickets), absolute(f.black_tickets), absolute(f.double_moves)},
                        "-"));
  for (const DetectiveRecord& d : game.detectives) {
    fields.push_back(join({absolute(d.station), absolute(d.metro_tickets), absolute(d.bus_tickets),
                           absolute(d.taxi_tickets), absolute(d.kind)},
                          "-"));
  }
  fields.emplace_back(game.black_tickets_enabled ? "1" : "0");
  fields.emplace_back(game.limited_tickets ? "1" : "0");
  std::vector<std::string> locations;
  locations.reserve(game.possible_locations.size());
  for (const Location& l : game.possible_locations) {
    locations.push_back(std::to_string(l.station) + "." + std::to_string(l.weight));
  }
  fields.push_back(join(locations, "-"));
  fields.push_back(std::to_string(game.moves_made));
  fields.emplace_back(game.fugitive_is_human ? "1" : "0");
  // A twelfth field only for the stronger levels: a débutant game's record stays what it always was,
  // and a program that knows no levels reads it as a débutant game.
  if (game.computer_level == ComputerLevel::confirme) fields.emplace_back("1");
  if (game.computer_level == ComputerLevel::expert) fields.emplace_back("2");
  return join(fields, "/");
}

bool decode_game_record(GameState& game, std::string_view text) {
  const std::vector<std::string> fields = split_fields('/', text);
  if (fields.size() < record_fields) return false;

  // Everything is read into this value first; the game changes only once all of it is good.
  GameState loaded = game;

  const auto f = read_items(fields[0], 6);
  if (!f) return false;
  const std::vector<std::int64_t>& fv = *f;
  if (!is_station(fv[0]) || !within(fv[4], 0, most_black_tickets) || !within(fv[5], 0, most_double_moves)) {
    return false;
  }
  std::array<std::int64_t, 3> fugitive_tickets = {fv[1], fv[2], fv[3]};
  loaded.fugitive =
      FugitiveRecord{static_cast<int>(fv[0]), 0, 0, 0, static_cast<int>(fv[4]), static_cast<int>(fv[5])};

  std::array<std::array<std::int64_t, 3>, detective_count> detective_tickets{};
  for (int d = 0; d < detective_count; ++d) {
    const auto items = read_items(fields[1 + static_cast<std::size_t>(d)], 5);
    if (!items) return false;
    const std::vector<std::int64_t>& v = *items;
    if (!is_station(v[0]) || !within(v[4], absent, computer)) return false;
    DetectiveRecord& record = loaded.detectives[static_cast<std::size_t>(d)];
    record.station = static_cast<int>(v[0]);
    record.kind = static_cast<int>(v[4]);
    detective_tickets[static_cast<std::size_t>(d)] = {v[1], v[2], v[3]};
  }
  // The configuration screen never starts a game without a detective.
  const auto in_play = [](const DetectiveRecord& d) { return d.kind != absent; };
  if (std::none_of(loaded.detectives.begin(), loaded.detectives.end(), in_play)) return false;

  loaded.black_tickets_enabled = fields[6] == "1";
  loaded.limited_tickets = fields[7] == "1";

  // The bound depends on field 8, so the counts of fields 1 to 6 are checked only now.
  const std::int64_t most_tickets = loaded.limited_tickets ? most_limited_tickets : most_unlimited_tickets;
  const auto tickets_ok = [&](const std::array<std::int64_t, 3>& t) {
    for (std::int64_t count : t) {
      if (!within(count, 0, most_tickets)) return false;
    }
    return true;
  };
  if (!tickets_ok(fugitive_tickets)) return false;
  loaded.fugitive.metro_tickets = static_cast<int>(fugitive_tickets[0]);
  loaded.fugitive.bus_tickets = static_cast<int>(fugitive_tickets[1]);
  loaded.fugitive.taxi_tickets = static_cast<int>(fugitive_tickets[2]);
  for (std::size_t d = 0; d < detective_tickets.size(); ++d) {
    if (!tickets_ok(detective_tickets[d])) return false;
    loaded.detectives[d].metro_tickets = static_cast<int>(detective_tickets[d][0]);
    loaded.detectives[d].bus_tickets = static_cast<int>(detective_tickets[d][1]);
    loaded.detectives[d].taxi_tickets = static_cast<int>(detective_tickets[d][2]);
  }

  std::vector<Location> locations;
  std::array<bool, station_count> listed{};
  for (const std::string& item : split_fields('-', fields[8])) {
    const std::vector<std::string> parts = split_fields('.', item);
    if (parts.size() < 2) return false;
    const auto station = read_integer(parts[0]);
    const auto weight = read_integer(parts[1]);
    if (!station || !weight || !is_station(*station) || !within(*weight, 1, most_weight)) return false;
    // The list never holds a station twice; a repeat would be counted twice by every sum.
    if (listed[static_cast<std::size_t>(*station)]) return false;
    listed[static_cast<std::size_t>(*station)] = true;
    locations.push_back(Location{static_cast<int>(*station), *weight});
  }
  loaded.possible_locations = std::move(locations);

  const auto moves = read_integer(fields[9]);
  // A game is saved only while it goes on: after the last move it is over.
  if (!moves || !within(*moves, 0, final_move - 1)) return false;
  loaded.moves_made = static_cast<int>(*moves);
  loaded.fugitive_is_human = fields[10] == "1";
  // Records written before the levels have eleven fields: their games were played at the first level.
  const std::string_view level = fields.size() > record_fields ? std::string_view(fields[11]) : "";
  loaded.computer_level = level == "1"   ? ComputerLevel::confirme
                          : level == "2" ? ComputerLevel::expert
                                         : ComputerLevel::debutant;

  refresh_location_classes(loaded);

  game.fugitive = loaded.fugitive;
  game.detectives = loaded.detectives;  // colours were copied from the game and stay
  game.black_tickets_enabled = loaded.black_tickets_enabled;
  game.limited_tickets = loaded.limited_tickets;
  game.possible_locations = std::move(loaded.possible_locations);
  game.location_classes = std::move(loaded.location_classes);
  game.moves_made = loaded.moves_made;
  game.fugitive_is_human = loaded.fugitive_is_human;
  game.computer_level = loaded.computer_level;
  game.route = {};
  return true;
}

}  // namespace vaurel
