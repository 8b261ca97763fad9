// The look back at the fugitive's route: each leg in its ticket's colour, a double move's legs dashed,
// the numbers and showings beside the stations, and what the move report says of each step.
#include "ui/route_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../flow/flow_support.h"
#include "ui/board_view.h"
#include "ui/latin1.h"
#include "ui_test_support.h"

namespace vaurel {
namespace {

using test::shared_board;
using test::shared_pictures;

const std::array<int, detective_count> far_away = {110, 111, 112, 113, 114};

// Long legs across the map, one of each kind, a double move and a pass; he comes back to 100 at the end.
FugitiveRoute fixture() {
  FugitiveRoute r;
  r.start = 1;
  r.start_detectives = far_away;
  r.steps = {{1, 100, metro, 0, far_away},       {2, 150, bus, 0, far_away},  {3, 190, taxi, 0, far_away},
             {4, 50, black_ticket, 0, far_away}, {5, 60, taxi, 1, far_away},  {6, 120, bus, 2, far_away},
             {7, 120, -1, 0, far_away},          {8, 100, metro, 0, far_away}};
  return r;
}

struct Leg {
  const char* what;
  int from;
  int to;
  std::uint32_t colour;
  bool dashed;
};

TEST(RouteView, EachLegIsDrawnInItsTicketsColourAndADoubleMovesLegsAreDashed) {
  test::HeadlessWindow w;
  const FugitiveRoute route = fixture();
  std::array<DetectiveRecord, detective_count> detectives{};
  const RouteScreen screen{w.s, shared_board(), shared_pictures(), route, detectives};
  // Up to the double move, so that no leg is drawn again over another.
  draw_route(screen, 6, RouteExit::to_menu);
  const Leg legs[] = {
      {"métro", 1, 100, metro_colour, false},
      {"bus", 100, 150, bus_colour, false},
      {"taxi", 150, 190, taxi_colour, false},
      {"black ticket", 190, 50, 0x000000, false},
      {"first leg of a double move", 50, 60, taxi_colour, true},
      {"second leg of a double move", 60, 120, bus_colour, true},
  };
  for (const Leg& leg : legs) {
    SCOPED_TRACE(leg.what);
    const Point a = shared_board().station_coords[leg.from];
    const Point b = shared_board().station_coords[leg.to];
    int in_colour = 0;
    int white = 0;
    const int samples = 60;
    // The middle third, away from the numbers and pawns at its ends.
    for (int i = 0; i < samples; ++i) {
      const int t = samples + i;  // out of 3 × samples
      const std::uint32_t c =
          pixel_color(w.s, a.x + (b.x - a.x) * t / (3 * samples), a.y + (b.y - a.y) * t / (3 * samples));
      in_colour += c == leg.colour;
      white += c == 0xFFFFFFU;
    }
    if (leg.dashed) {
      EXPECT_GT(in_colour, samples / 4);
      EXPECT_GT(white, samples / 4);
    } else {
      EXPECT_GT(in_colour, samples * 8 / 10);
      EXPECT_EQ(white, 0);
    }
  }
  // No detective is in play: only the fugitive's pawn is drawn, at the end of the last leg shown.
  EXPECT_EQ(pixel_color(w.s, shared_board().station_coords[120].x, shared_board().station_coords[120].y),
            0x000000U);
  EXPECT_NE(pixel_color(w.s, shared_board().station_coords[110].x, shared_board().station_coords[110].y),
            0x000000U);
}

TEST(RouteView, StationsAreNumberedByTheMovesThatReachedThemAndTheShowingsMarked) {
  const FugitiveRoute route = fixture();
  EXPECT_EQ(route_labels(route, 0), (std::vector<RouteLabel>{{1, 0, false}}));
  EXPECT_EQ(route_labels(route, 99), (std::vector<RouteLabel>{{1, 0, false},
                                                              {100, 1, false},
                                                              {150, 2, false},
                                                              {190, 3, true},
                                                              {50, 4, false},
                                                              {60, 5, false},
                                                              {120, 6, false},
                                                              {120, 7, false},
                                                              {100, 8, true}}));
  EXPECT_EQ(route_station(route, 0), 1);
  EXPECT_EQ(route_station(route, 7), 120);
  EXPECT_EQ(route_station(route, 99), 100);
}

TEST(RouteView, TheMoveReportSaysEachStep) {
  FugitiveRoute loaded = fixture();
  loaded.first_move = 12;
  FugitiveRoute shown_on_a_pass;
  shown_on_a_pass.steps = {{8, 44, -1, 0, far_away}};
  const struct {
    const FugitiveRoute route;
    std::size_t step;
    const char* text;
  } cases[] = {
      {fixture(), 0, "Départ du vaurel, avant son premier coup."},
      {loaded, 0, "Partie chargée après le coup 12 du vaurel : son trajet n'est connu qu'à partir d'ici."},
      {fixture(), 1, "Coup 1 sur 8 : en métro."},
      {fixture(), 3, "Coup 3 sur 8 : en taxi. Apparition du vaurel."},
      {fixture(), 4, "Coup 4 sur 8 : avec un black ticket."},
      {fixture(), 5, "Coup 5 sur 8 : en taxi, premier coup d'un coup double."},
      {fixture(), 6, "Coup 6 sur 8 : en bus, deuxième coup d'un coup double."},
      {fixture(), 7, "Coup 7 sur 8 : bloqué, le vaurel passe son tour."},
      {fixture(), 8, "Coup 8 sur 8 : en métro. Apparition du vaurel."},
      {shown_on_a_pass, 1, "Coup 8 sur 8 : bloqué, le vaurel passe son tour. Apparition du vaurel."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(route_step_text(c.route, c.step), latin1_from_utf8(c.text)) << c.text;
  }
}

}  // namespace
}  // namespace vaurel
