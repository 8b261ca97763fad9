/*
 * Answers which stations a ticket leads to, whether a station is served and which one sits at
 * given coordinates. Neighbour queries read a per-station index when the board has one and walk
 * the link lists otherwise, with the same result and order. index_links fills that index first and
 * then derives the distance table through it, so the two steps cannot be swapped.
 */
#include "model/board.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "model/lists.h"

namespace vaurel {

namespace {

// Each link is travelled from either end; the walk keeps the list's order.
void append_neighbours(const std::vector<Link>& links, int station, std::vector<int>& out) {
  for (const Link& link : links) {
    if (link.a == station) {
      // Testing a first and b only in the else branch means a link with the same station at both
      // ends is added once.
      out.push_back(link.b);
    } else if (link.b == station) {
      out.push_back(link.a);
    }
  }
}

std::vector<int> walk_links(const BoardGraph& board, int station, int kind) {
  std::vector<int> out;
  switch (kind) {
    case metro:
      append_neighbours(board.metro_links, station, out);
      return out;
    case bus:
      append_neighbours(board.bus_links, station, out);
      return out;
    case taxi:
      append_neighbours(board.taxi_links, station, out);
      return out;
    case black_ticket:
      append_neighbours(board.metro_links, station, out);
      append_neighbours(board.bus_links, station, out);
      append_neighbours(board.taxi_links, station, out);
      append_neighbours(board.black_only_links, station, out);
      // A station linked by several kinds appears several times here. Métro to 5, bus to 9 and
      // taxi to 5 give 5, 9, 5, which becomes 9, 5: the later place decides the order.
      return dedupe_keep_last(out);
    default:
      return out;
  }
}

}  // namespace

// Runs a breadth-first search from every station over the neighbours gathered in near, writing one
// row of n entries per start.
std::vector<std::uint8_t> link_distances(const BoardGraph& board) {
  constexpr auto n = static_cast<std::size_t>(station_count);
  std::vector<std::vector<int>> near(n);
  for (int s = 0; s < station_count; ++s) {
    for (int kind = metro; kind <= taxi; ++kind) {
      for (const int t : linked_stations(board, s, kind)) {
        // Stations index the rows directly further down, so a link end outside 0 to 198 has to be
        // dropped here.
        if (t >= 0 && t < station_count) near[static_cast<std::size_t>(s)].push_back(t);
      }
    }
  }
  std::vector<std::uint8_t> distance(n * n, no_link_path);
  std::vector<int> queue(n);
  for (std::size_t from = 0; from < n; ++from) {
    std::uint8_t* row = &distance[from * n];
    std::size_t head = 0;
    std::size_t tail = 0;
    row[from] = 0;
    queue[tail++] = static_cast<int>(from);
    while (head < tail) {
      const int at = queue[head++];
      for (const int t : near[static_cast<std::size_t>(at)]) {
        // The value 99 doubles as the mark for a station not reached yet. The search goes outwards
        // link by link, so the first value written is the smallest: direct neighbours get 1, their
        // new neighbours 2.
        if (row[t] != no_link_path) continue;
        row[t] = static_cast<std::uint8_t>(row[at] + 1);
        queue[tail++] = t;
      }
    }
  }
  return distance;
}

std::vector<int> linked_stations(const BoardGraph& board, int station, int kind) {
  // The index serves only when it has an entry for every station and both arguments lie inside it.
  // Anything else falls back to the walk, where an unknown kind gives an empty list.
  if (board.neighbours.size() == static_cast<std::size_t>(station_count) && station >= 0 &&
      station < station_count && kind >= metro && kind <= black_ticket) {
    return board.neighbours[static_cast<std::size_t>(station)][static_cast<std::size_t>(kind)];
  }
  return walk_links(board, station, kind);
}

void index_links(BoardGraph& board) {
  std::vector<std::array<std::vector<int>, 4>> index(static_cast<std::size_t>(station_count));
  for (int s = 0; s < station_count; ++s) {
    for (int kind = metro; kind <= black_ticket; ++kind) {
      // Calls walk_links, not linked_stations: on a second run the latter would copy the old index
      // instead of reading the changed lists.
      index[static_cast<std::size_t>(s)][static_cast<std::size_t>(kind)] = walk_links(board, s, kind);
    }
  }
  board.neighbours = std::move(index);
  // Must follow the move above, since link_distances asks linked_stations, which prefers
  // board.neighbours to the lists.
  board.link_distances = link_distances(board);
}

bool station_served(const BoardGraph& board, int station, int kind) {
  const auto in = [station](const std::vector<int>& list) {
    return std::find(list.begin(), list.end(), station) != list.end();
  };
  switch (kind) {
    case metro:
      return in(board.metro_stations);
    case bus:
      return in(board.bus_stations);
    case taxi:
    case black_ticket:
      return true;
    default:
      return false;
  }
}

int station_at_coords(const BoardGraph& board, int x, int y) {
  const Point wanted{x, y};
  for (int s = 0; s < station_count; ++s) {
    if (board.station_coords[static_cast<std::size_t>(s)] == wanted) return s;
  }
  return -1;
}

}  // namespace vaurel
