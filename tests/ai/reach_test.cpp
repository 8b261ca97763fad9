#include "ai/reach.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ai_fixtures.h"

namespace vaurel {
namespace {

using testing::board;
using testing::position;

bool contains(const std::vector<int>& list, int station) {
  return std::find(list.begin(), list.end(), station) != list.end();
}

TEST(MovesFrom, KindOrderThenLinkOrderAndOnlyFreeDropsHeldStations) {
  GameState g = position(9, {{0, 60}});
  const std::vector<Move> all = {
      {24, bus},          {7, bus},           {60, bus},          {10, bus},          {12, taxi},
      {60, taxi},         {8, taxi},          {24, black_ticket}, {7, black_ticket},  {10, black_ticket},
      {12, black_ticket}, {60, black_ticket}, {8, black_ticket},  {70, black_ticket}, {43, black_ticket}};
  EXPECT_EQ(moves_from(board(), g, Player::fugitive(), 9, false), all);
  std::vector<Move> free = all;
  free.erase(std::remove_if(free.begin(), free.end(), [](const Move& m) { return m.station == 60; }),
             free.end());
  EXPECT_EQ(moves_from(board(), g, Player::fugitive(), 9, true), free);

  // No black ticket moves without a black ticket, or with black tickets switched off.
  for (const bool switched_off : {false, true}) {
    GameState h = g;
    if (switched_off) {
      h.black_tickets_enabled = false;
    } else {
      h.fugitive.black_tickets = 0;
    }
    for (const Move& m : moves_from(board(), h, Player::fugitive(), 9, false))
      EXPECT_NE(m.ticket, black_ticket);
  }
}

// Detective 0 on 14, detective 1 on 24, one bus or taxi ride away. 27 lies beyond 24 only.
TEST(DetectiveReach, TwoMovesAvoidHeldStationsOneMoveDoesNot) {
  GameState g = position(100, {{0, 14}, {1, 24}});
  const GameState before = g;
  const std::vector<int> one = detective_reach_one(board(), g, 0);
  EXPECT_TRUE(contains(one, 24));
  EXPECT_EQ(one, (std::vector<int>{7, 40, 39, 20, 2, 22, 24, 4, 1, 15, 23, 24, 13}));

  const std::vector<int> two = detective_reach_two(board(), g, 0);
  EXPECT_FALSE(contains(two, 24));  // held by another detective
  EXPECT_FALSE(contains(two, 14));  // his own station
  EXPECT_FALSE(contains(two, 27));  // only through 24
  EXPECT_TRUE(contains(two, 29));
  EXPECT_EQ(g, before);

  g.detectives[1].kind = absent;  // an absent detective blocks nobody
  const std::vector<int> open = detective_reach_two(board(), g, 0);
  EXPECT_TRUE(contains(open, 24));
  EXPECT_TRUE(contains(open, 27));
  EXPECT_FALSE(contains(open, 14));
  EXPECT_TRUE(detective_reach_one(board(), g, 1).empty());
  EXPECT_TRUE(detective_reach_two(board(), g, 1).empty());
}

TEST(DetectiveReach, TicketsDecideUnlessUnlimited) {
  GameState g = position(100, {{0, 14}});
  g.detectives[0].metro_tickets = 0;
  g.detectives[0].bus_tickets = 0;
  g.detectives[0].taxi_tickets = 0;
  EXPECT_TRUE(detective_reach_one(board(), g, 0).empty());
  EXPECT_TRUE(detective_reach_two(board(), g, 0).empty());
  g.limited_tickets = false;
  EXPECT_EQ(detective_reach_one(board(), g, 0),
            (std::vector<int>{7, 40, 39, 20, 2, 22, 24, 4, 1, 15, 23, 24, 13}));
  EXPECT_FALSE(detective_reach_two(board(), g, 0).empty());
}

TEST(ThreatCount, CountsDetectivesNotLinks) {
  GameState g = position(100, {{0, 14}, {2, 29}, {4, 24}});
  const ReachTable one = reach_table_one(board(), g);
  EXPECT_EQ(threat_count(23, one), 3);  // next to all three
  EXPECT_EQ(threat_count(24, one), 2);  // held by detective 4 and still in the others' next move
  EXPECT_EQ(threat_count(7, one), 1);
  EXPECT_EQ(threat_count(100, one), 0);
  EXPECT_EQ(threat_count(24, reach_table_two(board(), g)), 0);
  EXPECT_TRUE(one[1].empty());
}

TEST(ShortagePenalty, TwoForNoneOneForOneNothingForNegative) {
  GameState g = position(9, {{0, 14}});
  struct Case {
    FugitiveRecord fugitive;
    std::vector<int> kinds;
    int penalty;
  };
  const Case cases[] = {
      {{9, 0, 0, 1, 0, 0}, {taxi}, 8},     {{9, 1, 2, 4, 1, 0}, {metro}, 3},
      {{9, 1, 2, 4, 1, 0}, {bus, bus}, 4}, {{9, 3, 3, 4, 2, 0}, {black_ticket, black_ticket}, 2},
      {{9, 3, 3, 4, 5, 0}, {taxi}, 0},
  };
  for (const Case& c : cases) {
    g.fugitive = c.fugitive;
    EXPECT_EQ(fugitive_shortage_penalty(g, c.kinds), c.penalty) << c.kinds.size();
    EXPECT_EQ(g.fugitive, c.fugitive);
  }
  g.detectives[0].metro_tickets = 1;
  g.detectives[0].bus_tickets = 1;
  g.detectives[0].taxi_tickets = 0;  // unlimited play: spending makes it -1, which adds nothing
  EXPECT_EQ(detective_shortage_penalty(g, 0, taxi), 2);
  EXPECT_EQ(detective_shortage_penalty(g, 0, metro), 5);  // 0 métro, 1 bus, 0 taxi
  EXPECT_EQ(g.detectives[0].taxi_tickets, 0);
}

TEST(FugitiveCanMoveOn, TicketsAndStationKindOnly) {
  GameState g = position(9, {});
  g.fugitive = FugitiveRecord{9, 0, 0, 1, 1, 0};
  EXPECT_TRUE(fugitive_can_move_on(board(), g, Move{70, black_ticket}));  // the taxi ticket remains
  EXPECT_TRUE(fugitive_can_move_on(board(), g, Move{12, taxi}));          // the black ticket remains
  g.fugitive.black_tickets = 0;
  EXPECT_FALSE(fugitive_can_move_on(board(), g, Move{12, taxi}));
  EXPECT_EQ(g.fugitive, (FugitiveRecord{9, 0, 0, 1, 0, 0}));
  // A métro ticket alone helps only at a métro station.
  g.fugitive = FugitiveRecord{9, 1, 0, 1, 0, 0};
  EXPECT_FALSE(fugitive_can_move_on(board(), g, Move{12, taxi}));
  EXPECT_TRUE(fugitive_can_move_on(board(), g, Move{14, taxi}));
}

TEST(DetectiveNextReach, UsesTheStockLeftAfterTheMove) {
  GameState g = position(100, {{0, 14}, {1, 60}});
  g.detectives[0].metro_tickets = 1;
  // From 40 without métro: bus 10, 106, 60, 58 then taxi 10, 42, 57, 60, 58, 41, each kept at its last place;
  // 60 stays although a detective holds it.
  EXPECT_EQ(detective_next_reach(board(), g, 0, Move{40, metro}),
            (std::vector<int>{106, 10, 42, 57, 60, 58, 41}));
  EXPECT_EQ(g.detectives[0].metro_tickets, 1);
  const std::vector<int> by_taxi = detective_next_reach(board(), g, 0, Move{40, taxi});
  EXPECT_TRUE(contains(by_taxi, 75));  // métro still usable
}

}  // namespace
}  // namespace vaurel
