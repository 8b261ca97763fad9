#include "saves/saves_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_folder.h"
#include "ui/latin1.h"

namespace vaurel {
namespace {

using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

constexpr std::string_view ok_message = "Vos sauvegardes ont été chargées avec succès."_l1;
constexpr std::string_view failed_message =
    "Un fichier de sauvegarde a été détecté mais n'a pas pu être chargé. Il est peut-être corrompu."_l1;
constexpr std::string_view no_file_message = "Aucun fichier de sauvegarde détecté."_l1;

const std::string evening_record =
    "64-3-2-2-3-2/12-4-7-8-1/140-3-8-9-1/33-4-6-10-2/90-4-8-10-0/170-4-8-10-0/1/1/63.1-64.2-79.1/4/0";

struct SavesFileTest : ::testing::Test {
  TempFolder folder;
  SavesFile file{folder.path};
  SaveSlots slots;
  std::filesystem::path path() const { return saves_file_path(file); }
  std::string read(std::string_view bytes) {
    write_bytes(path(), bytes);
    return read_saved_games(slots, file);
  }
};

TEST_F(SavesFileTest, NoFileLeavesEverySlotEmpty) {
  EXPECT_EQ(read_saved_games(slots, file), no_file_message);
  for (const auto& slot : slots) EXPECT_FALSE(slot);
}

// The file of two games, with the line ends of a file written in CR LF text mode.
TEST_F(SavesFileTest, ReadsGamesFromCrLfLines) {
  const std::string text =
      "#\r\nPartie du soir#" + evening_record + "\r\n#\r\n#\r\n#\r\n#\r\nessai 2#1/2\r\n#\r\n#\r\n";
  EXPECT_EQ(read(text), ok_message);
  for (int k = 0; k <= 9; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(slots[static_cast<std::size_t>(k)].has_value(), k == 2 || k == 7);
  }
  EXPECT_EQ(*slots[2], (SavedGame{"Partie du soir", evening_record}));
  EXPECT_EQ(*slots[7], (SavedGame{"essai 2", "1/2"}));
}

struct ReadCase {
  const char* what;
  std::string content;
  bool succeeds;
  std::vector<std::pair<int, SavedGame>> games;  // every other slot is empty
};

TEST_F(SavesFileTest, ReadingCases) {
  const std::string seven = "#\n#\n#\n#\n#\n#\n#\n";
  const std::vector<ReadCase> cases = {
      {"empty name", "#rec\n" + seven + "#\n", true, {{1, {"", "rec"}}}},
      {"two #: the record is between them", "a#rec#rest\n" + seven + "#\n", true, {{1, {"a", "rec"}}}},
      {"lines after the ninth are never read", "#\n" + seven + "x#y\nno hash\n", true, {{9, {"x", "y"}}}},
      {"last line without a line end", "#\n" + seven + "a#b", true, {{9, {"a", "b"}}}},
      {"lone CR stays in the line", "a\rb#c\n" + seven + "#\n", true, {{1, {"a\rb", "c"}}}},
      {"line without #", "a#b\nno hash here\n" + seven, false, {{1, {"a", "b"}}}},
      {"name and # with nothing after", "a#b\nname#\n" + seven, false, {{1, {"a", "b"}}}},
      {"empty line", "a#b\n\n" + seven, false, {{1, {"a", "b"}}}},
      {"eight lines", seven + "a#b\n", false, {{8, {"a", "b"}}}},
      {"empty file", "", false, {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(c.content), c.succeeds ? ok_message : failed_message);
    SaveSlots expected;
    for (const auto& [k, game] : c.games) expected[static_cast<std::size_t>(k)] = game;
    EXPECT_EQ(slots, expected);
  }
}

TEST_F(SavesFileTest, AccentedNameSurvivesWriteAndReadByteForByte) {
  constexpr std::string_view accented = " été àäïöùüçêî ÿ"_l1;
  const std::string name(accented);
  slots[4] = SavedGame{name, evening_record};
  ASSERT_TRUE(write_saved_games(slots, file));
  EXPECT_EQ(read_bytes(path()), "#\n#\n#\n" + name + "#" + evening_record + "\n#\n#\n#\n#\n#\n");
  SaveSlots read_back;
  SavesFile again{folder.path};
  EXPECT_EQ(read_saved_games(read_back, again), ok_message);
  EXPECT_EQ(read_back, slots);
}

TEST_F(SavesFileTest, EmptyTableRemovesTheFile) {
  slots[1] = SavedGame{"a", "b"};
  ASSERT_TRUE(write_saved_games(slots, file));
  ASSERT_TRUE(std::filesystem::exists(path()));
  slots[1].reset();
  EXPECT_TRUE(write_saved_games(slots, file));
  EXPECT_FALSE(std::filesystem::exists(path()));
  EXPECT_TRUE(write_saved_games(slots, file));  // nothing to remove is no failure
  EXPECT_EQ(read_saved_games(slots, file), no_file_message);
}

// Root ignores permissions, so failures come from a directory standing where a file must go.
TEST_F(SavesFileTest, FailedWriteLeavesTheOldFileWhole) {
  const std::string old_file = "#\nold#1/2\n#\n#\n#\n#\n#\n#\n#\n";
  ASSERT_EQ(read(old_file), ok_message);
  slots[3] = SavedGame{"new", "3/4"};

  std::filesystem::create_directory(path().string() + ".tmp");
  EXPECT_FALSE(write_saved_games(slots, file));
  EXPECT_EQ(read_bytes(path()), old_file);
  std::filesystem::remove(path().string() + ".tmp");

  // The file is replaced by a directory after it was read: the rename fails, the temporary goes.
  std::filesystem::remove(path());
  std::filesystem::create_directories(path() / "inside");
  EXPECT_FALSE(write_saved_games(slots, file));
  EXPECT_TRUE(std::filesystem::is_directory(path() / "inside"));
  EXPECT_FALSE(std::filesystem::exists(path().string() + ".tmp"));
  slots = SaveSlots{};
  EXPECT_FALSE(write_saved_games(slots, file));  // nor can it be removed
}

TEST_F(SavesFileTest, UnreadableFileIsNeverReplacedNorRemoved) {
  std::filesystem::create_directories(path() / "inside");
  EXPECT_EQ(read_saved_games(slots, file), failed_message);
  EXPECT_TRUE(file.unreadable);
  slots[1] = SavedGame{"a", "b"};
  EXPECT_FALSE(write_saved_games(slots, file));
  slots[1].reset();
  EXPECT_FALSE(write_saved_games(slots, file));
  EXPECT_TRUE(std::filesystem::is_directory(path() / "inside"));
}

TEST_F(SavesFileTest, UnreadLinesSurviveASaveIntoAnotherSlot) {
  const std::string damaged = "a#1\r\n#\r\nb#2\r\nbroken\r\nc#3\r\n#\r\nd#4\r\n#\r\ne#5\r\n";
  ASSERT_EQ(read(damaged), failed_message);
  SaveSlots expected;
  expected[1] = SavedGame{"a", "1"};
  expected[3] = SavedGame{"b", "2"};
  EXPECT_EQ(slots, expected);

  slots[6] = SavedGame{"new", "6"};
  ASSERT_TRUE(write_saved_games(slots, file));
  EXPECT_EQ(read_bytes(path()), "a#1\n#\nb#2\nbroken\nc#3\nnew#6\nd#4\n#\ne#5\n");

  // Filling the slot of the failing line replaces it; the lines after it are still kept.
  slots[4] = SavedGame{"fixed", "4"};
  ASSERT_TRUE(write_saved_games(slots, file));
  EXPECT_EQ(read_saved_games(slots, file), ok_message);
  EXPECT_EQ(*slots[4], (SavedGame{"fixed", "4"}));
  EXPECT_EQ(*slots[9], (SavedGame{"e", "5"}));
}

TEST_F(SavesFileTest, KeptLinesKeepTheFileWhenEveryGameIsDeleted) {
  ASSERT_EQ(read("only#1\nbroken\nlater#2\n"), failed_message);
  slots[1].reset();
  ASSERT_TRUE(write_saved_games(slots, file));
  EXPECT_EQ(read_bytes(path()), "#\nbroken\nlater#2\n#\n#\n#\n#\n#\n#\n");
}

TEST_F(SavesFileTest, DeletingTheLastGameRemovesTheFileWhenOnlyEmptySlotsFollowADamagedLine) {
  ASSERT_EQ(read("broken\n#\n#\n#\n#\n#\n#\n#\n#\n"), failed_message);
  slots[1] = SavedGame{"new", "1"};
  ASSERT_TRUE(write_saved_games(slots, file));
  slots[1].reset();
  ASSERT_TRUE(write_saved_games(slots, file));
  EXPECT_FALSE(std::filesystem::exists(path()));
}

// A failed write must not forget a kept line whose slot the dialog then puts back empty.
TEST_F(SavesFileTest, FailedSaveKeepsTheUnreadLine) {
  ASSERT_EQ(read("broken\nlater#2\n"), failed_message);
  slots[2] = SavedGame{"new", "9"};
  std::filesystem::create_directory(path().string() + ".tmp");
  ASSERT_FALSE(write_saved_games(slots, file));
  std::filesystem::remove(path().string() + ".tmp");
  slots[2].reset();
  slots[5] = SavedGame{"other", "5"};
  ASSERT_TRUE(write_saved_games(slots, file));
  EXPECT_EQ(read_bytes(path()), "broken\nlater#2\n#\n#\nother#5\n#\n#\n#\n#\n");
}

}  // namespace
}  // namespace vaurel
