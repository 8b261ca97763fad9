// The fuzz targets' bodies on generated inputs: records and saved-games files close to real
// ones, mutated a little. VAUREL_TEST_SEED=n replays a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/test_seed.h"
#include "fuzz_bodies.h"
#include "model/board.h"
#include "model/random.h"
#include "played_game.h"
#include "saves/game_record.h"
#include "temp_folder.h"
#include "ui/headless_platform.h"

namespace vaurel {
namespace {

// Real records: the example and the states of a few played games.
std::vector<std::string> real_records(Random& random) {
  // The example comes first, so the list is filled even before a game is played, and pick needs a
  // list that is not empty.
  std::vector<std::string> records = {
      "64-3-2-2-3-2/12-4-7-8-1/140-3-8-9-1/33-4-6-10-2/90-4-8-10-0/170-4-8-10-0/1/1/63.1-64.2-79.1/4/0"};
  const BoardGraph board = make_board();
  for (int game = 0; game < 3; ++game) {
    testing::play_random_game(board, random,
                              [&](const GameState& g) { records.push_back(encode_game_record(g)); });
  }
  return records;
}

// Makes one to four changes, each on the result of the one before, so later positions are drawn
// from the text's new length.
std::string mutated(std::string text, Random& random) {
  static const std::string alphabet = "0123456789-./#\r\n";
  const int changes = 1 + draw_below(random, 4);
  for (int i = 0; i < changes; ++i) {
    // An empty text has no position to draw, and 0 stays valid there for inserting and resizing.
    const int at = text.empty() ? 0 : draw_below(random, static_cast<int>(text.size()));
    const auto where = static_cast<std::size_t>(at);
    // Seven bytes in eight come from the characters that records and files are made of, which
    // keeps many texts close enough to real ones to get past the first checks.
    const char byte =
        draw_below(random, 8) == 0
            ? static_cast<char>(draw_below(random, 256))
            : alphabet[static_cast<std::size_t>(draw_below(random, static_cast<int>(alphabet.size())))];
    switch (draw_below(random, 5)) {
      case 0:
        text.insert(where, 1, byte);
        break;
      case 1:
        if (!text.empty()) text.erase(where, 1);
        break;
      case 2:
        if (!text.empty()) text[where] = byte;
        break;
      case 3:
        // Cuts the text at `where`, which is below its length, so at least one byte goes and
        // position 0 empties it.
        text.resize(where);
        break;
      default:  // repeat a piece, as a damaged copy might
        text.insert(where, text.substr(where / 2, 1 + static_cast<std::size_t>(draw_below(random, 12))));
        break;
    }
  }
  return text;
}

std::string pick(const std::vector<std::string>& list, Random& random) {
  return list[static_cast<std::size_t>(draw_below(random, static_cast<int>(list.size())))];
}

TEST(Fuzz, RecordsAndSavedGamesFiles) {
  const std::uint64_t seed = testing::test_seed();
  // One generator feeds the played games, the records and the files in turn, so an added draw
  // changes all that a given seed produces after it.
  Random random = make_random(seed);
  const std::vector<std::string> records = real_records(random);

  // Games that reached their last move are in the list as well. Their records are refused, which
  // passes as long as the game is left unchanged.
  for (const std::string& record : records) ASSERT_EQ(testing::check_game_record(record), "") << record;
  for (int i = 0; i < 8000; ++i) {
    const std::string text = mutated(pick(records, random), random);
    ASSERT_EQ(testing::check_game_record(text), "") << "seed " << seed << ", record " << text;
  }

  // Every write syncs the file to disk: on a memory file system that costs nothing.
  std::error_code ec;
  testing::TempFolder folder(std::filesystem::is_directory("/dev/shm", ec)
                                 ? std::filesystem::path("/dev/shm")
                                 : std::filesystem::temp_directory_path());
  const std::vector<std::string> names = {"Partie du soir",     "", " ", "essai 2", std::string(40, 'x'),
                                          std::string(200, 'y')};
  HeadlessPlatform platform;
  Surface surface = make_surface(platform);
  // The window must be open before the loop, since check_saves_file draws the slot lists on this
  // surface.
  open_window(surface, 1000, 603, 10, 10);
  for (int i = 0; i < 120; ++i) {
    std::string bytes;
    // Seven to ten lines: files too short, files of exactly nine, and files with a line after the
    // ninth that a write must keep.
    const int lines = 7 + draw_below(random, 4);
    const char* line_end = draw_below(random, 2) == 0 ? "\n" : "\r\n";
    for (int k = 0; k < lines; ++k) {
      bytes +=
          draw_below(random, 3) == 0 ? std::string("#") : pick(names, random) + "#" + pick(records, random);
      bytes += line_end;
    }
    // Half of the files stay well formed, so that writes to complete files are tried as often as
    // writes to damaged ones.
    if (draw_below(random, 2) == 0) bytes = mutated(bytes, random);
    ASSERT_EQ(testing::check_saves_file(bytes, folder.path, surface), "")
        << "seed " << seed << ", file " << bytes;
  }
}

}  // namespace
}  // namespace vaurel
