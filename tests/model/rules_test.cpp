/*
 * Checks the rules of play on a GameState: which tickets and destinations a player has, what a
 * leg, a pass or a detective's move changes, and when the game is won or the fugitive caught.
 * game_with() builds the state and tests then alter single fields. Queries read the board and the
 * state, while the apply functions and fugitive_pass() change the state in place, so the order of
 * calls matters. A fugitive's leg spends the ticket, moves him, raises moves_made, and then either
 * reveals him or advances the possible locations.
 */
#include "model/rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model/possible_locations.h"

namespace vaurel {
namespace {

// A game in limited play with the fugitive at `fugitive_at` and the given detectives in play.
GameState game_with(int fugitive_at, std::vector<std::pair<int, int>> detectives_at = {}) {
  GameState g;
  // The values are the station, then métro, bus, taxi and black tickets, then double moves. Tests
  // below count from these amounts, for example 4 - 1 = 3 taxi tickets after one leg.
  g.fugitive = FugitiveRecord{fugitive_at, 3, 3, 4, 2, 2};
  // The position in the list becomes the detective's number, so an absent one has to be listed to
  // keep the later numbers right. The list must not be longer than the game's detectives array.
  for (std::size_t i = 0; i < detectives_at.size(); ++i) {
    g.detectives[i].station = detectives_at[i].first;
    g.detectives[i].kind = detectives_at[i].second;
    g.detectives[i].metro_tickets = 4;
    g.detectives[i].bus_tickets = 8;
    g.detectives[i].taxi_tickets = 10;
  }
  return g;
}

TEST(Tickets, SpendThenAddRestoresAndTouchesOnlyItsKind) {
  GameState g = game_with(0, {{1, human}, {2, human}, {3, computer}});
  const GameState before = g;
  // Black is left out for the detective, who holds no count of that kind; the fugitive's loop
  // below includes it.
  for (int kind : {metro, bus, taxi}) {
    spend_ticket(g, kind, Player::detective_number(2));
    add_ticket(g, kind, Player::detective_number(2));
  }
  for (int kind : {metro, bus, taxi, black_ticket}) {
    spend_ticket(g, kind, Player::fugitive());
    add_ticket(g, kind, Player::fugitive());
  }
  // Comparing the whole state shows that the paired calls left nothing else changed either.
  EXPECT_EQ(g, before);

  spend_ticket(g, black_ticket, Player::fugitive());
  FugitiveRecord expected = before.fugitive;
  expected.black_tickets -= 1;
  EXPECT_EQ(g.fugitive, expected);
  spend_ticket(g, taxi, Player::detective_number(2));
  EXPECT_EQ(g.detectives[2].taxi_tickets, 9);
  EXPECT_EQ(g.detectives[1], before.detectives[1]);
}

// The counts go to the fugitive or to detective 0, as the flag says. black_count has no effect in
// a detective's case.
struct UsableCase {
  std::string name;
  bool fugitive;
  int station;
  int metro_count, bus_count, taxi_count, black_count;
  bool limited, black_enabled;
  UsableTickets expected;
};

// A kind is usable when the station is served by it and a ticket is left. Unlimited play drops the
// second condition for métro, bus and taxi, but black still needs a count above zero and its
// option switched on. So at bus station 37, with all counts at zero and unlimited play, bus and
// taxi remain.
TEST(UsableTickets, CountsStationsAndOptions) {
  const BoardGraph board = make_board();
  // 153 is a métro and bus station, 37 a bus station only, 0 neither.
  const UsableCase cases[] = {
      {"all at a métro station", true, 153, 1, 1, 1, 1, true, true, {true, true, true, true}},
      {"taxi-only station", true, 0, 3, 3, 4, 2, true, true, {false, false, true, true}},
      {"bus station", true, 37, 3, 3, 4, 2, true, true, {false, true, true, true}},
      {"counts at zero", true, 153, 0, 0, 0, 0, true, true, {false, false, false, false}},
      {"black switched off", true, 153, 1, 1, 1, 5, true, false, {true, true, true, false}},
      {"unlimited: counts of zero or below still serve",
       true,
       153,
       0,
       -2,
       0,
       1,
       false,
       true,
       {true, true, true, true}},
      {"unlimited: black tickets stay limited",
       true,
       0,
       0,
       0,
       0,
       0,
       false,
       true,
       {false, false, true, false}},
      {"unlimited: still no métro off the métro",
       true,
       37,
       0,
       0,
       0,
       0,
       false,
       true,
       {false, true, true, false}},
      {"detective never black", false, 153, 4, 8, 10, 0, true, true, {true, true, true, false}},
      {"detective, unlimited, métro at -1", false, 153, -1, 0, 0, 0, false, true, {true, true, true, false}},
      {"detective out of taxi", false, 0, 4, 8, 0, 0, true, true, {false, false, false, false}},
  };
  for (const UsableCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = game_with(c.station, {{c.station, human}});
    g.limited_tickets = c.limited;
    g.black_tickets_enabled = c.black_enabled;
    Player p = Player::fugitive();
    if (c.fugitive) {
      g.fugitive = FugitiveRecord{c.station, c.metro_count, c.bus_count, c.taxi_count, c.black_count, 2};
    } else {
      p = Player::detective_number(0);
      g.detectives[0].metro_tickets = c.metro_count;
      g.detectives[0].bus_tickets = c.bus_count;
      g.detectives[0].taxi_tickets = c.taxi_count;
    }
    EXPECT_EQ(usable_tickets(board, g, p, c.station), c.expected);
  }
}

TEST(Destinations, OnlyPlayingDetectivesBlock) {
  const BoardGraph board = make_board();
  // Taxi from 0 leads to 17, 16, 2.
  GameState g = game_with(16, {{17, human}, {2, absent}});
  EXPECT_FALSE(station_free(g, 17));
  EXPECT_TRUE(station_free(g, 2));
  EXPECT_TRUE(station_free(g, 16)) << "the fugitive never blocks";
  // The last argument chooses whether held stations are left out. With true, 17 goes because a
  // human detective is there, while 2 stays because its detective is absent; with false,
  // detectives are ignored.
  EXPECT_EQ(destinations(board, g, 0, taxi, true), (std::vector<int>{16, 2}));
  EXPECT_EQ(destinations(board, g, 0, taxi, false), (std::vector<int>{17, 16, 2}));
}

TEST(Destinations, OnlyBlackTicketsCrossBlackOnlyLinks) {
  const BoardGraph board = make_board();
  const GameState g = game_with(100);
  // The three black-only links, each tried in both directions, since a link can be crossed either
  // way.
  const int ends[][2] = {{70, 9}, {9, 70}, {9, 43}, {43, 9}, {43, 31}, {31, 43}};
  for (const auto& e : ends) {
    SCOPED_TRACE(std::to_string(e[0]) + "->" + std::to_string(e[1]));
    for (int kind : {metro, bus, taxi}) {
      const std::vector<int> d = destinations(board, g, e[0], kind, true);
      EXPECT_EQ(std::count(d.begin(), d.end(), e[1]), 0);
    }
    const std::vector<int> d = destinations(board, g, e[0], black_ticket, true);
    // Exactly one, so the station is both reachable and not listed twice.
    EXPECT_EQ(std::count(d.begin(), d.end(), e[1]), 1);
  }
}

// Each step changes one condition. Removing the detective on 2 opens a way out, taking the last
// taxi ticket closes it, and unlimited play opens it again although the count is still zero.
TEST(DetectiveCanMove, BlockedOnlyByPlayingDetectivesAndTickets) {
  const BoardGraph board = make_board();
  // Station 0 is taxi-only, with neighbours 17, 16 and 2.
  GameState g = game_with(50, {{0, computer}, {17, human}, {16, human}, {2, computer}});
  EXPECT_FALSE(detective_can_move(board, g, 0));
  g.detectives[3].kind = absent;
  EXPECT_TRUE(detective_can_move(board, g, 0));
  g.detectives[0].taxi_tickets = 0;
  EXPECT_FALSE(detective_can_move(board, g, 0));
  g.limited_tickets = false;
  EXPECT_TRUE(detective_can_move(board, g, 0));
  // The fugitive's station is a fine destination for a detective.
  g = game_with(2, {{0, computer}, {17, human}, {16, human}});
  EXPECT_TRUE(detective_can_move(board, g, 0));
}

TEST(FugitiveLeg, SpendsMovesAndAdvancesOrReveals) {
  const BoardGraph board = make_board();
  GameState g = game_with(0, {{16, human}});
  g.possible_locations = {{0, 1}, {2, 3}};
  apply_fugitive_leg(board, g, 17, taxi);
  EXPECT_EQ(g.fugitive.station, 17);
  EXPECT_EQ(g.fugitive.taxi_tickets, 3);
  EXPECT_EQ(g.moves_made, 1);
  EXPECT_EQ(g.fugitive.double_moves, 2) << "the caller counts double moves";
  // Taxi from 0: 17, (16 held), 2; from 2: 0, 1, 3.
  EXPECT_EQ(g.possible_locations, (std::vector<Location>{{17, 1}, {2, 1}, {0, 3}, {1, 3}, {3, 3}}));

  // The leg raises the count before testing it, so starting from 2 it lands on reveal turn 3. The
  // five weighted stations then give way to his real one with weight 1.
  g.moves_made = 2;
  apply_fugitive_leg(board, g, 19, taxi);
  EXPECT_EQ(g.moves_made, 3);
  EXPECT_EQ(g.possible_locations, (std::vector<Location>{{19, 1}}));
}

// A pass raises the move count but uses no ticket, so at 6 the list stays as it is. At 8 he is
// revealed, and 42 restarts with weight 1 instead of its earlier 5.
TEST(FugitivePass, RevealsOnlyAtARevealTurn) {
  GameState g = game_with(42);
  g.possible_locations = {{41, 2}, {42, 5}};
  g.moves_made = 5;
  fugitive_pass(g);
  EXPECT_EQ(g.moves_made, 6);
  EXPECT_EQ(g.possible_locations, (std::vector<Location>{{41, 2}, {42, 5}}));
  g.moves_made = 7;
  fugitive_pass(g);
  EXPECT_EQ(g.moves_made, 8);
  EXPECT_EQ(g.possible_locations, (std::vector<Location>{{42, 1}}));
}

TEST(FugitiveLeg, DoubleMoveWhoseFirstLegRevealsAdvancesFromThatStation) {
  const BoardGraph board = make_board();
  GameState g = game_with(9, {{12, human}});
  g.possible_locations = {{9, 1}, {60, 1}, {100, 4}};
  // The first leg makes the count 3, a reveal, which discards the old list with its weights. The
  // second makes it 4, no reveal, and so spreads from 43 alone. Station 9 may appear again because
  // the only detective stands on 12.
  g.moves_made = 2;
  apply_fugitive_leg(board, g, 43, black_ticket);
  EXPECT_EQ(g.possible_locations, (std::vector<Location>{{43, 1}}));
  apply_fugitive_leg(board, g, 31, black_ticket);
  EXPECT_EQ(g.moves_made, 4);
  EXPECT_EQ(g.fugitive.black_tickets, 0);
  EXPECT_EQ(g.possible_locations,
            (std::vector<Location>{{26, 1}, {42, 1}, {49, 1}, {52, 1}, {9, 1}, {31, 1}}));
}

TEST(DetectiveMove, HandsTheTicketOverAndStrikesTheStation) {
  GameState g = game_with(50, {{40, human}, {60, computer}});
  g.possible_locations = {{50, 1}, {58, 4}, {75, 2}};
  // The result says whether the detective landed on the fugitive. He is at 50, so 58 gives false.
  // The bus ticket passes from one to the other, 8 to 7 and 3 to 4, and 58 leaves the list
  // whatever its weight.
  EXPECT_FALSE(apply_detective_move(g, 1, 58, bus));
  EXPECT_EQ(g.detectives[1].station, 58);
  EXPECT_EQ(g.detectives[1].bus_tickets, 7);
  EXPECT_EQ(g.fugitive.bus_tickets, 4);
  EXPECT_EQ(g.possible_locations, (std::vector<Location>{{50, 1}, {75, 2}}));
  // Landing on 50 finds him and gives true; the station is struck from the list all the same.
  EXPECT_TRUE(apply_detective_move(g, 0, 50, taxi));
  EXPECT_EQ(g.possible_locations, (std::vector<Location>{{75, 2}}));
}

TEST(DetectiveMove, UnlimitedPlayLetsCountsGoNegativeAndStillHandsOver) {
  GameState g = game_with(50, {{40, human}});
  g.limited_tickets = false;
  // Five moves from a count of 4 end at -1, and each still gives the fugitive a ticket. The stops
  // alternate between 75 and 40, so the detective never meets him at 50.
  for (int i = 0; i < 5; ++i) apply_detective_move(g, 0, i % 2 == 0 ? 75 : 40, metro);
  EXPECT_EQ(g.detectives[0].metro_tickets, -1);
  EXPECT_EQ(g.fugitive.metro_tickets, 3 + 5);
}

TEST(DoubleMoveSecondLegs, TheFirstTicketIsGoneForTheSecondLeg) {
  const BoardGraph board = make_board();
  GameState g = game_with(75, {{7, human}});
  // One métro and one taxi ticket, no bus and no black, so once the métro ticket is spent only the
  // taxi is left.
  g.fugitive = FugitiveRecord{75, 1, 0, 1, 0, 2};
  const GameState before = g;
  // The first leg uses the last métro ticket: from 14 (a métro station) only taxis remain.
  const std::vector<DoubleMove> legs = double_move_second_legs(board, g, Player::fugitive(), 14, metro);
  // The legs are worked out as if the first ticket were spent, yet the game itself must come back
  // unchanged.
  EXPECT_EQ(g, before);
  std::vector<DoubleMove> expected;
  for (int s : {1, 15, 23, 24, 13}) expected.push_back(DoubleMove{14, s, metro, taxi});
  EXPECT_EQ(legs, expected);

  // With tickets to spare, kinds come in order métro, bus, taxi, black; held stations drop out
  // and the second leg may return to where the move began.
  g.fugitive = FugitiveRecord{75, 2, 1, 1, 1, 2};
  const std::vector<DoubleMove> more = double_move_second_legs(board, g, Player::fugitive(), 14, metro);
  std::vector<DoubleMove> want;
  // Of the two métro tickets one pays for the first leg and one is left for the second. Station 14
  // also has a métro link to 7, which the detective holds.
  for (int s : {40, 39}) want.push_back(DoubleMove{14, s, metro, metro});
  for (int s : {20, 2, 22, 24, 4}) want.push_back(DoubleMove{14, s, metro, bus});
  for (int s : {1, 15, 23, 24, 13}) want.push_back(DoubleMove{14, s, metro, taxi});
  // Every neighbour of 14 except the held 7. Station 24 is in both the bus and the taxi list above
  // but appears once here, at its later taxi place.
  for (int s : {40, 39, 20, 2, 22, 4, 1, 15, 23, 24, 13})
    want.push_back(DoubleMove{14, s, metro, black_ticket});
  EXPECT_EQ(more, want);
}

TEST(RevealTurns, NextRevealTurn) {
  const int cases[][2] = {{0, 3},   {2, 3},   {3, 8},   {7, 8},   {8, 13},
                          {12, 13}, {13, 18}, {17, 18}, {18, 24}, {23, 24}};
  // The answer lies strictly after the given count: at 3, itself a reveal turn, the next one is 8.
  for (const auto& c : cases) EXPECT_EQ(next_reveal_turn(c[0]), c[1]) << c[0];
  for (int m = 0; m <= 25; ++m) {
    const bool reveal = m == 3 || m == 8 || m == 13 || m == 18 || m == 24;
    EXPECT_EQ(is_reveal_turn(m), reveal) << m;
  }
}

struct DoubleMoveCase {
  int double_moves;
  int moves_made;
  bool forced;
  bool may_begin;
};

// In these cases a double move is forced when twice the double moves left equals the moves left
// until 24. Two at 20 need 4 of 4, so it is forced; two at 21 would need 4 of 3, so it is not.
// Beginning one takes at least one double move in hand and a count of 22 or less, so that both
// legs fit.
TEST(DoubleMove, ForcedAndAllowed) {
  const DoubleMoveCase cases[] = {
      {2, 20, true, true},
      {1, 22, true, true},
      {2, 21, false, true},
      {1, 20, false, true},
      {2, 22, false, true},
      {0, 22, false, false},
      {0, 0, false, false},
      {2, 0, false, true},
      // A double move begun at 23 would jump to 25, past the last reveal and the win.
      {1, 23, false, false},
      {2, 23, false, false},
  };
  for (const DoubleMoveCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.double_moves) + " double moves, " + std::to_string(c.moves_made) +
                 " moves");
    GameState g = game_with(0);
    g.fugitive.double_moves = c.double_moves;
    g.moves_made = c.moves_made;
    EXPECT_EQ(double_move_forced(g), c.forced);
    EXPECT_EQ(may_begin_double_move(g), c.may_begin);
  }
}

TEST(DoubleMove, AtTwentyThreeASingleLegRevealsAndWins) {
  const BoardGraph board = make_board();
  // A pass at 20 and a double move cut short at 21 left him a double move he may not use now.
  GameState g = game_with(0, {{100, human}});
  g.fugitive.double_moves = 1;
  g.moves_made = 23;
  g.possible_locations = {{0, 1}, {2, 1}};
  ASSERT_FALSE(may_begin_double_move(g));
  EXPECT_FALSE(fugitive_has_won(g));
  // This one leg raises the count from 23 to 24, which is both the last reveal turn, leaving only
  // 17 in the list, and the count at which he wins.
  apply_fugitive_leg(board, g, 17, taxi);
  EXPECT_EQ(g.possible_locations, (std::vector<Location>{{17, 1}}));
  EXPECT_TRUE(fugitive_has_won(g));
  g.moves_made = 25;
  EXPECT_TRUE(fugitive_has_won(g)) << "a count past 24 is still his win";
}

TEST(Capture, LowestPlayingDetectiveOnTheFugitivesStation) {
  GameState g = game_with(30, {{30, absent}, {29, human}, {30, computer}, {30, human}});
  // Detective 0 is on the station but absent, and detective 1 plays but stands on 29. Of 2 and 3,
  // both playing on 30, the lower number is reported.
  EXPECT_EQ(capturing_detective(g), 2);
  g.detectives[2].kind = absent;
  EXPECT_EQ(capturing_detective(g), 3);
  g.detectives[3].station = 31;
  // No capture is an empty optional, because 0 is a valid detective number.
  EXPECT_EQ(capturing_detective(g), std::nullopt);
}

TEST(Capture, AFugitiveHemmedInStillMovesAndIsFound) {
  const BoardGraph board = make_board();
  // Every neighbour of taxi-only station 0 is held; his tickets do not care.
  GameState g = game_with(0, {{17, human}, {16, computer}, {2, human}});
  g.possible_locations = {{0, 1}};
  // Usable tickets depend on the station and his counts, not on where detectives stand, so the
  // taxi stays usable although the filtered destinations are empty.
  EXPECT_TRUE(usable_tickets(board, g, Player::fugitive(), 0).taxi);
  EXPECT_TRUE(destinations(board, g, 0, taxi, true).empty());
  // Applying a leg does not refuse a held station. He moves to 16, and the capture is found by the
  // separate query that follows.
  apply_fugitive_leg(board, g, 16, taxi);
  EXPECT_EQ(capturing_detective(g), 1);
}

}  // namespace
}  // namespace vaurel
