#include "ai/fugitive_ai.h"

#include <gtest/gtest.h>

#include <vector>

#include "ai_fixtures.h"

namespace vaurel {
namespace {

using testing::board;
using testing::position;

TEST(BlackTicketRule, TriplesOrDoublesBeforeAReveal) {
  struct Case {
    int plain, black;
    bool soon, take_black;
  };
  const Case cases[] = {
      {4, 12, false, true}, {4, 11, true, true}, {4, 11, false, false}, {4, 8, true, true},
      {4, 7, true, false},  {4, 0, true, false}, {0, 0, true, false},   {0, 1, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(black_ticket_rule(c.plain, c.black, c.soon), c.take_black)
        << c.plain << " " << c.black << " " << c.soon;
  }
}

TEST(RevealSoon, OneOrTwoLegsBeforeAReveal) {
  GameState g;
  for (const int m : {1, 2, 6, 7, 11, 12, 16, 17, 22, 23}) {
    g.moves_made = m;
    EXPECT_TRUE(reveal_soon(g)) << m;
  }
  for (const int m : {0, 3, 4, 5, 18, 19, 20, 21}) {
    g.moves_made = m;
    EXPECT_FALSE(reveal_soon(g)) << m;
  }
}

int legs_of(const FugitivePool& pool) {
  int legs = -1;
  for (const std::vector<Move>& choice : pool) {
    if (legs != -1 && legs != static_cast<int>(choice.size())) return 0;
    legs = static_cast<int>(choice.size());
  }
  return legs;
}

// Nobody near 9: every move is unthreatened, so only the double-move counter decides.
TEST(FugitiveDecision, DoubleMoveWhenForcedOnlyWhileUnthreatened) {
  struct Case {
    int moves_made, double_moves, legs;
  };
  for (const Case c : {Case{20, 2, 2}, Case{22, 1, 2}, Case{21, 2, 1}, Case{22, 2, 1}, Case{10, 2, 1}}) {
    GameState g = position(9, {});
    g.moves_made = c.moves_made;
    g.fugitive.double_moves = c.double_moves;
    const GameState before = g;
    const FugitivePool pool = fugitive_move_pool(board(), g);
    ASSERT_FALSE(pool.empty());
    EXPECT_EQ(legs_of(pool), c.legs) << c.moves_made << " " << c.double_moves;
    EXPECT_EQ(g, before);
    for (const std::vector<Move>& choice : pool) {
      if (choice.size() != 2) continue;
      GameState h = g;
      const std::vector<DoubleMove> seconds =
          double_move_second_legs(board(), h, Player::fugitive(), choice[0].station, choice[0].ticket);
      EXPECT_NE(
          std::find(seconds.begin(), seconds.end(),
                    DoubleMove{choice[0].station, choice[1].station, choice[0].ticket, choice[1].ticket}),
          seconds.end());
    }
  }
}

// The fugitive on 23 (taxi links to 15, 14, 22, 29, 24); detectives on 14, 29 and 24. 15 is next to the
// detective on 14, 22 next to those on 14 and 29.
TEST(FugitiveDecision, LeastThreatenedSingleMoveAndNeverOntoADetectiveNearTheEnd) {
  struct Case {
    int moves_made, double_moves;
    bool double_move;
  };
  for (const Case c : {Case{23, 1, false}, Case{10, 0, false}, Case{10, 1, true}, Case{22, 1, true}}) {
    GameState g = position(23, {{0, 14}, {1, 29}, {2, 24}});
    g.moves_made = c.moves_made;
    g.fugitive.double_moves = c.double_moves;
    const FugitivePool pool = fugitive_move_pool(board(), g);
    ASSERT_FALSE(pool.empty());
    if (!c.double_move) {
      // Taxi and black ticket both show 15 only: three times the stations is needed for the black one.
      EXPECT_EQ(pool, (FugitivePool{{Move{15, taxi}}})) << c.moves_made << " " << c.double_moves;
    } else {
      EXPECT_EQ(legs_of(pool), 2) << c.moves_made;
    }
    for (const std::vector<Move>& choice : pool) {
      EXPECT_NE(choice.front().station, 24);  // unthreatened but held: he would be found
    }
  }
}

TEST(FugitiveDecision, SurroundedHeStepsOntoADetectiveWithoutTicketsHePasses) {
  GameState g = position(23, {{0, 15}, {1, 14}, {2, 22}, {3, 29}, {4, 24}});
  const FugitivePool pool = fugitive_move_pool(board(), g);
  FugitivePool all;
  for (const int kind : {taxi, black_ticket}) {
    for (const int s : {15, 14, 22, 29, 24}) all.push_back({Move{s, kind}});
  }
  EXPECT_EQ(pool, all);
  g.fugitive = FugitiveRecord{23, 3, 3, 0, 0, 2};  // métro and bus do not serve 23
  EXPECT_TRUE(fugitive_move_pool(board(), g).empty());
  Random random = make_random(1);
  EXPECT_TRUE(choose_fugitive_move(board(), g, random).empty());
}

// On 153 with one métro and one taxi ticket: only the métro ride to 159 lets him move on, and all four
// taxi links of 159 are held. A double move is decided (159 is threatened) but has no second leg.
TEST(FugitiveDecision, DoubleMoveWithoutSecondLegFallsBackToASingleMove) {
  GameState g = position(153, {{0, 137}, {1, 160}, {2, 158}, {3, 143}});
  g.fugitive = FugitiveRecord{153, 1, 0, 1, 0, 2};
  EXPECT_EQ(fugitive_move_pool(board(), g), (FugitivePool{{Move{159, metro}}}));
}

// Nobody near 9, one bus ticket left: with limited tickets the bus rides cost a penalty; without, the bus
// leads to more possible stations (4) than the taxi (3).
TEST(SingleMoveChooser, PenaltyOnlyWithLimitedTicketsThenConfusion) {
  GameState g = position(9, {});
  g.fugitive = FugitiveRecord{9, 3, 1, 4, 0, 0};
  const FugitivePool taxis = {{Move{12, taxi}}, {Move{60, taxi}}, {Move{8, taxi}}};
  EXPECT_EQ(fugitive_move_pool(board(), g), taxis);
  g.limited_tickets = false;
  const FugitivePool buses = {{Move{24, bus}}, {Move{7, bus}}, {Move{60, bus}}, {Move{10, bus}}};
  EXPECT_EQ(fugitive_move_pool(board(), g), buses);
}

TEST(SingleMoveChooser, AnEmptyChosenPoolGivesWayToTheOther) {
  GameState g = position(9, {});
  g.fugitive = FugitiveRecord{9, 0, 0, 0, 2, 0};
  g.possible_locations.clear();  // every count is 0: the rule picks the plain pool, which is empty
  const std::vector<Move> black = {{24, black_ticket}, {7, black_ticket},  {10, black_ticket},
                                   {12, black_ticket}, {60, black_ticket}, {8, black_ticket},
                                   {70, black_ticket}, {43, black_ticket}};
  EXPECT_EQ(single_move_pool(board(), g, black), black);
  Random random = make_random(5);
  const std::vector<Move> chosen = choose_single_move(board(), g, random, black);
  ASSERT_EQ(chosen.size(), 1U);
  EXPECT_EQ(chosen[0].ticket, black_ticket);
}

}  // namespace
}  // namespace vaurel
