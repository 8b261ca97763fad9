#include "ui/board_view.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game_screen_fixture.h"

namespace vaurel {
namespace {

constexpr std::uint32_t black = 0x000000;

struct BoardViewTest : GameScreenTest {
  BoardViewTest() {
    display.show_metro_network = false;
    display.show_bus_network = false;
    display.show_taxi_network = false;
    display.show_possible_locations = false;
  }

  // A small disc of its colour with a black outline of radius 4, and a black ring of the
  // given radius, with the picture showing between them and just inside and outside the ring.
  void expect_mark(int station, std::uint32_t disc, int ring) const {
    SCOPED_TRACE(::testing::Message() << "station " << station << ", ring " << ring);
    const Point c = at(station);
    EXPECT_EQ(pixel(c.x, c.y), disc);
    EXPECT_EQ(pixel(c.x + 2, c.y), disc);
    EXPECT_EQ(pixel(c.x, c.y - 2), disc);
    const int dx[] = {1, -1, 0, 0};
    const int dy[] = {0, 0, 1, -1};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(pixel(c.x + 4 * dx[i], c.y + 4 * dy[i]), black);
      EXPECT_EQ(pixel(c.x + ring * dx[i], c.y + ring * dy[i]), black);
      for (const int clear : {6, ring - 2, ring + 2}) {
        const int x = c.x + clear * dx[i];
        const int y = c.y + clear * dy[i];
        EXPECT_EQ(pixel(x, y), board_pixel_at(x, y)) << "at distance " << clear;
      }
    }
  }

  // Every pixel of the map area at least `away` pixels (on either axis) from all the stations
  // given shows the picture.
  void expect_only_picture_away_from(std::vector<int> stations, int away) const {
    int wrong = 0;
    for (int y = 64; y <= 592; ++y) {
      for (int x = 10; x <= 709; ++x) {
        bool near = false;
        for (const int st : stations) {
          near = near || (std::abs(x - at(st).x) < away && std::abs(y - at(st).y) < away);
        }
        if (!near && pixel(x, y) != board_pixel_at(x, y)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  void paint_map(std::uint32_t colour) {
    set_color(surface, colour);
    fill_rectangle(surface, 10, 64, 700, 529);
  }
};

TEST_F(BoardViewTest, PawnAndDestinationMarkHaveTheirColoursAndRings) {
  game.detectives[2].kind = human;
  game.detectives[2].station = 44;
  game.fugitive.station = 0;
  DestinationMarks marks{};
  marks[3] = 100;
  draw_board(screen, true, marks);
  expect_mark(44, 0xFF00FF, 15);
  expect_mark(0, black, 15);
  expect_mark(100, 0x0000FF, 20);
  EXPECT_EQ(surface.line_width, 2);  // left as the last mark set it
}

TEST_F(BoardViewTest, LocationRingsShrinkFromClassOneToFive) {
  const int stations[] = {0, 63, 100, 44, 170};
  display.show_possible_locations = true;
  for (int c = 1; c <= 5; ++c) game.location_classes.push_back({stations[c - 1], c});
  draw_board(screen, false, {});
  const int radii[] = {22, 19, 16, 13, 10};
  for (int c = 1; c <= 5; ++c) expect_mark(stations[c - 1], black, radii[c - 1]);
}

TEST_F(BoardViewTest, LaterMarksLieOverEarlierOnes) {
  const int shared = 44;
  game.detectives[0] = {0xFF0000, shared, 4, 8, 10, human};
  game.detectives[4] = {0x00FFFF, shared, 4, 8, 10, computer};
  game.fugitive.station = shared;

  draw_board(screen, false, {});
  expect_mark(shared, 0x00FFFF, 15);  // bleu ciel covers rouge
  draw_board(screen, true, {});
  expect_mark(shared, black, 15);  // the fugitive covers both

  // A possible location over a pawn, and a planned destination over both.
  display.show_possible_locations = true;
  game.location_classes = {{shared, 5}};
  draw_board(screen, false, {});
  expect_mark(shared, black, 10);
  EXPECT_EQ(pixel(at(shared).x + 15, at(shared).y), black);  // the pawn's ring stays
  DestinationMarks marks{};
  marks[1] = shared;
  draw_board(screen, false, marks);
  expect_mark(shared, 0xFFFF00, 20);
  EXPECT_EQ(pixel(at(shared).x + 10, at(shared).y), black);
  EXPECT_EQ(pixel(at(shared).x, at(shared).y - 15), black);
}

TEST_F(BoardViewTest, WithNetworksOffOnlyThePictureAndMarksShow) {
  paint_map(0xFF00FF);  // whatever was there before disappears
  game.detectives[1] = {0xFFFF00, 100, 4, 8, 10, human};
  game.detectives[3] = {0x0000FF, 44, 4, 8, 10, absent};  // keeps a station, is not drawn
  display.show_possible_locations = true;                    // with no location: no ring
  DestinationMarks marks{};
  marks[3] = 185;  // the plan of an absent detective is drawn all the same
  draw_board(screen, false, marks);
  expect_mark(100, 0xFFFF00, 15);
  expect_mark(185, 0x0000FF, 20);
  expect_only_picture_away_from({100, 185}, 23);
}

TEST_F(BoardViewTest, EachNetworkAnswersToItsOwnSwitch) {
  struct Case {
    bool DisplaySwitches::*sw;
    std::uint32_t colour;
    Link link;        // a link of that network only
    int dot_station;  // a station of that network
    int radius;
    int unserved;  // a station without a dot of that network (-1: every station has one)
  };
  const Case cases[] = {
      {&DisplaySwitches::show_metro_network, 0xFF0000, {7, 14}, 153, 7, 0},
      {&DisplaySwitches::show_bus_network, 0x00FF00, {58, 75}, 37, 6, 0},
      {&DisplaySwitches::show_taxi_network, 0xFFFF00, {17, 0}, 0, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "colour " << std::hex << c.colour);
    display.show_metro_network = display.show_bus_network = display.show_taxi_network = false;
    display.*c.sw = true;
    draw_board(screen, false, {});
    const Point a = at(c.link.a);
    const Point b = at(c.link.b);
    EXPECT_EQ(pixel((a.x + b.x) / 2, (a.y + b.y) / 2), c.colour);
    const Point d = at(c.dot_station);
    EXPECT_EQ(pixel(d.x + c.radius - 1, d.y + 1), c.colour);
    EXPECT_EQ(pixel(d.x, d.y - c.radius - 2), board_pixel_at(d.x, d.y - c.radius - 2));
    if (c.unserved >= 0) {
      const Point u = at(c.unserved);
      EXPECT_EQ(pixel(u.x, u.y), board_pixel_at(u.x, u.y));
    }
  }
}

TEST_F(BoardViewTest, AMetroStationShowsThreeDotsOfDecreasingSize) {
  display.show_metro_network = display.show_bus_network = display.show_taxi_network = true;
  draw_board(screen, false, {});
  const Point p = at(153);
  EXPECT_EQ(pixel(p.x, p.y), 0xFFFF00U);
  EXPECT_EQ(pixel(p.x - 5, p.y), 0xFFFF00U);
  EXPECT_EQ(pixel(p.x - 6, p.y), 0x00FF00U);
  EXPECT_EQ(pixel(p.x - 7, p.y), 0xFF0000U);
  EXPECT_EQ(pixel(p.x - 9, p.y), board_pixel_at(p.x - 9, p.y));
}

}  // namespace
}  // namespace vaurel
