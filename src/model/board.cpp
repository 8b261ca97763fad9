#include "model/board.h"

#include <algorithm>

#include "model/lists.h"

namespace vaurel {

namespace {

// Each link is travelled from either end; the walk keeps the list's order.
void append_neighbours(const std::vector<Link>& links, int station, std::vector<int>& out) {
  for (const Link& link : links) {
    if (link.a == station) {
      out.push_back(link.b);
    } else if (link.b == station) {
      out.push_back(link.a);
    }
  }
}

}  // namespace

std::vector<int> linked_stations(const BoardGraph& board, int station, int kind) {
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
      return dedupe_keep_last(out);
    default:
      return out;
  }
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
