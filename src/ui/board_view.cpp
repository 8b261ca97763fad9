/*
 * Paints the map in layers, each covering the one before: picture, links with their station dots,
 * pawns, then rings. Nothing is erased, so a change in the game shows by painting the whole stack
 * again. Stations arrive as numbers and become window points through the board's coordinate table.
 * Colour and line width are state kept on the surface, so they must be set before links or dots
 * are drawn.
 */
#include "ui/board_view.h"

namespace vaurel {

namespace {

constexpr std::array<int, station_count> every_station = [] {
  std::array<int, station_count> all{};
  for (int i = 0; i < station_count; ++i) all[static_cast<std::size_t>(i)] = i;
  return all;
}();

// The station is used as an index without a check, so it must lie within the table.
Point station_point(const BoardGraph& board, int station) {
  return board.station_coords[static_cast<std::size_t>(station)];
}

// Every mark is the same little target: a small disc in its own colour, outlined in black,
// inside a black ring whose radius tells what kind of mark it is.
void draw_mark(Surface& s, const BoardGraph& board, std::uint32_t disc_colour, int ring_radius, int station) {
  const Point p = station_point(board, station);
  // The width goes back to 1 here because the mark drawn before this one left it at 2.
  set_line_width(s, 1);
  set_color(s, disc_colour);
  fill_circle(s, p.x, p.y, 4);
  set_color(s, 0x000000);
  draw_circle(s, p.x, p.y, 4);
  set_line_width(s, 2);
  draw_circle(s, p.x, p.y, ring_radius);
}

}  // namespace

void draw_link(Surface& s, const BoardGraph& board, int a, int b) {
  const Point pa = station_point(board, a);
  const Point pb = station_point(board, b);
  move_to(s, pa.x, pa.y);
  line_to(s, pb.x, pb.y);
}

void draw_station_dot(Surface& s, const BoardGraph& board, int radius, int station) {
  const Point p = station_point(board, station);
  fill_circle(s, p.x, p.y, radius);
}

void draw_network(Surface& s, const BoardGraph& board, const std::vector<Link>& links, std::uint32_t colour,
                  int width, std::span<const int> dot_stations, int dot_radius) {
  set_color(s, colour);
  set_line_width(s, width);
  // Links go first so that the dots cover the line ends.
  for (const Link& link : links) draw_link(s, board, link.a, link.b);
  for (const int station : dot_stations) draw_station_dot(s, board, dot_radius, station);
}

void draw_pawn(Surface& s, const BoardGraph& board, std::uint32_t colour, int station) {
  draw_mark(s, board, colour, pawn_ring_radius, station);
}

void draw_destination_mark(Surface& s, const BoardGraph& board, std::uint32_t colour, int station) {
  draw_mark(s, board, colour, destination_ring_radius, station);
}

// Class 1 gives a radius of 25 - 3 = 22 and class 3 gives 16, still outside a pawn's ring of 15.
void draw_location_mark(Surface& s, const BoardGraph& board, int weight_class, int station) {
  draw_mark(s, board, 0x000000, location_ring_radius(weight_class), station);
}

void draw_board(const GameScreen& screen, bool show_fugitive, const DestinationMarks& destination_marks) {
  Surface& s = screen.surface;
  const BoardGraph& board = screen.board;
  const GameState& game = screen.game;

  if (s.platform != nullptr) s.platform->game_screen(true);
  draw_picture(s, screen.pictures.board, board_corner.x, board_corner.y);
  if (screen.display.show_metro_network) {
    // Widths 6, 4 and 2 with dots of 7, 6 and 5 shrink in drawing order: where two networks link
    // the same stations, the wider line underneath still shows on both sides.
    draw_network(s, board, board.metro_links, metro_colour, 6, board.metro_stations, 7);
  }
  if (screen.display.show_bus_network) {
    draw_network(s, board, board.bus_links, bus_colour, 4, board.bus_stations, 6);
  }
  if (screen.display.show_taxi_network) {
    draw_network(s, board, board.taxi_links, taxi_colour, 2, every_station, 5);
  }
  for (const DetectiveRecord& detective : game.detectives) {
    if (detective.kind != absent) draw_pawn(s, board, detective.colour, detective.station);
  }
  if (show_fugitive) draw_pawn(s, board, fugitive_colour, game.fugitive.station);
  if (screen.display.show_possible_locations) {
    for (const LocationClass& mark : game.location_classes) {
      draw_location_mark(s, board, mark.weight_class, mark.station);
    }
  }
  // The detective's kind plays no part: the caller decides whose plans are shown.
  for (std::size_t d = 0; d < destination_marks.size(); ++d) {
    if (destination_marks[d])
      draw_destination_mark(s, board, game.detectives[d].colour, *destination_marks[d]);
  }
}

}  // namespace vaurel
