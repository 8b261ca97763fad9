/*
 * Checks the real map's data and the lookups built on it. Each test makes its own graph with
 * make_board(): the earlier ones hold its link lists against its station lists and coordinates,
 * the later ones ask for neighbours, service and the station at a point. Links have no direction
 * here, so their two ends may come in either order. Neighbour order is part of the expected
 * answers, so reordering a link list in the map can break them.
 */
#include "model/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vaurel {
namespace {

// Both ends are taken because a station may appear only as the second end of its links; the set
// folds repeats.
std::set<int> stations_of(const std::vector<Link>& links) {
  std::set<int> out;
  for (const Link& l : links) {
    out.insert(l.a);
    out.insert(l.b);
  }
  return out;
}

// Puts the smaller end first, so 43-9 and 9-43 both become {9, 43} and compare equal.
std::pair<int, int> unordered(const Link& l) { return {std::min(l.a, l.b), std::max(l.a, l.b)}; }

TEST(BoardData, LinkListsHaveTheirSizesAndNoRepeatedLink) {
  const BoardGraph board = make_board();
  const std::vector<std::pair<std::string, const std::vector<Link>*>> lists = {
      {"metro", &board.metro_links},
      {"bus", &board.bus_links},
      {"taxi", &board.taxi_links},
      {"black", &board.black_only_links}};
  const std::size_t sizes[] = {20, 97, 335, 3};
  for (std::size_t i = 0; i < lists.size(); ++i) {
    SCOPED_TRACE(lists[i].first);
    const std::vector<Link>& links = *lists[i].second;
    EXPECT_EQ(links.size(), sizes[i]);
    std::set<std::pair<int, int>> seen;
    for (const Link& l : links) {
      EXPECT_NE(l.a, l.b);
      EXPECT_TRUE(l.a >= 0 && l.a < station_count && l.b >= 0 && l.b < station_count);
      // insert() reports false in .second when the pair is already there, so a link listed again
      // in reverse is caught too.
      EXPECT_TRUE(seen.insert(unordered(l)).second) << l.a << "-" << l.b << " twice";
    }
  }
  // The black-only links are exactly what no other ticket crosses.
  for (const Link& black : board.black_only_links) {
    for (const auto* other : {&board.metro_links, &board.bus_links, &board.taxi_links}) {
      for (const Link& l : *other) EXPECT_NE(unordered(l), unordered(black));
    }
  }
}

TEST(BoardData, StationListsMatchTheirLinks) {
  const BoardGraph board = make_board();
  EXPECT_EQ(board.metro_stations.size(), 14U);
  EXPECT_EQ(board.bus_stations.size(), 61U);
  const std::set<int> metro(board.metro_stations.begin(), board.metro_stations.end());
  const std::set<int> bus(board.bus_stations.begin(), board.bus_stations.end());
  EXPECT_EQ(metro.size(), board.metro_stations.size()) << "a métro station listed twice";
  EXPECT_EQ(bus.size(), board.bus_stations.size()) << "a bus station listed twice";
  EXPECT_EQ(metro, stations_of(board.metro_links));
  EXPECT_EQ(bus, stations_of(board.bus_links));
  // Every métro station must also be a bus station. std::includes needs both ranges sorted, which
  // iterating a std::set guarantees.
  EXPECT_TRUE(std::includes(bus.begin(), bus.end(), metro.begin(), metro.end()));
  // As many distinct taxi ends as there are stations means that no station is without a taxi link.
  EXPECT_EQ(stations_of(board.taxi_links).size(), static_cast<std::size_t>(station_count));
}

TEST(BoardData, StationsLieApartInsideTheBoardPicture) {
  const BoardGraph board = make_board();
  for (int s = 0; s < station_count; ++s) {
    const Point p = board.station_coords[static_cast<std::size_t>(s)];
    EXPECT_TRUE(p.x >= 29 && p.x <= 685 && p.y >= 85 && p.y <= 579) << "station " << s;
    for (int t = 0; t < s; ++t) {
      const Point q = board.station_coords[static_cast<std::size_t>(t)];
      const int dx = p.x - q.x;
      const int dy = p.y - q.y;
      // Compares squared distances, so no root is needed. Offsets of 9 and 12 give 81 + 144 = 225,
      // exactly 15 apart, and that already fails. With t below s each pair is measured once.
      EXPECT_GT(dx * dx + dy * dy, 15 * 15) << "stations " << t << " and " << s;
    }
  }
}

TEST(BoardData, EighteenDistinctStartStations) {
  const BoardGraph board = make_board();
  // Stops the test on a wrong size, so the set dereferenced further down cannot be empty.
  ASSERT_EQ(board.start_stations.size(), 18U);
  const std::set<int> distinct(board.start_stations.begin(), board.start_stations.end());
  EXPECT_EQ(distinct.size(), 18U);
  // The set is ordered, so checking its first and last elements bounds all the others.
  EXPECT_GE(*distinct.begin(), 0);
  EXPECT_LT(*distinct.rbegin(), station_count);
}

struct LinkedCase {
  int station;
  int kind;
  std::vector<int> expected;
};

// A black ticket's list is métro, bus, taxi and then black-only neighbours, with a repeated
// station kept at its last place. At station 14 the taxi list names 24 between 23 and 13, so 24
// stands there in the black list and not among the bus stations.
TEST(LinkedStations, KeepLinkListOrderAndBlackKeepsLastPlace) {
  const BoardGraph board = make_board();
  const LinkedCase cases[] = {
      {0, taxi, {17, 16, 2}},
      {0, metro, {}},
      {0, bus, {}},
      {0, black_ticket, {17, 16, 2}},
      {9, bus, {24, 7, 60, 10}},
      {9, taxi, {12, 60, 8}},
      // 60 is reached by bus and by taxi: only its later (taxi) place stays; black-only links last.
      {9, black_ticket, {24, 7, 10, 12, 60, 8, 70, 43}},
      {190, black_ticket, {159, 39, 131, 128, 168, 189, 193, 191}},
      {14, metro, {7, 40, 39}},
      {14, black_ticket, {7, 40, 39, 20, 2, 22, 4, 1, 15, 23, 24, 13}},
      {43, metro, {}},
      {43, bus, {}},
      {43, black_ticket, {26, 42, 49, 52, 9, 31}},
      {70, taxi, {69, 71, 83}},
      {70, black_ticket, {69, 71, 83, 9}},
  };
  for (const LinkedCase& c : cases) {
    SCOPED_TRACE("station " + std::to_string(c.station) + " kind " + std::to_string(c.kind));
    EXPECT_EQ(linked_stations(board, c.station, c.kind), c.expected);
  }
}

TEST(LinkedStations, IndexAnswersExactlyAsTheWalk) {
  const BoardGraph indexed = make_board();
  BoardGraph walked = indexed;
  // Without the neighbours index the answers have to come from the link lists themselves, which
  // gives a second result to hold the index against, order included.
  walked.neighbours.clear();
  for (int s = 0; s < station_count; ++s) {
    for (int kind : {metro, bus, taxi, black_ticket}) {
      EXPECT_EQ(linked_stations(indexed, s, kind), linked_stations(walked, s, kind)) << s << " kind " << kind;
    }
  }
  // A map changed after indexing answers from its lists once indexed again.
  walked.taxi_links.push_back(Link{0, 198});
  // The index is built from the link lists, so it must be rebuilt after they change. The new link
  // was appended last, which is why 198 comes after 17, 16 and 2.
  index_links(walked);
  EXPECT_EQ(linked_stations(walked, 0, taxi), (std::vector<int>{17, 16, 2, 198}));
}

TEST(LinkedStations, BlackTicketReachesEveryOtherKindsNeighbours) {
  const BoardGraph board = make_board();
  for (int s = 0; s < station_count; ++s) {
    const std::vector<int> black = linked_stations(board, s, black_ticket);
    const std::set<int> distinct(black.begin(), black.end());
    // Equal sizes mean that the black list names no station twice, even where several kinds of
    // link join the same two stations.
    EXPECT_EQ(distinct.size(), black.size()) << "station " << s;
    for (int kind : {metro, bus, taxi}) {
      for (int t : linked_stations(board, s, kind)) EXPECT_EQ(distinct.count(t), 1U) << s << "->" << t;
    }
  }
}

TEST(StationServed, MetroAndBusOnlyAtTheirStations) {
  const BoardGraph board = make_board();
  EXPECT_TRUE(station_served(board, 153, metro));
  EXPECT_TRUE(station_served(board, 153, bus));
  EXPECT_FALSE(station_served(board, 37, metro));
  EXPECT_TRUE(station_served(board, 37, bus));
  EXPECT_FALSE(station_served(board, 0, metro));
  EXPECT_FALSE(station_served(board, 0, bus));
  EXPECT_TRUE(station_served(board, 0, taxi));
  EXPECT_TRUE(station_served(board, 0, black_ticket));
}

TEST(StationAtCoords, FindsEveryStationByItsMarker) {
  const BoardGraph board = make_board();
  EXPECT_EQ(station_at_coords(board, 612, 97), 0);
  EXPECT_EQ(station_at_coords(board, 298, 575), 198);
  for (int s = 0; s < station_count; ++s) {
    const Point p = board.station_coords[static_cast<std::size_t>(s)];
    EXPECT_EQ(station_at_coords(board, p.x, p.y), s);
  }
  // The corner lies outside the area the markers occupy, where x starts at 29 and y at 85. The
  // answer is -1 because 0 is a real station.
  EXPECT_EQ(station_at_coords(board, 0, 0), -1);
}

}  // namespace
}  // namespace vaurel
