/*
 * Plays whole games through the engine's loop of steps, with random choices standing in for the
 * people, then tests single rules on small fixed positions. In a whole game, next_step says what
 * is awaited, the matching engine call changes the game and the round in place, and the faults
 * found on the way are gathered in the run. A round has to be begun before anyone moves, and the
 * fugitive's part of it comes before the detectives'. Dealing, the computer's choices and the
 * random person draw from one generator, so a seed fixes the whole course of a game.
 */
#include "engine/turns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../ai/ai_fixtures.h"
#include "../support/test_seed.h"
#include "engine/deal.h"
#include "engine/memory.h"
#include "model/possible_locations.h"

namespace vaurel {
namespace {

using testing::board;
using testing::position;

// The game's invariants, and what the round adds: its end matches a capture, and the shading follows
// every finished move. Empty when all hold.
std::string broken(const GameState& game, const Round& round) {
  // The two sides must agree both ways: a capture in a round still running is a fault, and so is
  // an ended round with no detective on the fugitive. A win for the fugitive makes the right side
  // false, as nobody holds him then.
  const bool captured = capturing_detective(game).has_value();
  if (captured != (round.stage == Stage::over && round.end != GameEnd::fugitive_won))
    return "a capture and the end of the game disagree";
  if (std::string b = broken_invariant(game); !b.empty()) return b;
  // The shading follows every finished move: the classes are those of the possible locations.
  if (round.stage != Stage::fugitive && !game.possible_locations.empty()) {
    // The classes are worked out again on a copy, because refreshing them in the game itself would
    // repair the very state under test.
    GameState fresh = game;
    refresh_location_classes(fresh);
    if (fresh.location_classes != game.location_classes) return "the shading does not follow the last move";
  }
  return {};
}

// A person at random: any legal choice, stepping onto a detective now and then, a double move when one
// may begin, every human detective moving in a random order.
struct RandomPerson {
  // Held by reference so that the person and the engine draw from the same sequence; a copy would
  // repeat draws the engine also makes. The generator must outlive the person.
  Random& random;

  // Results serve as indices, from 0 to n - 1, so n must be at least 1. A test against 0 gives a
  // chance of one in n: pick(8) == 0 lets through about one occupied station in eight.
  int pick(int n) { return draw_below(random, n); }

  Move any_leg(const GameState& game, const FugitiveOptions& o) {
    std::vector<Move> legs;
    // Ticket kinds are walked as consecutive integers. The fugitive's loop runs to the black
    // ticket, while the detectives' loop below stops at taxi.
    for (int kind = metro; kind <= black_ticket; ++kind) {
      if (!o.tickets.allows(kind)) continue;
      for (const int to : destinations(board(), game, o.from, kind, false)) {
        // Mostly where no detective stands, as a careful person would.
        if (station_free(game, to) || pick(8) == 0) legs.push_back(Move{to, kind});
      }
    }
    // The list can be empty when detectives stand on every station in reach and no draw let one
    // through. pick needs at least one entry, so a leg is put in before the draw.
    if (legs.empty()) legs.push_back(Move{destinations(board(), game, o.from, taxi, false).front(), taxi});
    return legs[static_cast<std::size_t>(pick(static_cast<int>(legs.size())))];
  }

  // Draws evenly among pairs of station and ticket, so a station reached by two kinds of ticket is
  // twice as likely. The detective must have a move, or there is nothing to index; the caller
  // takes him from the pass's list of people, which leaves out those who are stuck.
  Move detective_move(const GameState& game, int d) {
    std::vector<Move> moves;
    const UsableTickets u =
        usable_tickets(board(), game, Player::detective_number(d), game.detectives[d].station);
    for (int kind = metro; kind <= taxi; ++kind) {
      if (!u.allows(kind)) continue;
      for (const int to : destinations(board(), game, game.detectives[d].station, kind, true))
        moves.push_back(Move{to, kind});
    }
    return moves[static_cast<std::size_t>(pick(static_cast<int>(moves.size())))];
  }
};

// The state lives outside the function that plays the game, so the test can still look at the
// final game and round once it returns. Faults are gathered as text instead of stopping the play.
struct GameRun {
  GameState game;
  Round round;
  ComputerMemory memory;
  std::vector<std::string> faults;

  void check() {
    const std::string b = broken(game, round);
    // Play goes on after a fault, so the first entry is the earliest one and the later ones may
    // merely follow from it.
    if (!b.empty()) faults.push_back(b);
  }

  // Once the fugitive's turn is over, the route holds it as the round kept it: one step per leg (or one
  // for a pass), numbered on from the steps before, with the detectives where they stood.
  void check_route_after_turn(const GameState& at_start, const std::array<int, detective_count>& stood) {
    const FugitiveRoute& before = at_start.route;
    const RouteSteps& steps = game.route.steps;
    // A pass leaves the round without legs but still adds one step to the route, hence the minimum
    // of 1. With 3 steps before, a pass or a single move must give 4, and a double move 5.
    const std::size_t legs = std::max<std::size_t>(round.legs.size(), 1);
    // The size is compared first because std::equal reads as many new steps as there were old
    // ones. The old steps must also be unchanged, not just still as many.
    if (steps.size() != before.steps.size() + legs ||
        !std::equal(before.steps.begin(), before.steps.end(), steps.begin())) {
      faults.push_back("the route does not grow by the turn's legs");
      // The loop below indexes the new steps by position, which needs the size just tested.
      return;
    }
    // Judged by the legs really played, not by the double move begun: one cut short after its
    // first leg counts as a single move.
    const bool doubled = round.legs.size() == 2;
    for (std::size_t i = 0; i < legs; ++i) {
      const RouteStep& step = steps[before.steps.size() + i];
      const int leg = static_cast<int>(i);
      // From 5 moves made, a double move must give steps 6 and 7 with leg marks 1 and 2, and a
      // single move step 6 with mark 0. A pass gives step 6 on the unchanged station, with -1 for
      // the ticket.
      const RouteStep expected =
          round.legs.empty() ? RouteStep{at_start.moves_made + 1, at_start.fugitive.station, -1, 0, stood}
                             : RouteStep{at_start.moves_made + leg + 1, round.legs[i].station,
                                         round.legs[i].ticket, doubled ? leg + 1 : 0, stood};
      if (!(step == expected)) faults.push_back("a step of the route is not the leg played");
    }
    // The start of the route can be compared with this turn's start just when no step came before;
    // in later turns it belongs to an earlier position.
    if (before.steps.empty() &&
        (game.route.first_move != at_start.moves_made || game.route.start != at_start.fugitive.station ||
         game.route.start_detectives != stood)) {
      faults.push_back("the route does not begin where the game did");
    }
  }
};

// Returns a copy, which keeps the stations as they were at the start of the round while the
// detectives move on.
std::array<int, detective_count> detective_stations(const GameState& game) {
  std::array<int, detective_count> at{};
  for (int d = 0; d < detective_count; ++d) at[d] = game.detectives[d].station;
  return at;
}

// Plays one whole game, people and computer as the configuration says, through the engine's loop of
// steps, checking after every move.
GameEnd play_whole_game(const GameConfiguration& config, Random& random, GameRun& run) {
  RandomPerson person{random};
  // References into the run: assigning to round below replaces the run's own round, which check
  // reads.
  GameState& game = run.game;
  Round& round = run.round;
  deal_new_game(board(), game, config, random);
  round = begin_round(game);
  // The route is checked against the position before the fugitive's first leg, so this copy and
  // the stations are taken right after the round begins, and again for each new round.
  GameState at_start = game;
  std::array<int, detective_count> stood = detective_stations(game);
  for (;;) {
    // Done ahead of every step, so the memory has taken in the latest position before the computer
    // chooses from it.
    remember(board(), run.memory, game, round);
    switch (next_step(game, round)) {
      case Awaited::fugitive_decision:
        // One call plays the computer's whole turn, be it a pass, one leg or two, so there is no
        // check between its legs as there is for a person.
        EXPECT_EQ(play_fugitive_turn(board(), game, round,
                                     computer_fugitive_choice(board(), game, run.memory, random)),
                  Refusal::accepted);
        run.check_route_after_turn(at_start, stood);
        break;
      case Awaited::fugitive_move: {
        FugitiveOptions o = fugitive_options(board(), game, round);
        if (o.must_pass) {
          EXPECT_EQ(play_fugitive_pass(board(), game, round), Refusal::accepted);
        } else {
          // A forced double move has to be begun here, since a single leg would be refused. One
          // merely offered is taken about one time in three.
          if (o.double_forced || (o.double_offered && person.pick(3) == 0)) {
            EXPECT_EQ(begin_double_move(board(), game, round), Refusal::accepted);
          }
          // The stage decides how many legs are played: one for a single move, two for a double
          // one, and one again when the first leg ends the turn by a capture or leaves no way on.
          while (round.stage == Stage::fugitive) {
            // Read again for each leg, because the second starts from another station with one
            // ticket fewer.
            o = fugitive_options(board(), game, round);
            EXPECT_EQ(play_fugitive_leg(board(), game, round, person.any_leg(game, o)), Refusal::accepted);
            // The check at the foot of the loop would see just the end of the turn; this one also
            // sees the position between two legs.
            run.check();
          }
        }
        run.check_route_after_turn(at_start, stood);
        break;
      }
      case Awaited::detectives_plan:
        // Once taken, the pass is kept in the round, and next_step reads from it whether a person,
        // the computer or nobody is to move.
        EXPECT_EQ(take_pass(round, plan_detectives_pass(board(), game, round, run.memory, random)),
                  Refusal::accepted);
        break;
      case Awaited::detective_move: {
        // Refers into the pass held by the round, so it must not be used once the pass is reset or
        // a move has withdrawn it. The detective's number is therefore copied out before the move
        // is played.
        const std::vector<int>& humans = round.pass->humans;
        // Now and then a person changes his mind (Escape): the pass is drawn again.
        if (person.pick(6) == 0) {
          // Without a pass, next_step asks for a plan again, and the loop comes back here with a
          // new one.
          round.pass.reset();
          break;
        }
        const int d = humans[static_cast<std::size_t>(person.pick(static_cast<int>(humans.size())))];
        EXPECT_EQ(play_detective_move(board(), game, round, d, person.detective_move(game, d)),
                  Refusal::accepted);
        EXPECT_FALSE(round.pass) << "a move withdraws the pass";
        break;
      }
      case Awaited::computer_detectives: {
        // Copied out of the pass, so that the call does not read its plan from inside the round it
        // changes.
        const JointMove plan = round.pass->plan;
        EXPECT_EQ(play_computer_detectives(board(), game, round, plan), Refusal::accepted);
        break;
      }
      case Awaited::nobody_moves:
        EXPECT_EQ(finish_detectives_turn(game, round), Refusal::accepted);
        // After the 24th move the fugitive has outlasted the detectives and the game is over;
        // before that, another round follows.
        EXPECT_EQ(next_step(game, round),
                  game.moves_made == final_move ? Awaited::over : Awaited::round_done);
        break;
      case Awaited::round_done:
        round = begin_round(game);
        at_start = game;
        stood = detective_stations(game);
        break;
      case Awaited::over:
        // The last position has been checked already: the step that ended the game went through
        // the check below before the loop came round to this case.
        return round.end;
    }
    run.check();
  }
}

TEST(TurnEngine, WholeGamesKeepEveryInvariantForEveryConfiguration) {
  const std::uint64_t seed = testing::test_seed(20261215);
  // One generator serves every configuration and game in turn, so a game depends on all those
  // played before it, and replaying it means starting from the first.
  Random random = make_random(seed);
  // The mix covers both kinds of fugitive, from five detectives down to one, and detectives played
  // by people, by the computer and by both together.
  const GameConfiguration configurations[] = {
      {false, {computer, computer, computer, computer, computer}, true, true},
      {true, {computer, computer, computer, absent, absent}, true, true},
      {false, {human, human, absent, computer, absent}, false, true},
      {true, {human, computer, human, computer, human}, true, false},
      {true, {absent, absent, human, absent, absent}, false, false},
      {false, {absent, computer, absent, absent, absent}, true, false},
  };
  // Indexed by the value of GameEnd: one place for none and one for each of the three ways to end.
  int ends[4] = {};
  for (const GameConfiguration& config : configurations) {
    for (int g = 0; g < 40; ++g) {
      // Made anew for each game, so neither the computer's memory nor the faults carry over.
      GameRun run;
      const GameEnd end = play_whole_game(config, random, run);
      ASSERT_TRUE(run.faults.empty()) << run.faults.front() << " (game " << g << ")";
      ASSERT_NE(end, GameEnd::none);
      ++ends[static_cast<int>(end)];
      if (end == GameEnd::fugitive_won) {
        EXPECT_EQ(run.game.moves_made, final_move);
      } else {
        // Reading the capturing detective without a test relies on the empty fault list above:
        // broken has made sure that an end other than the fugitive's win comes with a capture.
        EXPECT_EQ(run.round.capturer, *capturing_detective(run.game));
      }
    }
  }
  // The games reach every kind of end.
  EXPECT_GT(ends[static_cast<int>(GameEnd::fugitive_on_detective)], 0);
  // These counts guard the test itself. Over 240 games, 6 configurations of 40 each, an end that
  // never came up would leave its rules untried without anything failing.
  EXPECT_GT(ends[static_cast<int>(GameEnd::detective_found_fugitive)], 0);
  EXPECT_GT(ends[static_cast<int>(GameEnd::fugitive_won)], 0);
}

TEST(TurnEngine, ASeedReplaysTheSameGame) {
  const GameConfiguration config{false, {computer, computer, computer, computer, absent}, true, true};
  for (std::uint64_t seed : {1U, 2U, 99U}) {
    // Two generators from one seed, one per game, because dealing and playing both advance the
    // generator; sharing one would give two different games.
    Random a = make_random(seed);
    Random b = make_random(seed);
    GameState first;
    GameState second;
    deal_new_game(board(), first, config, a);
    deal_new_game(board(), second, config, b);
    EXPECT_EQ(play_computer_game(board(), first, a), play_computer_game(board(), second, b));
    // Compares the whole final states, as two different games could still finish in the same way.
    EXPECT_EQ(first, second);
  }
}

// Station 18 has two taxi links only, to 17 and 21; 21 goes on by taxi to 18, 32 and 22.

TEST(TurnEngine, TheFugitivesTurnEndsAfterOneLegOrTheSecondLegOfADoubleMove) {
  // The fixture puts the fugitive on 18 and detective 0 on 150, with 5 moves made unless a count
  // is given. The first leg therefore makes move 6.
  GameState g = position(18, {{0, 150}});
  g.fugitive_is_human = true;
  Round round = begin_round(g);
  ASSERT_EQ(begin_double_move(board(), g, round), Refusal::accepted);
  ASSERT_EQ(play_fugitive_leg(board(), g, round, Move{21, taxi}), Refusal::accepted);
  // The first leg stays made while the second is chosen; the double move is not spent yet.
  EXPECT_EQ(round.stage, Stage::fugitive);
  EXPECT_EQ(g.moves_made, 6);
  EXPECT_EQ(g.fugitive.double_moves, 2);
  const FugitiveOptions second = fugitive_options(board(), g, round);
  EXPECT_TRUE(second.second_leg);
  EXPECT_EQ(second.from, 21);
  EXPECT_FALSE(second.double_offered);
  // Passing is no way out of a double move halfway through: the second leg has to be played here.
  EXPECT_EQ(play_fugitive_pass(board(), g, round), Refusal::not_his_turn);
  ASSERT_EQ(play_fugitive_leg(board(), g, round, Move{32, taxi}), Refusal::accepted);
  EXPECT_EQ(round.stage, Stage::detectives);
  // The pair of legs costs one double move, from 2 to 1, taken at the second leg, and one taxi
  // ticket per leg.
  EXPECT_EQ(g.fugitive.double_moves, 1);
  EXPECT_EQ(g.fugitive.taxi_tickets, 2);
  EXPECT_EQ(round.to_move, (std::vector<int>{0}));
  EXPECT_EQ(round.legs, (std::vector<Move>{{21, taxi}, {32, taxi}}));
  // Whatever comes now is the detectives' turn.
  EXPECT_EQ(play_fugitive_leg(board(), g, round, Move{21, taxi}), Refusal::not_his_turn);
}

TEST(TurnEngine, RefusedMovesLeaveTheGameAndTheRoundAsTheyWere) {
  struct Case {
    const char* what;
    Refusal expected;
    // A plain function pointer, which the lambdas convert to because they capture nothing. Each
    // makes one call and hands back its answer.
    Refusal (*play)(GameState&, Round&);
  };
  const Case cases[] = {
      {"a station the ticket does not reach", Refusal::not_linked,
       [](GameState& g, Round& r) {
         return play_fugitive_leg(board(), g, r, Move{32, taxi});
       }},
      {"a métro ticket where no métro stops", Refusal::ticket_not_usable,
       [](GameState& g, Round& r) {
         return play_fugitive_leg(board(), g, r, Move{21, metro});
       }},
      {"a pass when he can move", Refusal::cannot_pass,
       [](GameState& g, Round& r) { return play_fugitive_pass(board(), g, r); }},
      {"a detective before the fugitive", Refusal::not_his_turn,
       [](GameState& g, Round& r) {
         return play_detective_move(board(), g, r, 0, Move{149, taxi});
       }},
      {"a double move with none left", Refusal::no_double_move,
       [](GameState& g, Round& r) {
         // The lambda creates the shortage itself and then puts the 2 back, since the caller
         // compares the game with a copy taken before the lambda ran.
         g.fugitive.double_moves = 0;
         const Refusal refusal = begin_double_move(board(), g, r);
         g.fugitive.double_moves = 2;
         return refusal;
       }},
      {"three legs at once", Refusal::no_double_move,
       [](GameState& g, Round& r) {
         return play_fugitive_turn(board(), g, r, {{21, taxi}, {32, taxi}, {21, taxi}});
       }},
      {"a double move whose second leg is refused", Refusal::not_linked,
       [](GameState& g, Round& r) {
         // The first leg, to 21, is legal by itself, but 21 has no taxi link to 1. A turn given
         // whole must be refused whole, so not even the first leg may remain.
         return play_fugitive_turn(board(), g, r, {{21, taxi}, {1, taxi}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameState g = position(18, {{0, 150}});
    Round round = begin_round(g);
    // Copied after begin_round, so that the comparison covers just what the refused call did.
    const GameState before = g;
    const Round round_before = round;
    EXPECT_EQ(c.play(g, round), c.expected);
    EXPECT_EQ(g, before);
    EXPECT_EQ(round, round_before);
  }
}

TEST(TurnEngine, DetectivesMovesAreCheckedByTheRules) {
  // Rouge on 150 and jaune on 149, next to each other by taxi; rouge holds no bus ticket.
  GameState g = position(18, {{0, 150}, {1, 149}});
  g.detectives[0].kind = human;
  g.detectives[0].bus_tickets = 0;
  Round round = begin_round(g);
  ASSERT_EQ(play_fugitive_leg(board(), g, round, Move{21, taxi}), Refusal::accepted);
  ASSERT_EQ(round.stage, Stage::detectives);
  const GameState before = g;
  // These four refusals have different causes: a colleague on the station, no taxi link, a ticket
  // a detective cannot use, and a detective who is not in this game. The comparison after them
  // shows that none left a trace.
  EXPECT_EQ(play_detective_move(board(), g, round, 0, Move{149, taxi}), Refusal::station_taken);
  EXPECT_EQ(play_detective_move(board(), g, round, 0, Move{1, taxi}), Refusal::not_linked);
  EXPECT_EQ(play_detective_move(board(), g, round, 0, Move{138, black_ticket}), Refusal::ticket_not_usable);
  EXPECT_EQ(play_detective_move(board(), g, round, 2, Move{1, taxi}), Refusal::detective_not_moving);
  EXPECT_EQ(g, before);
  const std::vector<int> rouge_by_taxi = destinations(board(), g, 150, taxi, true);
  ASSERT_FALSE(rouge_by_taxi.empty());
  EXPECT_EQ(play_detective_move(board(), g, round, 0, Move{rouge_by_taxi.front(), taxi}), Refusal::accepted);
  EXPECT_EQ(g.fugitive.taxi_tickets, before.fugitive.taxi_tickets + 1) << "the ticket passes to the fugitive";
  // Having moved, rouge is off the list of those still to move, and that is found before anything
  // about the move itself.
  EXPECT_EQ(play_detective_move(board(), g, round, 0, Move{150, taxi}), Refusal::detective_not_moving)
      << "a detective moves once a turn";
  // A computer detective's plan must not be played as a person's, nor a person's as the computer's.
  JointMove plan{};
  plan[0] = Move{150, taxi};
  EXPECT_EQ(play_computer_detectives(board(), g, round, plan), Refusal::detective_not_moving);
}

// The computer detectives' joint move is checked whole: one that sends two of them to one station is
// refused, and none of them moves.
TEST(TurnEngine, AComputerJointMoveSendingTwoDetectivesToOneStationIsRefused) {
  // Red and yellow each a taxi ride from one station, away from the fugitive's 18 and 21 and from the
  // absent detectives' stations from 190 on.
  int red = 0, yellow = 0, meeting = 0;
  // Looks for a path of two taxi links, red to meeting to yellow, instead of fixing stations by
  // hand. Zero means not found yet, which works because stations are counted from 1.
  for (int a = 1; a < 190 && !meeting; ++a) {
    for (const int x : linked_stations(board(), a, taxi)) {
      for (const int b : linked_stations(board(), x, taxi)) {
        const bool clear =
            b != a && b < 190 && x < 190 && a != 18 && a != 21 && b != 18 && b != 21 && x != 18 && x != 21;
        // The inner loops run on after a hit, so the second condition keeps the first path found
        // from being overwritten.
        if (clear && !meeting) {
          red = a;
          yellow = b;
          meeting = x;
        }
      }
    }
  }
  ASSERT_NE(meeting, 0);
  GameState g = position(18, {{0, red}, {1, yellow}});
  Round round = begin_round(g);
  ASSERT_EQ(play_fugitive_leg(board(), g, round, Move{21, taxi}), Refusal::accepted);
  ASSERT_EQ(round.stage, Stage::detectives);
  const GameState before = g;
  const Round round_before = round;
  // Entries left empty stand for detectives who make no move.
  JointMove plan{};
  plan[0] = Move{meeting, taxi};
  plan[1] = Move{meeting, taxi};
  // Either move would be legal alone; the fault lies in the pair, so checking the moves one by one
  // against the present stations would miss it.
  EXPECT_EQ(play_computer_detectives(board(), g, round, plan), Refusal::station_taken);
  EXPECT_EQ(g, before);
  EXPECT_EQ(round, round_before);
}

TEST(TurnEngine, TheRevealsShowTheFugitiveAfterTheirMovesOnly) {
  for (int moves = 0; moves < final_move; ++moves) {
    SCOPED_TRACE(moves);
    GameState g = position(18, {{0, 150}}, moves);
    // With no double move left, none can be forced near the end, and a single leg is accepted at
    // every count of moves.
    g.fugitive.double_moves = 0;
    // Two possible stations and a black ticket, which does not tell how he travelled, leave
    // several candidates after the leg. Shrinking to one station can then come only from a reveal.
    g.possible_locations = {{18, 1}, {100, 3}};
    Round round = begin_round(g);
    ASSERT_EQ(play_fugitive_leg(board(), g, round, Move{21, black_ticket}), Refusal::accepted);
    // The leg played from this position is move number moves + 1, so that is the number to ask
    // about.
    if (is_reveal_turn(moves + 1)) {
      EXPECT_EQ(g.possible_locations, (std::vector<Location>{{21, 1}}));
    } else {
      EXPECT_GT(g.possible_locations.size(), 1U);
    }
  }
}

TEST(TurnEngine, TheEndApproachesTheDoubleMovesAreForcedOnAPersonOnly) {
  struct Case {
    int moves;
    int doubles;
    bool human;
    bool forced;
    bool offered;
  };
  // A person is forced when the moves left are exactly what the double moves need: at 20 moves, 4
  // are left for 2 doubles, and at 22, 2 are left for 1. At 21 with 2 doubles, 3 are left, too few
  // to play both, and nothing is forced. At 23 a double no longer fits, so it is not even offered.
  const Case cases[] = {
      {20, 2, true, true, true},   {22, 1, true, true, true},   {20, 1, true, false, true},
      {21, 2, true, false, true},  {22, 2, true, false, true},  {23, 1, true, false, false},
      {20, 2, false, false, true}, {22, 1, false, false, true}, {10, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.moves << " moves, " << c.doubles << " double moves");
    GameState g = position(18, {{0, 150}}, c.moves);
    g.fugitive.double_moves = c.doubles;
    g.fugitive_is_human = c.human;
    Round round = begin_round(g);
    const FugitiveOptions o = fugitive_options(board(), g, round);
    EXPECT_EQ(o.double_forced, c.forced);
    EXPECT_EQ(o.double_offered, c.offered);
    // A forced double move shows in play too: the same leg that is otherwise accepted is refused
    // until the double move has been begun.
    EXPECT_EQ(play_fugitive_leg(board(), g, round, Move{21, taxi}),
              c.forced ? Refusal::must_play_double : Refusal::accepted);
  }
}

TEST(TurnEngine, ADoubleMoveEndsAfterAFirstLegWithNoWayOnAndIsNotSpent) {
  // Only taxi tickets: one left for the first leg, none for the second.
  GameState g = position(18, {{0, 150}});
  g.fugitive = FugitiveRecord{18, 0, 0, 1, 0, 2};
  Round round = begin_round(g);
  ASSERT_EQ(begin_double_move(board(), g, round), Refusal::accepted);
  ASSERT_EQ(play_fugitive_leg(board(), g, round, Move{21, taxi}), Refusal::accepted);
  EXPECT_EQ(round.stage, Stage::detectives);
  // The first leg used up the last ticket, so the turn closes without a second one, counts as one
  // move, from 5 to 6, and keeps both double moves.
  EXPECT_EQ(g.fugitive.double_moves, 2);
  EXPECT_EQ(g.moves_made, 6);
  // The route keeps it as the single move it was.
  ASSERT_EQ(g.route.steps.size(), 1U);
  EXPECT_EQ(g.route.steps[0].double_leg, 0);
}

TEST(TurnEngine, TheRouteKeepsADoubleMovesTwoLegsAndANewGameBeginsItAfresh) {
  GameState g = position(18, {{0, 150}});
  g.route.steps.push_back(RouteStep{3, 99, taxi, 0, {}});  // what a game before left
  Random random = make_random(1);
  deal_new_game(board(), g, GameConfiguration{false, {computer, absent, absent, absent, absent}, true, true},
                random);
  EXPECT_EQ(g.route, FugitiveRoute{});

  g = position(18, {{0, 150}});
  Round round = begin_round(g);
  ASSERT_EQ(begin_double_move(board(), g, round), Refusal::accepted);
  ASSERT_EQ(play_fugitive_leg(board(), g, round, Move{21, taxi}), Refusal::accepted);
  ASSERT_EQ(play_fugitive_leg(board(), g, round, Move{32, taxi}), Refusal::accepted);
  // Taken after the two legs, yet equal to the stations at the start of the turn, because no
  // detective has moved in between.
  const std::array<int, detective_count> stood = detective_stations(g);
  EXPECT_EQ(g.route.first_move, 5);
  EXPECT_EQ(g.route.start, 18);
  EXPECT_EQ(g.route.start_detectives, stood);
  EXPECT_EQ(g.route.steps, (RouteSteps{{6, 21, taxi, 1, stood}, {7, 32, taxi, 2, stood}}));
}

TEST(TurnEngine, AFugitiveWithNoTicketPassesAndNothingElse) {
  GameState g = position(18, {{0, 150}}, 7);
  g.fugitive = FugitiveRecord{18, 0, 0, 0, 0, 2};
  g.possible_locations = {{18, 1}, {21, 1}};
  Round round = begin_round(g);
  const FugitiveOptions o = fugitive_options(board(), g, round);
  EXPECT_TRUE(o.must_pass);
  EXPECT_FALSE(o.double_offered);
  // Having no ticket at all is found before the ticket of this leg is looked at, so the answer is
  // must_pass, not ticket_not_usable.
  EXPECT_EQ(play_fugitive_leg(board(), g, round, Move{21, taxi}), Refusal::must_pass);
  EXPECT_EQ(begin_double_move(board(), g, round), Refusal::must_pass);
  ASSERT_EQ(play_fugitive_pass(board(), g, round), Refusal::accepted);
  // His eighth move, a pass, shows him all the same; the route keeps it, with no ticket.
  EXPECT_EQ(g.moves_made, 8);
  EXPECT_EQ(g.route.steps, (RouteSteps{{8, 18, -1, 0, detective_stations(g)}}));
  // Of the two candidates 18 and 21, the reveal keeps the station where he really stayed.
  EXPECT_EQ(g.possible_locations, (std::vector<Location>{{18, 1}}));
  EXPECT_EQ(round.stage, Stage::detectives);
}

TEST(TurnEngine, ADetectiveWithNoMoveIsLeftOutAndTheTurnEndsWhenNobodyCanMove) {
  // Rouge holds no ticket; jaune is a person who can move.
  GameState g = position(18, {{0, 150}, {1, 155}});
  g.detectives[0].metro_tickets = g.detectives[0].bus_tickets = g.detectives[0].taxi_tickets = 0;
  g.detectives[1].kind = human;
  Round round = begin_round(g);
  ASSERT_EQ(play_fugitive_leg(board(), g, round, Move{21, taxi}), Refusal::accepted);
  EXPECT_EQ(next_step(g, round), Awaited::detectives_plan);
  Random random = make_random(1);
  DetectivesPass pass = plan_detectives_pass(board(), g, round, ComputerMemory{}, random);
  EXPECT_EQ(pass.humans, (std::vector<int>{1}));
  EXPECT_FALSE(pass.computers[0]);
  EXPECT_FALSE(pass.plan[0]);
  EXPECT_FALSE(pass.computers_play);
  EXPECT_FALSE(pass.turn_done);
  // Planning alone does not change what is awaited; the round moves on to the person once it holds
  // the pass.
  ASSERT_EQ(take_pass(round, pass), Refusal::accepted);
  EXPECT_EQ(next_step(g, round), Awaited::detective_move);
  EXPECT_EQ(take_pass(round, pass), Refusal::not_his_turn) << "one pass at a time";
  EXPECT_EQ(play_detective_move(board(), g, round, 0, Move{149, taxi}), Refusal::detective_not_moving);
  EXPECT_EQ(next_step(g, round), Awaited::detective_move) << "a refused move keeps the pass";
  const int to = destinations(board(), g, 155, taxi, true).front();
  ASSERT_EQ(play_detective_move(board(), g, round, 1, Move{to, taxi}), Refusal::accepted);
  EXPECT_EQ(next_step(g, round), Awaited::detectives_plan) << "each pass draws its own plan";
  pass = plan_detectives_pass(board(), g, round, ComputerMemory{}, random);
  EXPECT_TRUE(pass.turn_done);
  // Rouge stays on the list though he cannot move, so an empty list is not what ends the turn: the
  // new pass says so with turn_done.
  EXPECT_EQ(round.to_move, (std::vector<int>{0}));
  ASSERT_EQ(take_pass(round, pass), Refusal::accepted);
  EXPECT_EQ(next_step(g, round), Awaited::nobody_moves);
  ASSERT_EQ(finish_detectives_turn(g, round), Refusal::accepted);
  EXPECT_EQ(round.stage, Stage::round_done);
  EXPECT_EQ(next_step(g, round), Awaited::round_done);
  EXPECT_EQ(take_pass(round, pass), Refusal::not_his_turn);
}

TEST(TurnEngine, TheFugitiveWinsOnlyAfterTheDetectivesLastTurn) {
  for (const bool found_at_the_end : {false, true}) {
    SCOPED_TRACE(found_at_the_end ? "found at the end" : "unfound");
    // Rouge on 17 can reach 18 by taxi, where the fugitive goes back at his 24th move.
    GameState g = position(21, {{0, found_at_the_end ? 17 : 150}, {1, 155}}, 23);
    g.detectives[0].kind = g.detectives[1].kind = human;
    Round round = begin_round(g);
    // The count reaches 24 here, but the detectives still have their turn, and the game is not won
    // yet.
    ASSERT_EQ(play_fugitive_leg(board(), g, round, Move{18, taxi}), Refusal::accepted);
    EXPECT_EQ(g.moves_made, final_move);
    EXPECT_EQ(g.possible_locations, (std::vector<Location>{{18, 1}}));
    ASSERT_EQ(round.stage, Stage::detectives);
    if (found_at_the_end) {
      ASSERT_EQ(play_detective_move(board(), g, round, 0, Move{18, taxi}), Refusal::accepted);
      EXPECT_EQ(round.stage, Stage::over);
      EXPECT_EQ(round.end, GameEnd::detective_found_fugitive);
      EXPECT_EQ(round.capturer, 0);
      // Jaune has not moved this turn and the station is within his reach, so the refusal comes
      // from the end of the game alone.
      EXPECT_EQ(play_detective_move(board(), g, round, 1,
                                    Move{destinations(board(), g, 155, taxi, true).front(), taxi}),
                Refusal::not_his_turn)
          << "nobody moves after the capture";
    } else {
      // Accepted although neither detective has moved; with the 24 moves made, closing the turn
      // gives the fugitive his win.
      ASSERT_EQ(finish_detectives_turn(g, round), Refusal::accepted);
      EXPECT_EQ(round.stage, Stage::over);
      EXPECT_EQ(round.end, GameEnd::fugitive_won);
      // A new round cannot reopen a finished game: it begins already over.
      EXPECT_EQ(begin_round(g).stage, Stage::over);
    }
  }
}

TEST(TurnEngine, AFugitiveWhoStepsOntoADetectiveIsFoundAtOnceEvenInADoubleMove) {
  for (const bool double_move : {false, true}) {
    GameState g = position(18, {{0, 21}});
    g.fugitive_is_human = true;
    Round round = begin_round(g);
    if (double_move) {
      ASSERT_EQ(begin_double_move(board(), g, round), Refusal::accepted);
    }
    // The leg itself is accepted, since the fugitive may step onto a detective. The capture is
    // settled before a second leg could be asked for, even with a double move begun.
    ASSERT_EQ(play_fugitive_leg(board(), g, round, Move{21, taxi}), Refusal::accepted);
    EXPECT_EQ(round.stage, Stage::over);
    EXPECT_EQ(round.end, GameEnd::fugitive_on_detective);
    EXPECT_EQ(round.capturer, 0);
    EXPECT_EQ(g.fugitive.double_moves, 2) << "the double move is not spent";
  }
}

TEST(TurnEngine, TheComputerDetectivesCaptureEndsTheTurnAtOnceAfterTheirJointMove) {
  // The fugitive, shown on 21, is next to rouge (on 22): the computer detectives' plan lands on him.
  GameState g = position(18, {{0, 22}, {1, 150}, {2, 155}});
  g.detectives[2].kind = human;
  Round round = begin_round(g);
  ASSERT_EQ(play_fugitive_leg(board(), g, round, Move{21, black_ticket}), Refusal::accepted);
  // Set by hand, because the black ticket leaves the detectives unsure. With 21 as the one
  // candidate, the plan is bound to send rouge there.
  g.possible_locations = {{21, 1}};
  Random random = make_random(5);
  // The person (violet) moves first, then the computers.
  DetectivesPass pass = plan_detectives_pass(board(), g, round, ComputerMemory{}, random);
  ASSERT_EQ(pass.humans, (std::vector<int>{2}));
  ASSERT_EQ(play_detective_move(board(), g, round, 2,
                                Move{destinations(board(), g, 155, taxi, true).front(), taxi}),
            Refusal::accepted);
  // The first plan was drawn before violet moved and may no longer fit the stations, so the
  // computers play from a new one.
  pass = plan_detectives_pass(board(), g, round, ComputerMemory{}, random);
  ASSERT_TRUE(pass.computers_play);
  ASSERT_EQ(pass.plan[0], (Move{21, taxi}));
  ASSERT_EQ(play_computer_detectives(board(), g, round, pass.plan), Refusal::accepted);
  EXPECT_EQ(round.stage, Stage::over);
  EXPECT_EQ(round.end, GameEnd::detective_found_fugitive);
  EXPECT_EQ(round.capturer, 0);
  // Both moved: they move together, and the game ends once they stand where they went.
  EXPECT_NE(g.detectives[1].station, 150);
  // The capture has closed the turn already, so there is none left to finish.
  EXPECT_EQ(finish_detectives_turn(g, round), Refusal::not_his_turn);
}

}  // namespace
}  // namespace vaurel
