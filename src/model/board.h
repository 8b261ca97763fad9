// The city map: 199 stations, their links by kind, and the queries every other module asks of it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vaurel {

constexpr int station_count = 199;

// Ticket kinds, numbered the same everywhere (tables, saved games, buttons).
enum TicketKind : int { metro = 0, bus = 1, taxi = 2, black_ticket = 3 };

struct Link {
  int a = 0;
  int b = 0;
};

// Window pixels, origin at the lower-left corner of the drawing area, y upwards.
struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Read-only after make_board(). The order of every list is part of the game:
// it fixes the order of neighbour lists, hence of clickable stations and random picks.
struct BoardGraph {
  std::array<Point, station_count> station_coords{};
  std::vector<Link> metro_links;
  std::vector<Link> bus_links;
  std::vector<Link> taxi_links;
  std::vector<Link> black_only_links;
  std::vector<int> metro_stations;
  std::vector<int> bus_stations;
  std::vector<int> start_stations;
  // linked_stations for every station and kind, in exactly the walk's order, filled by
  // index_links; the computer players ask for neighbours far too often to walk 455 links
  // each time. A board without it (a hand-made test map) is walked instead.
  std::vector<std::array<std::vector<int>, 4>> neighbours;
  // The fewest métro, bus or taxi links from one station to another, tickets left aside (row by row,
  // 99 when none lead there), filled by index_links: the stronger computer players measure with it at
  // every step of their look-ahead.
  std::vector<std::uint8_t> link_distances;
};

constexpr std::uint8_t no_link_path = 99;

BoardGraph make_board();
// The table of board.link_distances, worked out from the link lists.
std::vector<std::uint8_t> link_distances(const BoardGraph& board);
// Fills board.neighbours and board.link_distances from the link lists; call again after changing a list.
void index_links(BoardGraph& board);

// Stations reached by one link of that kind, in the order of the link list; for a black
// ticket every kind of link, black-only links last, each station once (its last place kept).
std::vector<int> linked_stations(const BoardGraph& board, int station, int kind);
// Métro: a métro station; bus: a bus station; taxi and black ticket: every station.
bool station_served(const BoardGraph& board, int station, int kind);
// The lowest station at exactly these coordinates, or -1.
int station_at_coords(const BoardGraph& board, int x, int y);

}  // namespace vaurel
