/*
 * Checks that a new deal sets the whole game state and depends only on the configuration and the
 * seed. The first test deals over a half-played game, for four configurations and 40 seeds each,
 * and rebuilds from the dealt stations what the rest of the state must hold. The second deals
 * twice from each seed, over a fresh state and a used one, and then counts how many deals differ
 * between seeds.
 */
#include "engine/deal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "model/possible_locations.h"

namespace vaurel {
namespace {

// A game in the middle of play, so that the deal has something to overwrite.
GameState game_in_progress() {
  GameState g;
  g.fugitive = FugitiveRecord{77, -3, 9, 0, 1, 0};
  // The colour is carried over from the record being replaced; the other values differ from those
  // a deal must leave.
  for (DetectiveRecord& d : g.detectives) d = DetectiveRecord{d.colour, 150, -2, 1, 1, computer};
  g.black_tickets_enabled = false;
  g.limited_tickets = false;
  g.possible_locations = {{1, 40}, {2, 9}};
  g.location_classes = {{1, 5}, {2, 1}};
  g.moves_made = 17;
  g.fugitive_is_human = true;
  return g;
}

TEST(DealNewGame, DealsEveryMemberForAnyConfiguration) {
  const BoardGraph board = make_board();
  const GameConfiguration configurations[] = {
      starting_configuration,
      {true, {absent, absent, absent, human, absent}, false, false},
      {false, {computer, absent, human, computer, absent}, true, false},
      {true, {computer, computer, computer, computer, computer}, false, true},
  };
  for (const GameConfiguration& config : configurations) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      Random random = make_random(seed);
      GameState g = game_in_progress();
      deal_new_game(board, g, config, random);

      // Detectives come first and the fugitive last, an order the search below relies on. Absent
      // detectives are dealt a station too, hence six distinct ones.
      std::vector<int> dealt;
      for (const DetectiveRecord& d : g.detectives) dealt.push_back(d.station);
      dealt.push_back(g.fugitive.station);
      EXPECT_EQ(std::set<int>(dealt.begin(), dealt.end()).size(), 6U);
      for (int s : dealt) {
        EXPECT_EQ(std::count(board.start_stations.begin(), board.start_stations.end(), s), 1) << s;
      }

      const int in_play = static_cast<int>(std::count_if(
          config.detective_kinds.begin(), config.detective_kinds.end(), [](int k) { return k != absent; }));
      // The station is random, so it is copied from the result and only the other values are
      // tested here. The fifth follows the configuration: 1 when a single detective plays.
      EXPECT_EQ(g.fugitive, (FugitiveRecord{g.fugitive.station, 3, 3, 4, in_play, 2}));
      for (int i = 0; i < detective_count; ++i) {
        const auto u = static_cast<std::size_t>(i);
        EXPECT_EQ(g.detectives[u], (DetectiveRecord{detective_colours[u], g.detectives[u].station, 4, 8, 10,
                                                    config.detective_kinds[u]}));
      }

      // The other start stations, in the map's order, each of weight 1; the fugitive among them.
      std::vector<Location> expected;
      for (int s : board.start_stations) {
        // The search stops before the last element, so the fugitive's station counts as not found
        // and stays among the expected ones.
        if (std::find(dealt.begin(), dealt.begin() + detective_count, s) == dealt.begin() + detective_count) {
          expected.push_back(Location{s, 1});
        }
      }
      // 18 start stations less the five detectives' leave 13.
      ASSERT_EQ(expected.size(), 13U);
      EXPECT_EQ(g.possible_locations, expected);
      EXPECT_EQ(weight_of(g, g.fugitive.station), 1);
      // Fatal on a mismatch, because the loop below indexes 13 entries.
      ASSERT_EQ(g.location_classes.size(), 13U);
      for (std::size_t i = 0; i < 13; ++i) {
        EXPECT_EQ(g.location_classes[i], (LocationClass{expected[i].station, 5}));
      }

      EXPECT_EQ(g.black_tickets_enabled, config.black_tickets_enabled);
      EXPECT_EQ(g.limited_tickets, config.limited_tickets);
      EXPECT_EQ(g.fugitive_is_human, config.fugitive_is_human);
      EXPECT_EQ(g.moves_made, 0);
    }
  }
}

TEST(DealNewGame, SameSeedSameDealAndSeedsDiffer) {
  const BoardGraph board = make_board();
  std::set<std::vector<int>> deals;
  for (std::uint64_t seed = 0; seed < 30; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    GameState first;
    GameState second = game_in_progress();
    // Dealing draws from the generator, so each deal needs its own, started from the same seed.
    Random r1 = make_random(seed);
    Random r2 = make_random(seed);
    deal_new_game(board, first, starting_configuration, r1);
    deal_new_game(board, second, starting_configuration, r2);
    EXPECT_EQ(first, second);
    std::vector<int> stations;
    for (const DetectiveRecord& d : first.detectives) stations.push_back(d.station);
    stations.push_back(first.fugitive.station);
    // The order is kept: the same six stations held by other players make another deal.
    deals.insert(stations);
  }
  // A shuffle that ignored its coin tosses would deal the same six stations every time.
  EXPECT_GT(deals.size(), 20U);
}

}  // namespace
}  // namespace vaurel
