/*
 * Holds the detectives' planner to exact pools, that is, the equally good joint moves in
 * enumeration order. Positions worked out by hand test single rules, from a certain capture down
 * to detectives who cannot move. Random positions, reached by play and then bent, are also planned
 * by the enumeration in detective_reference.h, and both pools must be equal element by element.
 * Order matters as much as content, because the final pick draws an index into the pool.
 */
#include "ai/detective_ai.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "../support/sanitizer.h"
#include "../support/test_seed.h"
#include "ai_fixtures.h"
#include "detective_reference.h"
#include "engine/deal.h"
#include "engine/turns.h"

namespace vaurel {
namespace {

using testing::board;
using testing::position;

constexpr DetectiveFlags everyone = {true, true, true, true, true};

// Detectives not listed keep an empty entry, which in a plan means that they stay where they are.
JointMove joint(std::initializer_list<std::pair<int, Move>> entries) {
  JointMove j;
  for (const auto& [d, m] : entries) j[d] = m;
  return j;
}

TEST(CartesianProduct, FirstListVariesSlowest) {
  EXPECT_EQ(cartesian_product<char>({{'a', 'b'}, {'c', 'd'}}),
            (std::vector<std::vector<char>>{{'a', 'c'}, {'a', 'd'}, {'b', 'c'}, {'b', 'd'}}));
  EXPECT_EQ(cartesian_product<int>({{1, 2}}), (std::vector<std::vector<int>>{{1}, {2}}));
  EXPECT_EQ(cartesian_product<int>({{1, 2}, {}, {3}}).size(), 0U);
  try {
    cartesian_product<int>({});
    FAIL() << "no list is an internal error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "cas impossible");
  }
}

// Detective 0 on 13 reaches 14, 5, 4 by taxi; detective 1 on 8 reaches 5, 9, 7.
TEST(PlanDetectives, CertainCaptureBeatsCoverage) {
  GameState g = position(9, {{0, 13}, {1, 8}});
  g.possible_locations = {{5, 1}, {9, 1}};
  // Moving to 7 would keep 9 within detective 1's next reach, but landing on both is certain.
  EXPECT_EQ(detective_plan_pool(board(), g, everyone),
            (std::vector<JointMove>{joint({{0, {5, taxi}}, {1, {9, taxi}}})}));
}

// Detective 1 on 60 reaches 9 by bus or taxi, never 5.
TEST(PlanDetectives, LandedWeightCountsWeightNotDetectives) {
  GameState g = position(9, {{0, 13}, {1, 60}});
  // The weights total 6, and 5 and 14 both need detective 0, so no joint move is certain and the
  // landed weight decides.
  g.possible_locations = {{5, 4}, {14, 1}, {9, 1}};
  // 14 and 9 land two detectives on weight 2; 5 and 9 land on weight 5.
  EXPECT_EQ(detective_plan_pool(board(), g, everyone),
            (std::vector<JointMove>{joint({{0, {5, taxi}}, {1, {9, bus}}}),
                                    joint({{0, {5, taxi}}, {1, {9, taxi}}})}));
}

// From 60 nobody lands on 75, but 40, 62 and 58 keep it within the next move.
TEST(PlanDetectives, CoverageThenPenaltyThenChance) {
  GameState g = position(100, {{1, 60}});
  g.possible_locations = {{75, 1}};
  g.detectives[1].bus_tickets = 2;  // a bus ride leaves one: penalty 1
  // The moves that keep 75 in reach land on nothing and cover weight 1, so the penalty decides,
  // and the taxi to 40 has the lowest.
  EXPECT_EQ(detective_plan_pool(board(), g, everyone), (std::vector<JointMove>{joint({{1, {40, taxi}}})}));
  g.limited_tickets = false;
  EXPECT_EQ(detective_plan_pool(board(), g, everyone),
            (std::vector<JointMove>{joint({{1, {40, bus}}}), joint({{1, {62, bus}}}), joint({{1, {58, bus}}}),
                                    joint({{1, {40, taxi}}})}));
  g.possible_locations = {{75, 1}, {10, 3}};  // 10 is next to 40 only, and weighs more
  // Station 40 now covers 1 + 3 = 4 against 1 for 62 and 58, so only the two ways of reaching it
  // stay.
  EXPECT_EQ(detective_plan_pool(board(), g, everyone),
            (std::vector<JointMove>{joint({{1, {40, bus}}}), joint({{1, {40, taxi}}})}));
}

TEST(PlanDetectives, WhoCannotMoveOrIsNotAskedStays) {
  GameState g = position(100, {{0, 153}, {1, 159}, {2, 60}});
  g.detectives[0].bus_tickets = 0;
  g.detectives[0].taxi_tickets = 0;
  const GameState before = g;
  for (const JointMove& j : detective_plan_pool(board(), g, {true, true, false, true, true})) {
    EXPECT_FALSE(j[0]);  // his only métro line leads to 159, held by detective 1
    EXPECT_TRUE(j[1]);
    EXPECT_FALSE(j[2]);  // not asked
  }
  EXPECT_EQ(g, before);
  g.detectives[1].taxi_tickets = g.detectives[1].bus_tickets = g.detectives[1].metro_tickets = 0;
  // With no mover the pool still holds one joint move, its entries all empty, so the pick below
  // has something to draw from.
  EXPECT_EQ(detective_plan_pool(board(), g, {true, true, false, false, false}),
            (std::vector<JointMove>{JointMove{}}));
  Random random = make_random(3);
  EXPECT_EQ(plan_detective_moves(board(), g, random, {true, true, false, false, false}), JointMove{});
}

// On 153 and on 120 with métro tickets only, both detectives can only go to 159.
TEST(PlanDetectives, WithoutAValidJointMoveTheHighestNumberedMoverIsLeftOut) {
  // Detective 2 is dropped first and not brought back once dropping detective 1 ends the clash
  // over 159, so the pool moves detective 0 alone.
  GameState g = position(100, {{0, 153}, {1, 120}, {2, 60}});
  for (const int d : {0, 1}) g.detectives[d].bus_tickets = g.detectives[d].taxi_tickets = 0;
  // Leaving out detective 2 does not help; leaving out detective 1 does.
  EXPECT_EQ(detective_plan_pool(board(), g, everyone), (std::vector<JointMove>{joint({{0, {159, metro}}})}));
}

TEST(PlanDetectives, EmptyPossibleLocationsMakeEveryValidJointMoveCertain) {
  GameState g = position(100, {{0, 13}, {1, 3}});  // 13: 14, 5, 4; 3: 2, 4, 5, 6
  // The landed weight 0 equals the total weight 0, which is the test for a certain capture. Of the
  // 3 × 4 = 12 pairs, those meeting on 4 and on 5 drop out and 10 remain.
  g.possible_locations.clear();
  std::vector<JointMove> expected;
  for (const int a : {14, 5, 4}) {
    for (const int b : {2, 4, 5, 6}) {
      if (a != b) expected.push_back(joint({{0, {a, taxi}}, {1, {b, taxi}}}));
    }
  }
  EXPECT_EQ(detective_plan_pool(board(), g, everyone), expected);
}

// A position reached by play, then bent towards the rare cases: an empty list, a certain capture, a
// conflict that leaves no valid joint move, short tickets, detectives not asked.
GameState random_position(Random& random, DetectiveFlags& which) {
  GameConfiguration config;
  config.fugitive_is_human = false;
  const int playing = 1 + draw_below(random, 5);
  for (int d = 0; d < detective_count; ++d) config.detective_kinds[d] = d < playing ? computer : absent;
  config.limited_tickets = draw_below(random, 4) != 0;
  config.black_tickets_enabled = draw_below(random, 2) != 0;
  GameState g;
  deal_new_game(board(), g, config, random);
  const int rounds = draw_below(random, 20);
  ComputerMemory memory;
  for (int r = 0; r < rounds; ++r) {
    Round round = begin_round(g);
    // The stage is looked at before and after playing, as beginning a round can already find the
    // game over.
    if (round.stage != Stage::over) play_computer_round(board(), g, round, memory, random);
    if (round.stage == Stage::over) break;
  }
  switch (draw_below(random, 6)) {
    case 0:
      g.possible_locations.clear();
      break;
    case 1: {  // a few stations next to the detectives: captures become certain
      g.possible_locations.clear();
      for (int d = 0; d < playing; ++d) {
        const std::vector<int> next = linked_stations(board(), g.detectives[d].station, taxi);
        const int s = next[draw_below(random, static_cast<int>(next.size()))];
        // Two detectives may draw the same neighbour, but a station is listed only once. The
        // random skip can also leave the list empty.
        bool known = false;
        for (const Location& l : g.possible_locations) known = known || l.station == s;
        if (!known && draw_below(random, 3) != 0)
          g.possible_locations.push_back({s, 1 + draw_below(random, 3)});
      }
      break;
    }
    case 2:
      if (playing >= 2 && station_free(g, 153) && station_free(g, 120) && station_free(g, 159)) {
        const int a = draw_below(random, playing);
        // Steps 1 to playing - 1 places on from a, so b is never a: with 3 playing and a = 2, the
        // draws 0 and 1 give 0 and 1.
        const int b = (a + 1 + draw_below(random, playing - 1)) % playing;
        g.detectives[a].station = 153;
        g.detectives[b].station = 120;
        for (const int d : {a, b}) g.detectives[d].bus_tickets = g.detectives[d].taxi_tickets = 0;
      }
      break;
    case 3:
      for (int d = 0; d < playing; ++d) {
        g.detectives[d].metro_tickets = draw_below(random, 3);
        g.detectives[d].bus_tickets = draw_below(random, 3);
        g.detectives[d].taxi_tickets = draw_below(random, 3);
      }
      break;
    default:
      break;
  }
  // An absent detective is never asked and uses up no draw; one who plays is left out about one
  // time in five.
  for (int d = 0; d < detective_count; ++d)
    which[d] = g.detectives[d].kind != absent && draw_below(random, 5) != 0;
  return g;
}

TEST(PlanDetectives, FastPlanGivesTheFullEnumerationsPoolAndPick) {
  const int positions = testing::under_address_sanitizer ? 300 : 3000;
  const std::uint64_t seed = testing::test_seed(20261215);
  Random random = make_random(seed);
  int empty = 0;
  int certain = 0;
  int left_out = 0;
  for (int i = 0; i < positions; ++i) {
    DetectiveFlags which{};
    GameState g = random_position(random, which);
    const GameState before = g;
    const std::vector<JointMove> expected = reference::plan_pool(board(), g, which);
    ASSERT_EQ(detective_plan_pool(board(), g, which), expected) << "position " << i;
    // Both picks start from copies of one generator state, so the same draw over the same pool
    // gives the same move. The original is not advanced, so the picks do not affect the next
    // position.
    Random fast = random;
    Random slow = random;
    ASSERT_EQ(plan_detective_moves(board(), g, fast, which),
              expected[draw_below(slow, static_cast<int>(expected.size()))])
        << "position " << i;
    ASSERT_EQ(g, before);
    empty += g.possible_locations.empty();
    std::int64_t landed = 0;
    // The first joint move speaks for the whole pool: the reference returns either certain ones
    // only or none that is certain.
    for (const std::optional<Move>& m : expected[0]) landed += m ? weight_of(g, m->station) : 0;
    certain += !g.possible_locations.empty() && landed == total_weight(g);
    const CandidateLists lists = detective_candidates(board(), g, which);
    // A detective with candidates but no move was dropped because no joint move was valid with
    // him.
    for (int d = 0; d < detective_count; ++d) left_out += lists[d] && !expected[0][d];
  }
  // The rare cases were really tried.
  EXPECT_GT(empty, positions / 20);
  // With 3000 positions more than 60 are needed here and more than 30 below; with 300, more than 6
  // and 3.
  EXPECT_GT(certain, positions / 50);
  EXPECT_GT(left_out, positions / 100);
}

}  // namespace
}  // namespace vaurel
