// The plain Monte Carlo player the levels are measured against: its detectives plan from what detectives
// see, never from where the fugitive truly is, and both sides play by the rules.
#include "monte_carlo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../ai/ai_fixtures.h"
#include "../support/test_seed.h"
#include "engine/deal.h"
#include "engine/game_configuration.h"

namespace vaurel {
namespace {

using testing::board;

GameConfiguration five_computers() {
  GameConfiguration config;
  config.fugitive_is_human = false;
  config.detective_kinds = {computer, computer, computer, computer, computer};
  return config;
}

// Games a few moves in, between two showings, so that he may be on many stations.
TEST(MonteCarlo, DetectivesPlanTheSameWhereverAmongHisPossibleStationsHeStands) {
  const monte_carlo::Map map = monte_carlo::make_map(board());
  Random random = make_random(testing::test_seed());
  int compared = 0;
  for (const int moves : {1, 2, 5, 7, 10, 12}) {
    GameState game;
    deal_new_game(board(), game, five_computers(), random);
    while (game.moves_made < moves) {
      const std::vector<Move> legs = monte_carlo::fugitive_move(board(), map, game, random, 60);
      for (const Move& leg : legs) apply_fugitive_leg(board(), game, leg.station, leg.ticket);
      if (legs.size() == 2) game.fugitive.double_moves -= 1;
      if (legs.empty()) fugitive_pass(game);
    }
    if (game.possible_locations.size() < 2) continue;
    DetectiveFlags which{};
    for (int d = 0; d < detective_count; ++d) which[d] = detective_can_move(board(), game, d);
    const Random saved = random;
    const JointMove truth = monte_carlo::detectives_move(board(), map, game, random, which, 300);
    for (const Location& l : game.possible_locations) {
      GameState elsewhere = game;
      elsewhere.fugitive.station = l.station;
      Random again = saved;
      EXPECT_EQ(monte_carlo::detectives_move(board(), map, elsewhere, again, which, 300), truth)
          << "with the fugitive on " << l.station << " after " << moves << " moves";
    }
    ++compared;
  }
  EXPECT_GT(compared, 2);
}

// Cornered positions: a single way out, every way onto a detective, a double move due.
TEST(MonteCarlo, TheFugitivePlaysByTheRules) {
  const monte_carlo::Map map = monte_carlo::make_map(board());
  Random random = make_random(testing::test_seed());
  // The only free way from 48 by taxi, with no black ticket nor double move, is taken.
  GameState alone = testing::position(48, {{0, 47}, {1, 52}, {2, 49}, {3, 9}}, 5);
  alone.fugitive.double_moves = 0;
  alone.fugitive.black_tickets = 0;
  const std::vector<Move> only = monte_carlo::fugitive_move(board(), map, alone, random, 200);
  ASSERT_EQ(only.size(), 1U);
  EXPECT_EQ(only[0].station, 131);
  // A double move due at move 20 with two left.
  GameState due = testing::position(100, {{0, 14}, {1, 75}, {2, 159}}, 20);
  due.fugitive.double_moves = 2;
  const std::vector<Move> legs = monte_carlo::fugitive_move(board(), map, due, random, 200);
  ASSERT_EQ(legs.size(), 2U);
  GameState g = due;
  for (const Move& leg : legs) {
    const std::vector<int> to = destinations(board(), g, g.fugitive.station, leg.ticket, true);
    EXPECT_TRUE(usable_tickets(board(), g, Player::fugitive(), g.fugitive.station).allows(leg.ticket));
    EXPECT_NE(std::find(to.begin(), to.end(), leg.station), to.end()) << leg.station;
    apply_fugitive_leg(board(), g, leg.station, leg.ticket);
  }
}

}  // namespace
}  // namespace vaurel
