// The expert detectives' readings of the fugitive's play: each follows a fugitive who plays its way (like
// the game's first one, or by the rules of thumb) without ever losing him, turns away from one who plays
// otherwise, reads nothing hidden, and is never saved.
#include "ai/reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/levels.h"
#include "ai/rules_of_thumb.h"
#include "ai_fixtures.h"
#include "engine/deal.h"
#include "engine/game_configuration.h"
#include "engine/memory.h"
#include "engine/turns.h"
#include "model/possible_locations.h"
#include "saves/game_record.h"

namespace vaurel {
namespace {

using testing::board;

constexpr std::int64_t full_trust = 1 << 16;

GameConfiguration computer_detectives(int count) {
  GameConfiguration config;
  config.fugitive_is_human = false;
  for (int d = 0; d < detective_count; ++d) config.detective_kinds[d] = d < count ? computer : absent;
  config.computer_level = ComputerLevel::expert;
  return config;
}

std::int64_t read_weight(const FugitiveReading& reading, int station) {
  for (const Location& l : reading.where) {
    if (l.station == station) return l.weight;
  }
  return 0;
}

// Plays a game through the turn engine at the expert level, the fugitive choosing at `fugitive_level` and
// the detectives at `detective_level`, the memory fed after every move; calls `after_turn` with the game
// and the memory after each of his turns, and stops once `stop` holds of the game after a round.
template <class AfterTurn, class Stop>
void play(ComputerLevel fugitive_level, ComputerLevel detective_level, int detectives, Random& random,
          ComputerMemory& memory, AfterTurn after_turn, Stop stop) {
  GameState game;
  deal_new_game(board(), game, computer_detectives(detectives), random);
  for (;;) {
    Round round = begin_round(game);
    if (round.stage == Stage::over) return;
    remember(board(), memory, game, round);
    const std::vector<Move> legs = choose_fugitive_move_at(fugitive_level, board(), game, memory, random);
    require_accepted(play_fugitive_turn(board(), game, round, legs));
    remember(board(), memory, game, round);
    if (round.stage == Stage::over) return;
    after_turn(game, memory);
    while (round.stage == Stage::detectives) {
      DetectiveFlags which{};
      for (const int d : round.to_move) which[d] = detective_can_move(board(), game, d);
      const JointMove plan = plan_detective_moves_at(detective_level, board(), game, memory, random, which);
      const bool any = std::any_of(plan.begin(), plan.end(), [](const auto& m) { return m.has_value(); });
      require_accepted(any ? play_computer_detectives(board(), game, round, plan)
                           : finish_detectives_turn(game, round));
      remember(board(), memory, game, round);
    }
    if (round.stage == Stage::over || stop(game)) return;
  }
}

template <class AfterTurn>
void play(ComputerLevel fugitive_level, int detectives, Random& random, AfterTurn after_turn) {
  ComputerMemory memory;
  play(fugitive_level, ComputerLevel::debutant, detectives, random, memory, after_turn,
       [](const GameState&) { return false; });
}

// Each reading, and the fugitive who plays its way.
struct WayOfPlaying {
  const char* name;
  ComputerLevel fugitive;
  FugitiveReading ComputerMemory::*reading;
};
constexpr WayOfPlaying first_fugitive{"the first fugitive", ComputerLevel::debutant,
                                      &ComputerMemory::reading};
constexpr WayOfPlaying rules_of_thumb{"the rules of thumb", ComputerLevel::confirme,
                                      &ComputerMemory::rules_reading};

TEST(Reading, FollowsAFugitiveWhoPlaysItsWayWithoutEverLosingHimAndComesToTrustIt) {
  for (const WayOfPlaying& way : {first_fugitive, rules_of_thumb}) {
    SCOPED_TRACE(way.name);
    Random random = make_random(11);
    int games = 0;
    int trusted = 0;
    for (const int detectives : {3, 5}) {
      for (int g = 0; g < 10; ++g) {
        std::int64_t trust_after_showings = 0;
        play(way.fugitive, detectives, random, [&](const GameState& game, const ComputerMemory& memory) {
          const FugitiveReading& reading = memory.*way.reading;
          ASSERT_FALSE(reading.given_up) << "at move " << game.moves_made;
          ASSERT_GT(read_weight(reading, game.fugitive.station), 0) << "at move " << game.moves_made;
          std::int64_t total = 0;
          for (const Location& l : reading.where) {
            EXPECT_GT(weight_of(game, l.station), 0) << "a station he cannot be on";
            total += l.weight;
          }
          EXPECT_NEAR(static_cast<double>(total), static_cast<double>(1 << 30), 1 << 10);
          if (game.moves_made >= 8) trust_after_showings = reading.trust;
        });
        if (trust_after_showings == 0) continue;  // over before his second showing
        ++games;
        trusted += trust_after_showings > full_trust / 2 ? 1 : 0;
      }
    }
    ASSERT_GE(games, 10);
    EXPECT_GE(trusted * 10, games * 8) << trusted << " of " << games;
  }
}

TEST(Reading, TurnsAwayFromAFugitiveWhoPlaysOtherwise) {
  struct Case {
    const WayOfPlaying& read;
    ComputerLevel fugitive;
  };
  for (const Case& c :
       {Case{first_fugitive, ComputerLevel::confirme}, Case{rules_of_thumb, ComputerLevel::debutant}}) {
    SCOPED_TRACE(c.read.name);
    Random random = make_random(12);
    int turned_away = 0;
    const int games = 10;
    for (int g = 0; g < games; ++g) {
      bool away = false;
      play(c.fugitive, 4, random, [&](const GameState& game, const ComputerMemory& memory) {
        const FugitiveReading& reading = memory.*c.read.reading;
        if (game.moves_made >= 8 && (reading.given_up || reading.trust < full_trust / 4)) away = true;
      });
      turned_away += away ? 1 : 0;
    }
    EXPECT_GE(turned_away, 8) << static_cast<int>(c.fugitive);
  }
}

// The reading after a turn is the same wherever he truly stood and stands, unless he showed himself.
TEST(Reading, ReadsOnlyWhatTheDetectivesSee) {
  Random random = make_random(13);
  int compared = 0;
  GameState game;
  ComputerMemory memory;
  deal_new_game(board(), game, computer_detectives(5), random);
  for (int turn = 0; turn < 12 && !capturing_detective(game); ++turn) {
    const GameState at_start = game;
    const std::vector<Move> legs =
        choose_fugitive_move_at(ComputerLevel::debutant, board(), game, ComputerMemory{}, random);
    GameState after = game;
    Round round = begin_round(after);
    require_accepted(play_fugitive_turn(board(), after, round, legs));
    ComputerMemory truth = memory;
    read_fugitive_turn(board(), truth, after, at_start, legs);
    bool shown = false;
    for (int m = game.moves_made + 1; m <= after.moves_made; ++m) shown = shown || is_reveal_turn(m);
    if (!shown && at_start.possible_locations.size() > 1 && after.possible_locations.size() > 1) {
      GameState start_elsewhere = at_start;
      GameState elsewhere = after;
      for (const Location& l : at_start.possible_locations) {
        if (l.station != at_start.fugitive.station) start_elsewhere.fugitive.station = l.station;
      }
      for (const Location& l : after.possible_locations) {
        if (l.station != after.fugitive.station) elsewhere.fugitive.station = l.station;
      }
      ComputerMemory read_elsewhere = memory;
      read_fugitive_turn(board(), read_elsewhere, elsewhere, start_elsewhere, legs);
      EXPECT_EQ(read_elsewhere.reading, truth.reading) << "at move " << after.moves_made;
      EXPECT_EQ(read_elsewhere.rules_reading, truth.rules_reading) << "at move " << after.moves_made;
      ++compared;
    }
    game = after;
    memory = truth;
    if (round.stage == Stage::over) break;
    // The detectives stay: only his tickets matter here.
  }
  EXPECT_GE(compared, 3);
}

// Fugitive turns only, the detectives staying, the memory fed as the rounds go.
void play_fugitive_turns(GameState& game, ComputerMemory& memory, Random& random, int until_moves,
                         bool expect_nothing_read) {
  while (game.moves_made < until_moves) {
    Round round = begin_round(game);
    remember(board(), memory, game, round);
    require_accepted(
        play_fugitive_turn(board(), game, round,
                           choose_fugitive_move_at(ComputerLevel::debutant, board(), game, memory, random)));
    remember(board(), memory, game, round);
    if (expect_nothing_read && game.moves_made < until_moves) {
      EXPECT_TRUE(memory.reading.where.empty());
      EXPECT_TRUE(memory.rules_reading.where.empty());
    }
  }
}

TEST(Reading, IsNotSavedAndIsTakenUpAgainAtHisNextShowing) {
  Random random = make_random(14);
  GameState game;
  ComputerMemory memory;
  deal_new_game(board(), game, computer_detectives(5), random);
  play_fugitive_turns(game, memory, random, 4, false);
  ASSERT_FALSE(memory.reading.where.empty());
  // The game alone is saved: a loaded game is the same game, its memory starts empty.
  const std::string record = encode_game_record(game);
  GameState loaded;
  ASSERT_TRUE(decode_game_record(loaded, record));
  EXPECT_EQ(encode_game_record(loaded), record);
  // Taken up at his next showing (his 8th move), and not before.
  ComputerMemory fresh;
  play_fugitive_turns(loaded, fresh, random, 8, true);
  // Where the detectives know he may be since he showed himself, weighed as they weigh it.
  std::int64_t total = 0;
  for (const Location& l : loaded.possible_locations) total += l.weight;
  std::vector<Location> known;
  for (const Location& l : loaded.possible_locations)
    known.push_back({l.station, l.weight * (1 << 30) / total});
  std::sort(known.begin(), known.end(),
            [](const Location& a, const Location& b) { return a.station < b.station; });
  EXPECT_EQ(fresh.reading.where, known);
  EXPECT_EQ(fresh.reading.trust, full_trust / 2);
  EXPECT_GT(read_weight(fresh.reading, loaded.fugitive.station), 0);
  EXPECT_EQ(fresh.rules_reading.where, known);
  EXPECT_GT(fresh.rules_reading.trust, 0);
}

// The expert fugitive tells the first detectives from detectives who play by the rules of thumb, or
// better, by their moves.
TEST(Reading, TellsTheFirstDetectivesFromTheOthers) {
  Random random = make_random(15);
  struct Case {
    ComputerLevel detectives;
    int count;
    bool like_first;
  };
  for (const Case c : {Case{ComputerLevel::debutant, 5, true}, Case{ComputerLevel::debutant, 3, true},
                       Case{ComputerLevel::confirme, 5, false}, Case{ComputerLevel::confirme, 3, false}}) {
    int told = 0;
    int games = 0;
    for (int g = 0; g < 8; ++g) {
      ComputerMemory memory;
      play(
          ComputerLevel::confirme, c.detectives, c.count, random, memory,
          [](const GameState&, const ComputerMemory&) {},
          [](const GameState& game) { return game.moves_made >= 10; });
      const DetectivesReading& r = memory.detectives_reading;
      if (r.like_first_players + r.like_rules_of_thumb < 20) continue;  // too short a game to tell
      ++games;
      told += detectives_play_like_first_players(r) == c.like_first ? 1 : 0;
    }
    SCOPED_TRACE(std::to_string(c.count) + (c.like_first ? " first detectives" : " by the rules of thumb"));
    ASSERT_GE(games, 4);
    EXPECT_GE(told * 4, games * 3) << told << " of " << games;
  }
  // Before the detectives have moved, he guards against the first ones.
  EXPECT_TRUE(detectives_play_like_first_players(DetectivesReading{}));
  EXPECT_FALSE(detectives_play_like_first_players(DetectivesReading{4, 8}));
  EXPECT_TRUE(detectives_play_like_first_players(DetectivesReading{9, 8}));
}

TEST(Reading, WeighsThePossibleStationsByTheTrustPutInIt) {
  const SearchBoard sb = make_search_board(board());
  GameState game = testing::position(100, {{0, 13}, {1, 26}});
  game.possible_locations = {Location{100, 1}, Location{112, 3}, Location{86, 2}};
  const GameState usual = with_likely_locations(sb, game);
  ComputerMemory memory;
  EXPECT_EQ(with_reading(sb, game, memory), usual);  // nothing read
  memory.reading.where = {Location{86, 1 << 30}};
  memory.reading.trust = full_trust;
  GameState read = with_reading(sb, game, memory);
  EXPECT_EQ(weight_of(read, 86), 1 << 30);
  EXPECT_EQ(weight_of(read, 100), 1);
  EXPECT_EQ(weight_of(read, 112), 1);
  memory.reading.trust = full_trust / 2;
  const GameState half = with_reading(sb, game, memory);
  EXPECT_GT(weight_of(half, 86), (1 << 30) / 2);
  EXPECT_GT(weight_of(half, 112), weight_of(half, 100) / 2);
  EXPECT_GT(weight_of(half, 100), 1);
  // A reading given up counts for nothing.
  memory.rules_reading = FugitiveReading{{}, full_trust, true};
  EXPECT_EQ(with_reading(sb, game, memory).possible_locations, half.possible_locations);
  // Two readings each trusted as much as the usual guess: a third each.
  memory.rules_reading = FugitiveReading{{Location{112, 1 << 30}}, full_trust / 2, false};
  read = with_reading(sb, game, memory);
  EXPECT_GT(weight_of(read, 86), (1 << 30) / 3);
  EXPECT_LT(weight_of(read, 86), weight_of(half, 86));
  EXPECT_GT(weight_of(read, 112), (1 << 30) / 3);
  EXPECT_GT(weight_of(read, 112), weight_of(half, 112));
  EXPECT_GT(weight_of(read, 100), 1);
  EXPECT_LT(weight_of(read, 100), weight_of(half, 100));
  EXPECT_NEAR(static_cast<double>(total_weight(read)), static_cast<double>(total_weight(half)), 64);
  // Only the rules of thumb's reading, fully trusted.
  memory.reading = {};
  memory.rules_reading.trust = full_trust;
  read = with_reading(sb, game, memory);
  EXPECT_EQ(weight_of(read, 112), 1 << 30);
  EXPECT_EQ(weight_of(read, 86), 1);
}

}  // namespace
}  // namespace vaurel
