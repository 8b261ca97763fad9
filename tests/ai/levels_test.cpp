// The three levels of the computer players: whole games in which every decision is checked against the
// rules, the same seed giving the same game, and the detectives never using where the fugitive truly is.
#include "ai/levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/test_seed.h"
#include "ai/rules_of_thumb.h"
#include "ai/simulation.h"
#include "ai_fixtures.h"
#include "engine/deal.h"
#include "engine/game_configuration.h"
#include "model/possible_locations.h"
#include "model/rules.h"

namespace vaurel {
namespace {

using testing::board;
using testing::position;

constexpr ComputerLevel all_levels[] = {ComputerLevel::debutant, ComputerLevel::confirme,
                                        ComputerLevel::expert};

bool contains(const std::vector<int>& list, int station) {
  return std::find(list.begin(), list.end(), station) != list.end();
}

// Why the fugitive's choice breaks the rules, or empty.
std::string fugitive_fault(const GameState& game, const std::vector<Move>& legs) {
  const int from = game.fugitive.station;
  const UsableTickets usable = usable_tickets(board(), game, Player::fugitive(), from);
  bool free_way = false;
  bool any_second_leg = false;
  for (int kind = metro; kind <= black_ticket; ++kind) {
    if (!usable.allows(kind)) continue;
    for (const int to : destinations(board(), game, from, kind, true)) {
      free_way = true;
      GameState copy = game;
      any_second_leg =
          any_second_leg || !double_move_second_legs(board(), copy, Player::fugitive(), to, kind).empty();
    }
  }
  if (legs.empty()) return usable.any() ? "passes with a usable ticket" : "";
  if (legs.size() > 2) return "more than two legs";
  if (legs.size() == 2 && !may_begin_double_move(game)) return "a double move that may not begin";
  if (legs.size() == 1 && double_move_forced(game) && may_begin_double_move(game) && any_second_leg) {
    return "no double move when one is due";
  }
  GameState g = game;
  for (std::size_t i = 0; i < legs.size(); ++i) {
    const Move& leg = legs[i];
    if (!usable_tickets(board(), g, Player::fugitive(), g.fugitive.station).allows(leg.ticket)) {
      return "a ticket he may not use";
    }
    if (!contains(linked_stations(board(), g.fugitive.station, leg.ticket), leg.station)) {
      return "a station that ticket does not lead to";
    }
    if (!station_free(g, leg.station) && (free_way || i == 1)) return "onto a detective he could avoid";
    apply_fugitive_leg(board(), g, leg.station, leg.ticket);
  }
  return "";
}

std::string detectives_fault(const GameState& game, const JointMove& plan, const DetectiveFlags& which) {
  bool anyone = false;
  for (int d = 0; d < detective_count; ++d) {
    if (!plan[d]) continue;
    anyone = true;
    if (!which[d]) return "a move for a detective not asked for";
    const int from = game.detectives[d].station;
    const UsableTickets usable = usable_tickets(board(), game, Player::detective_number(d), from);
    if (plan[d]->ticket == black_ticket || !usable.allows(plan[d]->ticket)) return "a ticket he may not use";
    if (!contains(destinations(board(), game, from, plan[d]->ticket, true), plan[d]->station)) {
      return "a station that is not a free destination";
    }
    for (int e = d + 1; e < detective_count; ++e) {
      if (plan[e] && plan[e]->station == plan[d]->station) return "two detectives to one station";
    }
  }
  return anyone ? "" : "nobody moves though some can";
}

struct Played {
  std::vector<int> record;  // every move of the game, in order
  bool detectives_won = false;
};

// One computer game through the rules alone, in the order of the game's rounds, each decision checked.
Played play_checked(ComputerLevel fugitive_level, ComputerLevel detective_level,
                    const GameConfiguration& config, Random& random) {
  Played out;
  GameState game;
  deal_new_game(board(), game, config, random);
  for (;;) {
    const GameState before = game;
    const std::vector<Move> legs =
        choose_fugitive_move_at(fugitive_level, board(), game, ComputerMemory{}, random);
    EXPECT_EQ(game, before);
    const std::string fault = fugitive_fault(game, legs);
    EXPECT_EQ(fault, "") << "fugitive at move " << game.moves_made;
    if (!fault.empty()) return out;
    if (legs.empty()) fugitive_pass(game);
    for (const Move& leg : legs) {
      out.record.insert(out.record.end(), {-1, leg.station, leg.ticket});
      apply_fugitive_leg(board(), game, leg.station, leg.ticket);
      if (!station_free(game, leg.station)) break;
    }
    if (legs.size() == 2) game.fugitive.double_moves -= 1;
    refresh_location_classes(game);
    if (capturing_detective(game)) {
      out.detectives_won = true;
      return out;
    }
    std::vector<int> to_move;
    for (int d = 0; d < detective_count; ++d) {
      if (game.detectives[d].kind != absent) to_move.push_back(d);
    }
    for (;;) {
      DetectiveFlags which{};
      bool any = false;
      for (const int d : to_move) {
        which[d] = detective_can_move(board(), game, d);
        any = any || which[d];
      }
      if (!any) break;
      const GameState planned_on = game;
      const JointMove plan =
          plan_detective_moves_at(detective_level, board(), game, ComputerMemory{}, random, which);
      EXPECT_EQ(game, planned_on);
      const std::string dfault = detectives_fault(game, plan, which);
      EXPECT_EQ(dfault, "") << "detectives at move " << game.moves_made;
      if (!dfault.empty()) return out;
      std::vector<int> rest;
      for (const int d : to_move) {
        if (!plan[d]) rest.push_back(d);
      }
      for (int d = 0; d < detective_count; ++d) {
        if (!plan[d]) continue;
        out.record.insert(out.record.end(), {d, plan[d]->station, plan[d]->ticket});
        apply_detective_move(game, d, plan[d]->station, plan[d]->ticket);
      }
      refresh_location_classes(game);
      if (!station_free(game, game.fugitive.station)) {
        out.detectives_won = true;
        return out;
      }
      to_move = rest;
    }
    if (fugitive_has_won(game)) return out;
  }
}

GameConfiguration computer_game(int detectives, bool black, bool limited) {
  GameConfiguration config;
  config.fugitive_is_human = false;
  for (int d = 0; d < detective_count; ++d) config.detective_kinds[d] = d < detectives ? computer : absent;
  config.black_tickets_enabled = black;
  config.limited_tickets = limited;
  return config;
}

TEST(Levels, EveryDecisionIsLegalInWholeGamesOfEveryPairOfLevels) {
  Random random = make_random(testing::test_seed());
  struct Table {
    int detectives;
    bool black;
    bool limited;
  };
  // The variants change which tickets there are: black tickets off, counts that never restrict.
  const Table tables[] = {{5, true, true}, {3, true, true}, {2, false, true}, {4, true, false}};
  for (const ComputerLevel f : all_levels) {
    for (const ComputerLevel d : all_levels) {
      for (const Table& t : tables) {
        // The expert thinks a thousand times longer: one game in two of the variants.
        const bool slow = f == ComputerLevel::expert || d == ComputerLevel::expert;
        const int games = !slow ? 4 : t.detectives == 5 || !t.black ? 1 : 0;
        for (int g = 0; g < games; ++g) {
          SCOPED_TRACE(std::to_string(static_cast<int>(f)) + "/" + std::to_string(static_cast<int>(d)) +
                       " with " + std::to_string(t.detectives) + " detectives");
          play_checked(f, d, computer_game(t.detectives, t.black, t.limited), random);
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

TEST(Levels, TheSameSeedPlaysTheSameGameAtEveryLevel) {
  const std::uint64_t seed = testing::test_seed();
  for (const ComputerLevel level : all_levels) {
    Random first = make_random(seed);
    Random second = make_random(seed);
    const GameConfiguration config = computer_game(5, true, true);
    const Played a = play_checked(level, level, config, first);
    const Played b = play_checked(level, level, config, second);
    EXPECT_EQ(a.record, b.record) << static_cast<int>(level);
    EXPECT_GT(a.record.size(), 3U);
  }
}

// The detectives' plan is the same wherever among his possible stations the fugitive truly stands.
TEST(Levels, DetectivesNeverUseTheFugitivesTrueStation) {
  Random random = make_random(testing::test_seed());
  // A few moves in, between two reveals, so that the possible stations have grown apart in weight. A
  // position with one possible station (a double move onto a showing) tells nothing: the fugitive plays on
  // until he may be on two at least, so that every case compares.
  for (const int moves : {2, 5, 6, 7, 10, 11}) {
    GameState game;
    deal_new_game(board(), game, computer_game(5, true, true), random);
    while ((game.moves_made < moves || game.possible_locations.size() < 2) &&
           game.moves_made < final_move - 2) {
      const std::vector<Move> legs =
          choose_fugitive_move_at(ComputerLevel::confirme, board(), game, ComputerMemory{}, random);
      for (const Move& leg : legs) apply_fugitive_leg(board(), game, leg.station, leg.ticket);
      if (legs.size() == 2) game.fugitive.double_moves -= 1;
      if (legs.empty()) fugitive_pass(game);
    }
    SCOPED_TRACE("at move " + std::to_string(game.moves_made));
    ASSERT_GE(game.possible_locations.size(), 2U);
    DetectiveFlags which{};
    for (int d = 0; d < detective_count; ++d) which[d] = detective_can_move(board(), game, d);
    for (const ComputerLevel level : {ComputerLevel::confirme, ComputerLevel::expert}) {
      const Random saved = random;
      const JointMove truth = plan_detective_moves_at(level, board(), game, ComputerMemory{}, random, which);
      int compared = 0;
      for (const Location& l : game.possible_locations) {
        if (l.station == game.fugitive.station) continue;
        GameState elsewhere = game;
        elsewhere.fugitive.station = l.station;
        Random again = saved;
        EXPECT_EQ(plan_detective_moves_at(level, board(), elsewhere, ComputerMemory{}, again, which), truth)
            << static_cast<int>(level) << " with the fugitive on " << l.station;
        ++compared;
        if (level == ComputerLevel::expert) break;  // one other station is enough for the slow one
      }
      EXPECT_GT(compared, 0);
    }
  }
}

// A double move is due at move 20 with two left: every level plays one.
TEST(Levels, EveryLevelPlaysTheDueDoubleMove) {
  for (const ComputerLevel level : all_levels) {
    GameState g = position(100, {{0, 14}, {1, 75}, {2, 159}}, 20);
    g.fugitive.double_moves = 2;
    Random random = make_random(7);
    EXPECT_EQ(choose_fugitive_move_at(level, board(), g, ComputerMemory{}, random).size(), 2U)
        << static_cast<int>(level);
  }
}

// Every way but one is held by a detective, and the one left leads on: the stronger levels take it.
TEST(Levels, TheFugitiveTakesTheOnlyWayThatAvoidsTheDetectives) {
  GameState g = position(48, {{0, 47}, {1, 52}, {2, 49}, {3, 9}}, 5);
  g.fugitive.double_moves = 0;
  g.fugitive.black_tickets = 0;
  const std::vector<int> linked = linked_stations(board(), 48, taxi);
  ASSERT_TRUE(contains(linked, 131));
  for (const ComputerLevel level : {ComputerLevel::confirme, ComputerLevel::expert}) {
    Random random = make_random(3);
    const std::vector<Move> legs = choose_fugitive_move_at(level, board(), g, ComputerMemory{}, random);
    ASSERT_EQ(legs.size(), 1U);
    EXPECT_EQ(legs[0].station, 131) << static_cast<int>(level);
  }
}

// A detective who can land on the one station where the fugitive was just seen does.
TEST(Levels, DetectivesLandOnTheOnePossibleStation) {
  const std::vector<int> linked = linked_stations(board(), 48, taxi);
  for (const ComputerLevel level : {ComputerLevel::confirme, ComputerLevel::expert}) {
    GameState g = position(48, {{0, linked[0]}, {1, 100}, {2, 170}}, 8);
    Random random = make_random(5);
    const JointMove plan = plan_detective_moves_at(level, board(), g, ComputerMemory{}, random,
                                                   {true, true, true, false, false});
    ASSERT_TRUE(plan[0]);
    EXPECT_EQ(plan[0]->station, 48) << static_cast<int>(level);
  }
}

// The detectives weigh where the fugitive may be by where a fugitive would go: a station one of them could
// land on next was a poor place to end a move, one two of their moves away a better one, a far one the best.
TEST(Levels, PossibleStationsNearTheDetectivesWeighLess) {
  const SearchBoard sb = make_search_board(board());
  GameState g = position(100, {{0, 48}}, 6);
  int near = -1;
  int middle = -1;
  int far = -1;
  for (int s = 0; s < station_count; ++s) {
    const int d = sb.dist(48, s);
    if (d == 1 && near < 0) near = s;
    if (d == 2 && middle < 0) middle = s;
    if (d >= 4 && d != unreachable && far < 0) far = s;
  }
  ASSERT_GE(std::min({near, middle, far}), 0);
  g.possible_locations = {Location{near, 3}, Location{middle, 3}, Location{far, 3}};
  const GameState likely = with_likely_locations(sb, g);
  ASSERT_EQ(likely.possible_locations.size(), 3U);
  EXPECT_LT(weight_of(likely, near), weight_of(likely, middle));
  EXPECT_LT(weight_of(likely, middle), weight_of(likely, far));
}

}  // namespace
}  // namespace vaurel
