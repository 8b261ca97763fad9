#include "server/room.h"

#include <gtest/gtest.h>

#include "engine/deal.h"
#include "hub_support.h"
#include "server/protocol.h"

namespace vaurel {
namespace {

using namespace vaurel::testing;
using server::Seats;

Seats seats(bool fugitive, std::initializer_list<int> detectives) {
  Seats s;
  s.fugitive = fugitive;
  for (int d : detectives) s.detectives[d] = true;
  return s;
}

TEST(RoomDevices, EachHumanRoleOnExactlyOneDeviceAndNeverTheFugitiveWithADetective) {
  GameConfiguration humans;  // computer fugitive, five human detectives
  GameConfiguration hidden = humans;
  hidden.fugitive_is_human = true;
  struct Case {
    GameConfiguration configuration;
    std::vector<Seats> devices;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {humans, {seats(false, {0, 1, 2, 3, 4})}, true},
      {humans, {seats(false, {0, 1}), seats(false, {2}), seats(false, {3, 4})}, true},
      {hidden, {seats(true, {}), seats(false, {0, 1, 2, 3, 4})}, true},
      {hidden, {seats(false, {}), seats(true, {}), seats(false, {0, 1, 2, 3, 4})}, true},
      {hidden, {seats(true, {0}), seats(false, {1, 2, 3, 4})}, false},      // the look-away problem
      {hidden, {seats(false, {0, 1, 2, 3, 4})}, false},                     // nobody holds the fugitive
      {humans, {seats(true, {}), seats(false, {0, 1, 2, 3, 4})}, false},    // a computer fugitive
      {humans, {seats(false, {0, 1, 2, 3})}, false},                        // detective 4 has no device
      {humans, {seats(false, {0, 1, 2, 3, 4}), seats(false, {4})}, false},  // detective 4 twice
      {humans, {seats(false, {0, 1, 2, 3, 4}), seats(false, {})}, false},   // an invited device with nothing
      {{false, {computer, human, absent, absent, absent}, true, true}, {seats(false, {0, 1})}, false},
      // Nobody plays: the computer alone on every role.
      {{false, {computer, absent, absent, absent, absent}, true, true}, {seats(false, {})}, false},
      {{false, {absent, absent, absent, absent, absent}, true, true}, {seats(false, {})}, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(!server::check_devices(cases[i].configuration, cases[i].devices).has_value(), cases[i].accepted)
        << "case " << i;
  }
}

// At every level of the computer: the room plays its computer seats as the engine does, to the end.
TEST(RoomReplay, AComputerRoomDrawsWhatTheEngineDrawsFromTheSameSeed) {
  const BoardGraph board = make_board();
  struct Case {
    ComputerLevel level;
    std::uint64_t seed;
  };
  const std::vector<Case> cases = {{ComputerLevel::debutant, 1},  {ComputerLevel::debutant, 2},
                                   {ComputerLevel::debutant, 77}, {ComputerLevel::confirme, 3},
                                   {ComputerLevel::confirme, 78}, {ComputerLevel::expert, 4}};
  for (const Case& c : cases) {
    const GameConfiguration configuration{
        false, {computer, computer, computer, absent, computer}, true, true, c.level};
    const server::Room room =
        server::make_room(board, "ABCDEFGH", c.seed, configuration, {server::Device{}}, 0);
    GameState game;
    Random random = make_random(c.seed);
    deal_new_game(board, game, configuration, random);
    ComputerMemory memory;
    Round round = begin_round(game);
    while (round.stage != Stage::over) {
      play_computer_round(board, game, round, memory, random);
      if (round.stage != Stage::over) round = begin_round(game);
    }
    EXPECT_EQ(room.game.computer_level, c.level);
    EXPECT_EQ(room.game, game) << "seed " << c.seed;
    // The room puts its readings off to its thinking threads; they come out the same.
    memory.put_off = true;
    EXPECT_EQ(room.memory, memory) << "seed " << c.seed;
    EXPECT_EQ(room.round.stage, Stage::over);
    EXPECT_EQ(room.round.end, round.end);
    EXPECT_EQ(room.random.state, random.state);
  }
}

}  // namespace
}  // namespace vaurel
