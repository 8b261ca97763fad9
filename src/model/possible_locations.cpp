#include "model/possible_locations.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "model/rules.h"

namespace vaurel {

namespace {

bool is_station(int s) { return s >= 0 && s < station_count; }

// Marks every free station one ticket of that kind leads to from any station of `from`.
std::array<bool, station_count> reach(const BoardGraph& board, const GameState& game,
                                      const std::array<bool, station_count>& from, int kind) {
  std::array<bool, station_count> out{};
  for (int s = 0; s < station_count; ++s) {
    if (!from[static_cast<std::size_t>(s)]) continue;
    for (int d : destinations(board, game, s, kind, true)) {
      if (is_station(d)) out[static_cast<std::size_t>(d)] = true;
    }
  }
  return out;
}

int count_marked(const std::array<bool, station_count>& marks) {
  return static_cast<int>(std::count(marks.begin(), marks.end(), true));
}

std::array<bool, station_count> possible_stations(const GameState& game) {
  std::array<bool, station_count> marks{};
  for (const Location& l : game.possible_locations) {
    if (is_station(l.station)) marks[static_cast<std::size_t>(l.station)] = true;
  }
  return marks;
}

}  // namespace

void advance_possible_locations(const BoardGraph& board, GameState& game, int kind) {
  // Equivalent to dedupe_keep_last over the concatenated destinations with weights summed
  // per station, in one pass: a station is emitted at its last occurrence.
  std::vector<int> reached;
  std::array<std::int64_t, station_count> sum{};
  std::array<std::size_t, station_count> last{};
  for (const Location& l : game.possible_locations) {
    for (int d : destinations(board, game, l.station, kind, true)) {
      const auto i = static_cast<std::size_t>(d);
      sum[i] += l.weight;
      last[i] = reached.size();
      reached.push_back(d);
    }
  }
  std::vector<Location> next;
  for (std::size_t i = 0; i < reached.size(); ++i) {
    const auto s = static_cast<std::size_t>(reached[i]);
    if (last[s] == i) next.push_back(Location{reached[i], sum[s]});
  }
  game.possible_locations = std::move(next);
}

void refresh_location_classes(GameState& game) {
  if (game.possible_locations.empty()) return;
  std::int64_t low = game.possible_locations.front().weight;
  std::int64_t high = low;
  for (const Location& l : game.possible_locations) {
    low = std::min(low, l.weight);
    high = std::max(high, l.weight);
  }
  // Each bound is the previous one plus the step: that rounds differently from low + k * step,
  // and a weight lying on a bound must land in the same class on every machine.
  const double step = static_cast<double>(high - low) / 5.0;
  const double bound1 = static_cast<double>(low) + step;
  const double bound2 = bound1 + step;
  const double bound3 = bound2 + step;
  const double bound4 = bound3 + step;
  std::vector<LocationClass> classes;
  classes.reserve(game.possible_locations.size());
  for (const Location& l : game.possible_locations) {
    const auto w = static_cast<double>(l.weight);
    int c = 5;
    if (w < bound1) {
      c = 1;
    } else if (w < bound2) {
      c = 2;
    } else if (w < bound3) {
      c = 3;
    } else if (w < bound4) {
      c = 4;
    }
    classes.push_back(LocationClass{l.station, c});
  }
  game.location_classes = std::move(classes);
}

std::int64_t weight_of(const GameState& game, int station) {
  for (const Location& l : game.possible_locations) {
    if (l.station == station) return l.weight;
  }
  return 0;
}

std::int64_t total_weight(const GameState& game) {
  std::int64_t total = 0;
  for (const Location& l : game.possible_locations) total += l.weight;
  return total;
}

int count_after_ticket(const BoardGraph& board, const GameState& game, int kind) {
  return count_marked(reach(board, game, possible_stations(game), kind));
}

int count_after_tickets(const BoardGraph& board, const GameState& game, int first_kind, int second_kind) {
  return count_marked(
      reach(board, game, reach(board, game, possible_stations(game), first_kind), second_kind));
}

}  // namespace vaurel
