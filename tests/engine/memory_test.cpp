// The computer players' memory, fed beside the game: what it reads of each turn does not depend on how
// often its owner feeds it, and it never changes the game.
#include "engine/memory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "../support/test_seed.h"
#include "ai/levels.h"
#include "engine/deal.h"
#include "engine/game_configuration.h"

namespace vaurel {
namespace {

const BoardGraph& board() {
  static const BoardGraph b = make_board();
  return b;
}

// One computer game at the expert level (so that both sides read the other's play), its decisions made
// quickly by the first players; `feed` is called after every move and wherever an owner might call again.
struct Fed {
  GameState game;
  ComputerMemory memory;
  int detective_moves = 0;
};

template <class Feed>
Fed play(std::uint64_t seed, int detectives, Feed feed) {
  GameConfiguration config;
  config.fugitive_is_human = false;
  for (int d = 0; d < detective_count; ++d) config.detective_kinds[d] = d < detectives ? computer : absent;
  config.computer_level = ComputerLevel::expert;
  Fed out;
  GameState& game = out.game;
  ComputerMemory& memory = out.memory;
  Random random = make_random(seed);
  deal_new_game(board(), game, config, random);
  for (;;) {
    Round round = begin_round(game);
    if (round.stage == Stage::over) return out;
    feed(game, round, memory);
    const std::vector<Move> legs =
        choose_fugitive_move_at(ComputerLevel::debutant, board(), game, memory, random);
    if (legs.empty()) require_accepted(play_fugitive_pass(board(), game, round));
    if (legs.size() == 2) {
      require_accepted(begin_double_move(board(), game, round));
      feed(game, round, memory);
    }
    for (const Move& leg : legs) {
      if (round.stage != Stage::fugitive) break;
      require_accepted(play_fugitive_leg(board(), game, round, leg));
      feed(game, round, memory);
    }
    feed(game, round, memory);
    while (round.stage == Stage::detectives) {
      DetectiveFlags which{};
      for (const int d : round.to_move) which[d] = detective_can_move(board(), game, d);
      const JointMove plan =
          plan_detective_moves_at(ComputerLevel::debutant, board(), game, memory, random, which);
      bool any = false;
      for (const auto& m : plan) {
        any = any || m.has_value();
        out.detective_moves += m ? 1 : 0;
      }
      require_accepted(any ? play_computer_detectives(board(), game, round, plan)
                           : finish_detectives_turn(game, round));
      feed(game, round, memory);
    }
    feed(game, round, memory);
  }
}

TEST(ComputerMemory, ReadsTheSameWhetherFedOnceOrAgainAndLeavesTheGameAlone) {
  const std::uint64_t seed = testing::test_seed();
  for (const int detectives : {3, 5}) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(detectives) + " detectives");
    const Fed unfed = play(seed, detectives, [](const GameState&, const Round&, ComputerMemory&) {});
    const Fed once = play(seed, detectives, [](const GameState& g, const Round& r, ComputerMemory& m) {
      remember(board(), m, g, r);
    });
    const Fed twice = play(seed, detectives, [](const GameState& g, const Round& r, ComputerMemory& m) {
      remember(board(), m, g, r);
      remember(board(), m, g, r);
    });
    // The first players read no memory: the games are the same, whatever was remembered.
    EXPECT_EQ(once.game, unfed.game);
    EXPECT_EQ(twice.game, unfed.game);
    EXPECT_EQ(twice.memory, once.memory);
    // Something was read: the first fugitive's way of playing followed from the start, and some
    // detectives' moves foreseen, never more than they made.
    EXPECT_FALSE(once.memory.reading.where.empty());
    EXPECT_FALSE(once.memory.reading.given_up);
    const DetectivesReading& r = once.memory.detectives_reading;
    EXPECT_GT(r.like_first_players, 0);
    EXPECT_LE(r.like_first_players, once.detective_moves);
    EXPECT_LE(r.like_rules_of_thumb, once.detective_moves);
  }
}

// Below the expert level nobody reads: the memory stays as it began, however the game goes.
TEST(ComputerMemory, BelowTheExpertLevelNothingIsRead) {
  for (const ComputerLevel level : {ComputerLevel::debutant, ComputerLevel::confirme}) {
    GameConfiguration config;
    config.fugitive_is_human = false;
    config.detective_kinds = {computer, computer, computer, absent, absent};
    config.computer_level = level;
    GameState game;
    Random random = make_random(3);
    deal_new_game(board(), game, config, random);
    ComputerMemory memory;
    for (int r = 0; r < 10; ++r) {
      Round round = begin_round(game);
      if (round.stage == Stage::over) break;
      play_computer_round(board(), game, round, memory, random);
    }
    EXPECT_EQ(memory.reading, FugitiveReading{});
    EXPECT_EQ(memory.rules_reading, FugitiveReading{});
    EXPECT_EQ(memory.detectives_reading, DetectivesReading{});
  }
}

// The expert's readings put off as the fugitive's turn ends are not made by his move; settled later, at the
// detectives' first plan, they are those made at once, and the game goes on the same, round after round.
TEST(ComputerMemory, ReadingsPutOffUntilTheDetectivesPlanAreTheReadingsMadeAtOnce) {
  const GameConfiguration config{
      false, {computer, computer, absent, computer, absent}, true, true, ComputerLevel::expert};
  for (std::uint64_t seed : {3U}) {
    SCOPED_TRACE(seed);
    Random a = make_random(seed);
    Random b = make_random(seed);
    GameState at_once;
    GameState put_off;
    deal_new_game(board(), at_once, config, a);
    deal_new_game(board(), put_off, config, b);
    ComputerMemory now;
    ComputerMemory later;
    later.put_off = true;
    const auto same_readings = [](const ComputerMemory& x, const ComputerMemory& y) {
      return x.reading == y.reading && x.rules_reading == y.rules_reading && x.forecast == y.forecast &&
             x.detectives_reading == y.detectives_reading;
    };
    int rounds = 0;
    int differed = 0;  // turns whose readings, put off, were not yet those made at once
    for (; rounds < 4; ++rounds) {
      Round round_now = begin_round(at_once);
      Round round_later = begin_round(put_off);
      if (round_now.stage == Stage::over) break;
      remember(board(), now, at_once, round_now);
      remember(board(), later, put_off, round_later);
      const std::vector<Move> legs = computer_fugitive_choice(board(), at_once, now, a);
      EXPECT_EQ(computer_fugitive_choice(board(), put_off, later, b), legs);
      const ComputerMemory before = later;
      ASSERT_EQ(play_fugitive_turn(board(), at_once, round_now, legs), Refusal::accepted);
      ASSERT_EQ(play_fugitive_turn(board(), put_off, round_later, legs), Refusal::accepted);
      remember(board(), now, at_once, round_now);
      remember(board(), later, put_off, round_later);
      if (round_now.stage != Stage::detectives) break;
      // His move read nothing: both readings wait, with the forecast of the detectives' play.
      EXPECT_TRUE(later.due);
      EXPECT_EQ(later.reading, before.reading);
      EXPECT_EQ(later.rules_reading, before.rules_reading);
      EXPECT_EQ(later.forecast, DetectivesForecast{});
      differed += !same_readings(now, later);
      // The plan reads them from a copy of its own; the memory settles them before the detectives move.
      const DetectivesPass plan_now = plan_detectives_pass(board(), at_once, round_now, now, a);
      EXPECT_EQ(plan_detectives_pass(board(), put_off, round_later, later, b).plan, plan_now.plan);
      EXPECT_TRUE(later.due);
      settle_memory(board(), later, put_off, round_later);
      EXPECT_FALSE(later.due);
      EXPECT_TRUE(same_readings(now, later));
      ASSERT_EQ(play_computer_detectives(board(), at_once, round_now, plan_now.plan), Refusal::accepted);
      ASSERT_EQ(play_computer_detectives(board(), put_off, round_later, plan_now.plan), Refusal::accepted);
      remember(board(), now, at_once, round_now);
      remember(board(), later, put_off, round_later);
      EXPECT_EQ(put_off, at_once);
      ASSERT_TRUE(same_readings(now, later));
      play_computer_round(board(), at_once, round_now, now, a);
      play_computer_round(board(), put_off, round_later, later, b);
      ASSERT_EQ(put_off, at_once);
      ASSERT_TRUE(same_readings(now, later));
    }
    EXPECT_GE(rounds, 3);
    EXPECT_GT(differed, 0);
  }
}

// A reading put off must be settled before any detective moves: it reads his turn from the game as it
// ended.
TEST(ComputerMemory, AReadingPutOffPastADetectivesMoveIsAFault) {
  const GameConfiguration config{
      false, {computer, computer, absent, absent, absent}, true, true, ComputerLevel::expert};
  Random random = make_random(4);
  GameState game;
  deal_new_game(board(), game, config, random);
  ComputerMemory memory;
  memory.put_off = true;
  Round round = begin_round(game);
  remember(board(), memory, game, round);
  require_accepted(
      play_fugitive_turn(board(), game, round, computer_fugitive_choice(board(), game, memory, random)));
  remember(board(), memory, game, round);
  ASSERT_TRUE(memory.due);
  const DetectivesPass pass = plan_detectives_pass(board(), game, round, memory, random);
  require_accepted(play_computer_detectives(board(), game, round, pass.plan));
  EXPECT_THROW(remember(board(), memory, game, round), std::logic_error);
}

}  // namespace
}  // namespace vaurel
