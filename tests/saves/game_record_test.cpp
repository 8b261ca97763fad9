/*
 * Pins down the text form of a saved game: which field holds what, which texts are refused, and
 * what a decode does to the game it is given. Most tests start from one example record, replace
 * single fields of it and decode the result into a game that already holds other values, so that a
 * value left over from before shows up. Others encode states from dealt or randomly played games,
 * decode them and compare, after allowing for what a record does not keep. A refused record must
 * leave the whole game as it was.
 */
#include "saves/game_record.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/deal.h"
#include "model/lists.h"
#include "model/possible_locations.h"
#include "model/random.h"
#include "model/rules.h"
#include "played_game.h"

namespace vaurel {
namespace {

// Eleven fields parted by "/": the fugitive (station, métro, bus, taxi and black tickets, double
// moves), five detectives (station, métro, bus and taxi tickets, kind), black tickets enabled,
// limited tickets, the possible locations as station.weight, the moves made, and whether the
// fugitive is human. Tests below name fields by these numbers, counted from 1.
const std::string example =
    "64-3-2-2-3-2/12-4-7-8-1/140-3-8-9-1/33-4-6-10-2/90-4-8-10-0/170-4-8-10-0/1/1/63.1-64.2-79.1/4/0";

// A game unlike every record below, so that any change a failed decode makes shows.
GameState game_in_progress() {
  GameState game;
  game.fugitive = {100, 1, 1, 1, 1, 1};
  for (int d = 0; d < detective_count; ++d) {
    DetectiveRecord& r = game.detectives[static_cast<std::size_t>(d)];
    r.station = 150 + d;
    r.metro_tickets = 2;
    r.bus_tickets = 3;
    r.taxi_tickets = 4;
    r.kind = human;
  }
  // These flags and the human fugitive are the opposite of the example's, so a decode that skipped
  // one of them would be noticed.
  game.black_tickets_enabled = false;
  game.limited_tickets = false;
  game.possible_locations = {{100, 5}, {101, 7}};
  // What the weights 5 and 7 give: five classes between them have bounds from 5.4 to 6.6, so 5
  // falls in class 1 and 7 in class 5. A round trip recomputes the same classes.
  game.location_classes = {{100, 1}, {101, 5}};
  game.moves_made = 9;
  game.fugitive_is_human = true;
  return game;
}

// The example with some of its fields (numbered 1 to 11) replaced.
std::string example_with(const std::vector<std::pair<int, std::string>>& changes) {
  std::vector<std::string> fields = split_fields('/', example);
  // The number must be from 1 to 11, as nothing here checks it. Replacing field 10 changes
  // fields[9], the moves made.
  for (const auto& [field, value] : changes) fields[static_cast<std::size_t>(field - 1)] = value;
  return join(fields, "/");
}
std::string example_with(int field, const std::string& value) { return example_with({{field, value}}); }

TEST(GameRecord, DecodesTheExampleAndEncodesItBack) {
  // Decoding over another game shows that the values compared below come from the record. The
  // first value of each DetectiveRecord is the exception, as the text does not hold it.
  GameState game = game_in_progress();
  ASSERT_TRUE(decode_game_record(game, example));
  EXPECT_EQ(game.fugitive, (FugitiveRecord{64, 3, 2, 2, 3, 2}));
  EXPECT_EQ(game.detectives[0], (DetectiveRecord{0xFF0000, 12, 4, 7, 8, human}));
  EXPECT_EQ(game.detectives[2], (DetectiveRecord{0xFF00FF, 33, 4, 6, 10, computer}));
  EXPECT_EQ(game.detectives[4], (DetectiveRecord{0x00FFFF, 170, 4, 8, 10, absent}));
  EXPECT_TRUE(game.black_tickets_enabled);
  EXPECT_TRUE(game.limited_tickets);
  EXPECT_EQ(game.possible_locations, (std::vector<Location>{{63, 1}, {64, 2}, {79, 1}}));
  // Weights 1 and 2: bounds 1.2 to 1.8, so the lighter stations are in class 1.
  EXPECT_EQ(game.location_classes, (std::vector<LocationClass>{{63, 1}, {64, 5}, {79, 1}}));
  EXPECT_EQ(game.moves_made, 4);
  EXPECT_FALSE(game.fugitive_is_human);
  EXPECT_EQ(encode_game_record(game), example);
}

// Unlimited play lets counts fall below zero; they are written, and come back, without sign.
TEST(GameRecord, RoundTripOfAnUnlimitedGameMakesCountsPositive) {
  // This game has unlimited tickets, the mode in which counts may be negative. Here -3 is written
  // as 3 and -12 as 12.
  GameState game = game_in_progress();
  game.fugitive.metro_tickets = -3;
  game.detectives[1].taxi_tickets = -12;
  const std::string record = encode_game_record(game);
  EXPECT_EQ(record,
            "100-3-1-1-1-1/150-2-3-4-1/151-2-3-12-1/152-2-3-4-1/153-2-3-4-1/154-2-3-4-1/0/0/100.5-101.7/9/1");

  GameState loaded;
  ASSERT_TRUE(decode_game_record(loaded, record));
  GameState expected = game;
  expected.fugitive.metro_tickets = 3;
  expected.detectives[1].taxi_tickets = 12;
  // The record holds weights but no classes, so these are the ones the decode worked out from 5
  // and 7.
  expected.location_classes = {{100, 1}, {101, 5}};
  EXPECT_EQ(loaded, expected);
}

// What a record keeps of a game: everything but the signs of counts and the classes (recomputed).
GameState as_loaded(GameState game) {
  // Applied to the ticket counts that unlimited play can push below zero. Black tickets and double
  // moves are compared as they stand.
  const auto absolute = [](int& v) { v = v < 0 ? -v : v; };
  absolute(game.fugitive.metro_tickets);
  absolute(game.fugitive.bus_tickets);
  absolute(game.fugitive.taxi_tickets);
  for (DetectiveRecord& d : game.detectives) {
    absolute(d.metro_tickets);
    absolute(d.bus_tickets);
    absolute(d.taxi_tickets);
  }
  // A decode computes the classes from the weights, while a played game may hold none or older
  // ones, so they are brought up to date before the comparison.
  refresh_location_classes(game);
  return game;
}

TEST(GameRecord, RoundTripOfPlayedGames) {
  const BoardGraph board = make_board();
  // Guards the test itself: if no seed led to a negative count, the loss of signs would go untried
  // without any other check failing.
  bool saw_negative_count = false;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Random random = make_random(seed);
    int looks = 0;
    // A failed ASSERT inside the lambda ends this one call, not the test, so the game is played on
    // and later states may report failures too.
    testing::play_random_game(board, random, [&](const GameState& game) {
      GameState loaded;
      if (game.moves_made == final_move) {  // the game is over: it cannot be saved
        EXPECT_FALSE(decode_game_record(loaded, encode_game_record(game)));
        return;
      }
      ASSERT_TRUE(decode_game_record(loaded, encode_game_record(game))) << encode_game_record(game);
      ASSERT_EQ(loaded, as_loaded(game)) << encode_game_record(game);
      for (const DetectiveRecord& d : game.detectives) {
        saw_negative_count =
            saw_negative_count || d.metro_tickets < 0 || d.bus_tickets < 0 || d.taxi_tickets < 0;
      }
      ++looks;
    });
    // The starting state alone would give 1, so this asks for at least one state after a move.
    EXPECT_GT(looks, 1);
  }
  EXPECT_TRUE(saw_negative_count);
}

// Before the fugitive's first move field 9 holds the start stations the detectives were not
// dealt, in start-list order, each of weight 1.
TEST(GameRecord, RecordOfANewGame) {
  const BoardGraph board = make_board();
  Random random = make_random(7);
  GameState game;
  GameConfiguration configuration;
  // Two detectives are absent, yet they are dealt stations like the others. Field 9 therefore
  // leaves out five start stations, not three.
  configuration.detective_kinds = {human, absent, computer, absent, human};
  deal_new_game(board, game, configuration, random);
  const std::vector<std::string> fields = split_fields('/', encode_game_record(game));
  ASSERT_EQ(fields.size(), 11U);
  std::vector<std::string> expected;
  // Walks the start list in its own order, since the joined text compared below depends on the
  // order as well as on the stations.
  for (int station : board.start_stations) {
    bool dealt = false;
    for (const DetectiveRecord& d : game.detectives) dealt = dealt || d.station == station;
    if (!dealt) expected.push_back(std::to_string(station) + ".1");
  }
  EXPECT_EQ(expected.size(), 13U);
  EXPECT_EQ(fields[8], join(expected, "-"));
  EXPECT_EQ(fields[9], "0");
  GameState loaded;
  ASSERT_TRUE(decode_game_record(loaded, encode_game_record(game)));
  EXPECT_EQ(loaded, as_loaded(game));
}

// Every number at its widest and every station listed: the longest record there can be.
TEST(GameRecord, LongestRecord) {
  // The smallest int has eleven characters with its sign, one more than the largest, and its size
  // does not fit in an int, so it also tries the encoder where a plain negation would overflow.
  constexpr int widest = std::numeric_limits<int>::min();
  GameState game;
  game.fugitive = {widest, widest, widest, widest, widest, widest};
  for (DetectiveRecord& d : game.detectives) d = {0, widest, widest, widest, widest, widest};
  // The same impossible location is repeated for every station. Encoding does not need a playable
  // game, and only the length of the text matters here.
  game.possible_locations.assign(station_count, Location{widest, std::numeric_limits<std::int64_t>::min()});
  game.moves_made = widest;
  // Any level but the first adds the twelfth field, here "/2", so the longest record must have
  // one.
  game.computer_level = ComputerLevel::expert;
  EXPECT_EQ(encode_game_record(game).size(), longest_game_record);
}

TEST(GameRecord, EmptyPossibleLocations) {
  GameState game = game_in_progress();
  game.possible_locations.clear();
  const std::string record = encode_game_record(game);
  // Fields 7 and 8 are "0", field 9 is empty between its two separators, and field 10 is the 9
  // moves made.
  EXPECT_NE(record.find("/0/0//9/"), std::string::npos) << record;
  // Starts with classes of its own, so that the check below can tell classes left in place from
  // classes cleared.
  GameState loaded = game_in_progress();
  ASSERT_TRUE(decode_game_record(loaded, record));
  EXPECT_TRUE(loaded.possible_locations.empty());
  // Nothing to classify: the classes shown before stay.
  EXPECT_EQ(loaded.location_classes, game_in_progress().location_classes);
}

// The computer's level rides in a twelfth field, written only when it is not the first level, so that
// every record written before the levels, and every débutant game's, stays as it was.
TEST(GameRecord, ALoadedGamesRouteBeginsAfreshAndTheRecordStaysTheSame) {
  GameState game = game_in_progress();
  const std::string record = encode_game_record(game);
  // The route is not part of a record: a step added to it changes no byte of the text, and the
  // decode replaces it with an empty route.
  game.route.first_move = 2;
  game.route.steps.push_back(RouteStep{3, 64, bus, 0, {12, 140, 33, 1, 2}});
  EXPECT_EQ(encode_game_record(game), record);
  ASSERT_TRUE(decode_game_record(game, record));
  EXPECT_EQ(game.route, FugitiveRoute{});
}

TEST(GameRecord, TheComputersLevelComesBackAndOlderRecordsAreDebutant) {
  struct Case {
    ComputerLevel level;
    std::string record;
  };
  const Case cases[] = {{ComputerLevel::debutant, example},
                        {ComputerLevel::confirme, example + "/1"},
                        {ComputerLevel::expert, example + "/2"}};
  for (const Case& c : cases) {
    GameState game = game_in_progress();
    // Without a twelfth field the decode must set the first level itself, not leave the expert
    // level found here.
    game.computer_level = ComputerLevel::expert;  // whatever the game held before
    ASSERT_TRUE(decode_game_record(game, c.record));
    EXPECT_EQ(game.computer_level, c.level) << c.record;
    EXPECT_EQ(encode_game_record(game), c.record);
  }
  // A twelfth field the game does not know is a débutant game, as every other field it ignores.
  for (const std::string& unknown :
       {std::string("/0"), std::string("/3"), std::string("/"), std::string("/x/2")}) {
    // In "/x/2" the twelfth field is "x" and the 2 stands in the thirteenth, so it does not count
    // as a level.
    GameState game = game_in_progress();
    game.computer_level = ComputerLevel::confirme;
    ASSERT_TRUE(decode_game_record(game, example + unknown)) << unknown;
    EXPECT_EQ(game.computer_level, ComputerLevel::debutant) << unknown;
  }
}

TEST(GameRecord, FieldsAfterTheEleventhAreIgnored) {
  GameState game;
  // "junk" stands where the level would be and "x" after it. Encoding gives back the plain
  // example, so neither is kept.
  ASSERT_TRUE(decode_game_record(game, example + "/junk/x"));
  EXPECT_EQ(encode_game_record(game), example);
  // Further items within a field, and further parts of a location, are ignored too.
  ASSERT_TRUE(decode_game_record(game, example_with(1, "64-3-2-2-3-2-x")));
  ASSERT_TRUE(decode_game_record(game, example_with(9, "63.1.zz-64.2-79.1")));
  EXPECT_EQ(encode_game_record(game), example);
}

TEST(GameRecord, OnlyTheTextOneIsTrue) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"1", true}, {"0", false}, {"", false}, {"2", false}, {"01", false}, {"1 ", false}, {"true", false}};
  // None of these texts makes a record fail. A flag is compared with "1" as text and not read as a
  // number, which is why "01" is false.
  for (const auto& [text, truth] : cases) {
    SCOPED_TRACE("\"" + text + "\"");
    GameState game;
    ASSERT_TRUE(decode_game_record(game, example_with(7, text)));
    EXPECT_EQ(game.black_tickets_enabled, truth);
    ASSERT_TRUE(decode_game_record(game, example_with(8, text)));
    EXPECT_EQ(game.limited_tickets, truth);
    // With an empty last field the record would end in "4/", which is refused as ten fields and a
    // trailing separator. One more "/" makes the eleventh field present and empty.
    ASSERT_TRUE(decode_game_record(game, example_with(11, text) + (text.empty() ? "/" : "")));
    EXPECT_EQ(game.fugitive_is_human, truth);
  }
}

// The largest and smallest values a playable game can hold are accepted.
TEST(GameRecord, AcceptsTheBoundsOfPlayableValues) {
  // The example has limited tickets, so 99 is the most here. The last rows show that "-0" and
  // leading zeros are read as ordinary numbers.
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "198-99-99-99-5-2"},
      {1, "0-0-0-0-0-0"},
      {2, "198-99-99-99-2"},
      {2, "0-0-0-0-0"},
      {9, "198.1000000000"},
      {9, "0.1"},
      {10, "23"},
      {10, "0"},
      {10, "-0"},
      {1, "064-03-2-2-3-2"},
  };
  for (const auto& [field, value] : cases) {
    SCOPED_TRACE(value);
    GameState game;
    EXPECT_TRUE(decode_game_record(game, example_with(field, value)));
  }
  GameState game;
  // Field 8 set to "0" makes the tickets unlimited and raises the most from 99 to 999. Field 8
  // comes after the tickets in the text, so their range cannot be settled while reading from left
  // to right.
  ASSERT_TRUE(
      decode_game_record(game, example_with({{8, "0"}, {1, "64-999-999-999-3-2"}, {2, "12-999-7-8-1"}})));
  EXPECT_EQ(game.fugitive.metro_tickets, 999);
  EXPECT_EQ(game.detectives[0].metro_tickets, 999);
}

TEST(GameRecord, RefusesMalformedAndUnplayableRecordsLeavingTheGameUntouched) {
  // Each case breaks one rule and keeps the rest of the example valid, so a refusal points to that
  // rule. 4294967360 is 2^32 + 64: cut down to 32 bits it would pass as station 64. For the case
  // without detectives three kinds are set to 0, as the example's last two are absent already.
  const std::string ten_fields = example.substr(0, example.rfind('/'));
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty text", ""},
      {"ten fields", ten_fields},
      {"ten fields and a trailing separator", ten_fields + "/"},
      {"fugitive with five items", example_with(1, "64-3-2-2-3")},
      {"detective with four items", example_with(4, "33-4-6-10")},
      {"location without weight", example_with(9, "63.1-64-79.1")},
      {"location with an empty weight", example_with(9, "63.-64.2")},
      {"two - in a row", example_with(9, "63.1--79.1")},
      {"leading -", example_with(9, "-63.1")},
      {"empty item", example_with(1, "64-3--2-3-2")},
      {"letter", example_with(1, "64-3-2a-2-3-2")},
      {"plus sign", example_with(10, "+4")},
      {"space", example_with(10, " 4")},
      {"hexadecimal", example_with(10, "0x4")},
      {"minus alone", example_with(10, "-")},
      {"too large for any integer", example_with(10, "99999999999999999999")},
      {"too large for an int", example_with(1, "4294967360-3-2-2-3-2")},
      {"fugitive station 199", example_with(1, "199-3-2-2-3-2")},
      {"detective station 199", example_with(6, "199-4-8-10-0")},
      {"location station 199", example_with(9, "199.1")},
      {"kind 3", example_with(2, "12-4-7-8-3")},
      {"weight 0", example_with(9, "63.0")},
      {"weight above a billion", example_with(9, "63.1000000001")},
      {"negative moves", example_with(10, "-1")},
      {"24 moves: a finished game", example_with(10, "24")},
      {"25 moves", example_with(10, "25")},
      {"no detective in play", example_with({{2, "12-4-7-8-0"}, {3, "140-3-8-9-0"}, {4, "33-4-6-10-0"}})},
      {"six black tickets", example_with(1, "64-3-2-2-6-2")},
      {"three double moves", example_with(1, "64-3-2-2-3-3")},
      {"100 limited métro tickets", example_with(1, "64-100-2-2-3-2")},
      {"100 limited detective taxi tickets", example_with(3, "140-3-8-100-1")},
      {"1000 unlimited bus tickets", example_with({{8, "0"}, {1, "64-3-1000-2-3-2"}})},
      {"a station listed twice", example_with(9, "63.1-64.2-63.1")},
  };
  for (const auto& [what, record] : cases) {
    SCOPED_TRACE(std::string(what) + ": " + record);
    // A fresh copy for each case, compared whole afterwards, so a field stored before the fault
    // was found would show.
    GameState game = game_in_progress();
    EXPECT_FALSE(decode_game_record(game, record));
    EXPECT_EQ(game, game_in_progress());
  }
}

}  // namespace
}  // namespace vaurel
