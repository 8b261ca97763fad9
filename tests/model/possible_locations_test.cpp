/*
 * Checks the weighted list of stations where the fugitive may be, and what is worked out from it.
 * Advancing by a ticket replaces the list in the GameState: each station hands its weight to every
 * neighbour that ticket reaches and no playing detective holds, and weights that meet add up. The
 * classes come from the spread of those weights. The count queries look one or two tickets ahead
 * and leave the list as it was, so several can follow each other on one state.
 */
#include "model/possible_locations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vaurel {
namespace {

// A tiny taxi map: 10-11, 10-13, 12-13, 12-14, and 1-5, 1-6, 2-5.
BoardGraph small_map() {
  BoardGraph b;
  // Only taxi links are filled in and no index is built, so lookups walk this list and the other
  // basic tickets lead nowhere.
  b.taxi_links = {{10, 11}, {10, 13}, {12, 13}, {12, 14}, {1, 5}, {1, 6}, {2, 5}};
  return b;
}

struct AdvanceCase {
  std::string name;
  std::vector<Location> before;
  int detective_at;
  int detective_kind;
  std::vector<Location> after;
};

// In the first case 10 passes its weight 1 to 11 and 13, and 12 passes 2 to 13 and 14, so 13 ends
// with 1 + 2 = 3. A detective at 100 blocks nothing, since no link of the small map goes there.
TEST(AdvancePossibleLocations, SumsWeightsAndKeepsEachStationsLastPlace) {
  const BoardGraph board = small_map();
  const AdvanceCase cases[] = {
      {"shared destination", {{10, 1}, {12, 2}}, 100, human, {{11, 1}, {13, 3}, {14, 2}}},
      {"held station left out", {{10, 1}, {12, 2}}, 14, computer, {{11, 1}, {13, 3}}},
      {"absent detective blocks nothing", {{10, 1}, {12, 2}}, 14, absent, {{11, 1}, {13, 3}, {14, 2}}},
      // 5 is reached first from 1 then again from 2: it takes its later place, after 6.
      {"repeat moves to its last place", {{1, 4}, {2, 3}}, 100, human, {{6, 4}, {5, 7}}},
      {"station without a link drops out", {{7, 9}, {10, 1}}, 100, human, {{11, 1}, {13, 1}}},
      {"empty stays empty", {}, 100, human, {}},
  };
  for (const AdvanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g;
    g.possible_locations = c.before;
    g.detectives[0].station = c.detective_at;
    g.detectives[0].kind = c.detective_kind;
    advance_possible_locations(board, g, taxi);
    EXPECT_EQ(g.possible_locations, c.after);
  }
}

TEST(AdvancePossibleLocations, BlackTicketFromFortyThree) {
  const BoardGraph board = make_board();
  GameState g;
  g.possible_locations = {{43, 6}};
  advance_possible_locations(board, g, black_ticket);
  EXPECT_EQ(g.possible_locations,
            (std::vector<Location>{{26, 6}, {42, 6}, {49, 6}, {52, 6}, {9, 6}, {31, 6}}));
  // Advancing replaced the list, so the starting point has to be set again before the second run.
  g.possible_locations = {{43, 6}};
  // A playing detective on 9 removes just that destination; the others keep their order and
  // weight.
  g.detectives[4] = DetectiveRecord{0x00FFFF, 9, 4, 8, 10, human};
  advance_possible_locations(board, g, black_ticket);
  EXPECT_EQ(g.possible_locations, (std::vector<Location>{{26, 6}, {42, 6}, {49, 6}, {52, 6}, {31, 6}}));
}

TEST(AdvancePossibleLocations, WeightsBeyondThirtyTwoBits) {
  const BoardGraph board = small_map();
  GameState g;
  g.possible_locations = {{10, 3'000'000'000}, {12, 4'000'000'000}};
  advance_possible_locations(board, g, taxi);
  // 13 receives 3,000,000,000 + 4,000,000,000, more than even an unsigned 32-bit number can hold.
  // The total is 3 + 7 + 4 thousand million, for stations 11, 13 and 14.
  EXPECT_EQ(weight_of(g, 13), 7'000'000'000);
  EXPECT_EQ(total_weight(g), 14'000'000'000);
}

std::vector<int> classes_of(const GameState& g) {
  std::vector<int> out;
  for (const LocationClass& c : g.location_classes) out.push_back(c.weight_class);
  return out;
}

// The classes divide the span from the lightest to the heaviest weight. Weights 1 to 6 span five
// steps, so 1 to 5 get a class each and the heaviest, 6, shares class 5. When all weights are
// equal there is no span to divide, and every station gets class 5.
TEST(LocationClasses, FiveClassesBetweenLightestAndHeaviest) {
  struct Case {
    std::vector<std::int64_t> weights;
    std::vector<int> classes;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 5}},
      {{6, 1, 5, 2, 4, 3}, {5, 1, 5, 2, 4, 3}},
      {{11, 1}, {5, 1}},
      {{4, 4, 4}, {5, 5, 5}},
      {{7}, {5}},
  };
  for (const Case& c : cases) {
    GameState g;
    for (std::size_t i = 0; i < c.weights.size(); ++i) {
      // Numbering the stations from 100 in list order lets the last loop show that the classes
      // keep the order of the possible locations.
      g.possible_locations.push_back(Location{static_cast<int>(100 + i), c.weights[i]});
    }
    refresh_location_classes(g);
    EXPECT_EQ(classes_of(g), c.classes);
    // Stops before the loop below could index past a list that came out too short.
    ASSERT_EQ(g.location_classes.size(), c.weights.size());
    for (std::size_t i = 0; i < c.weights.size(); ++i)
      EXPECT_EQ(g.location_classes[i].station, 100 + static_cast<int>(i));
  }
}

TEST(LocationClasses, EmptyListKeepsThePreviousClasses) {
  GameState g;
  g.location_classes = {{12, 3}, {40, 5}};
  // An empty list has no lightest or heaviest weight to divide between, so the classes already
  // there have to survive the call.
  refresh_location_classes(g);
  EXPECT_EQ(g.location_classes, (std::vector<LocationClass>{{12, 3}, {40, 5}}));
}

TEST(PossibleLocationQueries, WeightsAndCounts) {
  const BoardGraph board = small_map();
  GameState g;
  g.possible_locations = {{10, 2}, {12, 5}};
  EXPECT_EQ(weight_of(g, 12), 5);
  EXPECT_EQ(weight_of(g, 11), 0);
  EXPECT_EQ(weight_of(g, 300), 0);
  EXPECT_EQ(total_weight(g), 7);
  EXPECT_EQ(count_after_ticket(board, g, taxi), 3);  // 11, 13, 14
  EXPECT_EQ(count_after_ticket(board, g, metro), 0);
  EXPECT_EQ(count_after_tickets(board, g, taxi, taxi), 2);  // back to 10 and 12 only
  // The station counts as held only once the kind is a playing one. A held station is closed both
  // as the stop between two legs and as the end of the second.
  g.detectives[2].kind = computer;
  g.detectives[2].station = 13;
  EXPECT_EQ(count_after_ticket(board, g, taxi), 2);
  EXPECT_EQ(count_after_tickets(board, g, taxi, taxi), 2);  // 11 -> 10, 14 -> 12
  g.detectives[2].station = 10;
  EXPECT_EQ(count_after_tickets(board, g, taxi, taxi), 1);  // 11 -> 10 held; 13, 14 -> 12

  GameState empty;
  EXPECT_EQ(total_weight(empty), 0);
  EXPECT_EQ(weight_of(empty, 10), 0);
  EXPECT_EQ(count_after_ticket(board, empty, taxi), 0);
  EXPECT_EQ(count_after_tickets(board, empty, taxi, taxi), 0);
}

TEST(PossibleLocationQueries, CountsOnTheRealMap) {
  const BoardGraph board = make_board();
  GameState g;
  g.possible_locations = {{43, 1}};
  // Four taxi neighbours and the two black-only ones, 9 and 31.
  EXPECT_EQ(count_after_ticket(board, g, black_ticket), 6);
  EXPECT_EQ(count_after_ticket(board, g, taxi), 4);
}

// The second leg's ticket, not the first one's, leads from the first leg's stations, checked at a
// station where the two tell apart.
TEST(PossibleLocationQueries, TheTwoLegCountTakesEachLegsOwnTicket) {
  const BoardGraph board = make_board();
  // Works out the expected count by walking the links directly, with a set so that a station
  // reached by two ways counts once. It ignores detectives, so it matches only while none stands
  // in the way.
  const auto two_legs = [&](int start, int first, int second) {
    std::set<int> reached;
    for (const int a : linked_stations(board, start, first)) {
      for (const int b : linked_stations(board, a, second)) reached.insert(b);
    }
    return static_cast<int>(reached.size());
  };
  int start = -1;
  for (const int s : board.metro_stations) {
    // Both comparisons must differ, so that a count using the first ticket for both legs, or the
    // second leg's ticket wrongly, gives a different number at this station.
    if (two_legs(s, metro, taxi) != two_legs(s, metro, metro) && two_legs(s, taxi, bus) != two_legs(s, taxi, taxi)) {
      start = s;
      break;
    }
  }
  // start is still -1 if no métro station tells the tickets apart, and the checks below would then
  // prove nothing.
  ASSERT_NE(start, -1);
  GameState g;
  g.possible_locations = {{start, 1}};
  for (const auto& [first, second] : {std::pair{metro, taxi}, std::pair{taxi, bus}, std::pair{bus, taxi},
                                      std::pair{metro, metro}, std::pair{taxi, taxi}}) {
    SCOPED_TRACE(::testing::Message() << first << " then " << second);
    EXPECT_EQ(count_after_tickets(board, g, first, second), two_legs(start, first, second));
  }
}

}  // namespace
}  // namespace vaurel
