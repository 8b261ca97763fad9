#include "saves/saves_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "../support/child_process.h"
#include "as_player.h"
#include "saves_cases.h"
#include "temp_folder.h"
#include "ui/latin1.h"

namespace vaurel {
namespace {

namespace fs = std::filesystem;
using testing::evening_record;
using testing::hashes;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

struct SavesFileTest : ::testing::Test {
  TempFolder folder;
  SavesFile file{folder.path};
  SaveSlots slots;
  fs::path path() const { return saves_file_path(file); }
  SavesReading read(std::string_view bytes) {
    write_bytes(path(), bytes);
    return read_saved_games(slots, file);
  }
  bool save(int slot, const std::string& name, const std::string& record) {
    return write_saved_games(slots, file, slot, SavedGame{name, record});
  }
  bool remove(int slot) { return write_saved_games(slots, file, slot, std::nullopt); }
  // The slots a fresh start would show.
  SaveSlots slots_read_again() const {
    SaveSlots again;
    read_saved_games(again, file);
    return again;
  }
  // Runs `part` as an ordinary player with the saves file and the folder his, the folder read-only.
  std::optional<std::string> in_read_only_folder(const std::function<std::string()>& part,
                                                 std::string& why_not) {
    const auto player = testing::ordinary_player();
    if (!player) {
      why_not = "no user \"nobody\"";
      return std::nullopt;
    }
    testing::hand_over(path(), *player);
    testing::hand_over(folder.path, *player);
    ::chmod(folder.path.c_str(), 0555);
    std::optional<std::string> results = testing::run_as_player(*player, part, why_not);
    ::chmod(folder.path.c_str(), 0755);
    return results;
  }
  // Files in the folder other than those named.
  std::vector<std::string> other_files(const std::vector<std::string>& known) const {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder.path)) {
      const std::string name = entry.path().filename().string();
      if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
  }
};

TEST_F(SavesFileTest, NoFileLeavesEverySlotEmpty) {
  EXPECT_EQ(read_saved_games(slots, file), SavesReading::no_file);
  for (const auto& slot : slots) EXPECT_FALSE(slot);
  // Nor does a link to nothing: the next save makes the file it names.
  fs::create_symlink("elsewhere.sauv", path());
  EXPECT_EQ(read_saved_games(slots, file), SavesReading::no_file);
  ASSERT_TRUE(save(3, "trois", "3"));
  EXPECT_TRUE(fs::is_symlink(path()));
  EXPECT_EQ(read_bytes(folder.path / "elsewhere.sauv"), hashes(2) + "trois#3\n" + hashes(6));
}

// The file of two games, with the line ends of a file written in CR LF text mode.
TEST_F(SavesFileTest, ReadsGamesFromCrLfLines) {
  const std::string text =
      "#\r\nPartie du soir#" + evening_record + "\r\n#\r\n#\r\n#\r\n#\r\nessai 2#1/2\r\n#\r\n#\r\n";
  EXPECT_EQ(read(text), SavesReading::read);
  for (int k = 0; k <= 9; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(slots[static_cast<std::size_t>(k)].has_value(), k == 2 || k == 7);
  }
  EXPECT_EQ(*slots[2], (SavedGame{"Partie du soir", evening_record}));
  EXPECT_EQ(*slots[7], (SavedGame{"essai 2", "1/2"}));
}

TEST_F(SavesFileTest, ReadingCases) {
  for (const testing::ReadCase& c : testing::read_cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(c.content), c.succeeds ? SavesReading::read : SavesReading::unreadable);
    SaveSlots expected;
    for (const auto& [k, game] : c.games) expected[static_cast<std::size_t>(k)] = game;
    EXPECT_EQ(slots, expected);
  }
}

// The longest line the game writes is read back whole.
TEST_F(SavesFileTest, LongestLineOfTheGameIsReadBack) {
  const std::string name(longest_game_name, 'x');
  const std::string record(longest_game_record, '1');
  ASSERT_TRUE(save(9, name, record));
  EXPECT_EQ(read_saved_games(slots, file), SavesReading::read);
  EXPECT_EQ(*slots[9], (SavedGame{name, record}));
}

TEST_F(SavesFileTest, AccentedNameSurvivesWriteAndReadByteForByte) {
  constexpr std::string_view accented = " été àäïöùüçêî ÿ"_l1;
  const std::string name(accented);
  ASSERT_TRUE(save(4, name, evening_record));
  EXPECT_EQ(read_bytes(path()), hashes(3) + name + "#" + evening_record + "\n" + hashes(5));
  SaveSlots expected;
  expected[4] = SavedGame{name, evening_record};
  EXPECT_EQ(slots, expected);
  EXPECT_EQ(read_saved_games(slots, file), SavesReading::read);
  EXPECT_EQ(slots, expected);
}

TEST_F(SavesFileTest, DeletingTheLastGameRemovesTheFile) {
  ASSERT_TRUE(save(1, "a", "b"));
  ASSERT_TRUE(fs::exists(path()));
  EXPECT_TRUE(remove(1));
  EXPECT_FALSE(fs::exists(path()));
  EXPECT_EQ(slots, SaveSlots{});
  EXPECT_EQ(read_saved_games(slots, file), SavesReading::no_file);
}

// One slot's line changes; every other line is kept as it is found in the file when the change
// is made, and what follows the ninth line byte for byte.
TEST_F(SavesFileTest, ChangesOneLineAndKeepsEveryOtherByte) {
  for (const testing::WriteCase& c : testing::write_cases()) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove(path(), ignored);
    if (c.before) {
      read(*c.before);
    } else {
      read_saved_games(slots, file);
    }
    ASSERT_TRUE(write_saved_games(slots, file, c.slot, c.game));
    EXPECT_EQ(fs::exists(path()), c.after.has_value());
    if (c.after) {
      EXPECT_EQ(read_bytes(path()), *c.after);
    }
    EXPECT_EQ(slots, slots_read_again()) << "the slots show the file as it now is";
    EXPECT_EQ(other_files({"vaurel.sauv"}), std::vector<std::string>{});
  }
}

TEST_F(SavesFileTest, DeletingTheLastGameRemovesTheFileWhenOnlyEmptySlotsFollowADamagedLine) {
  ASSERT_EQ(read("broken\n" + hashes(8)), SavesReading::unreadable);
  ASSERT_TRUE(save(1, "new", "1"));
  ASSERT_TRUE(remove(1));
  EXPECT_FALSE(fs::exists(path()));
}

// Two copies of the game share the file: each change is made on the file as the other left it.
TEST_F(SavesFileTest, TwoCopiesKeepEachOthersGames) {
  read("one#1\n" + hashes(8));
  SaveSlots other;
  read_saved_games(other, file);
  ASSERT_TRUE(save(6, "six", "6"));
  ASSERT_TRUE(write_saved_games(other, file, 7, SavedGame{"seven", "7"}));
  EXPECT_EQ(read_bytes(path()), "one#1\n" + hashes(4) + "six#6\nseven#7\n#\n#\n");
  EXPECT_EQ(other, slots_read_again());
  ASSERT_TRUE(remove(1));  // this copy has not seen "seven" yet
  EXPECT_EQ(read_bytes(path()), hashes(5) + "six#6\nseven#7\n#\n#\n");
  EXPECT_EQ(slots, slots_read_again());
}

// A game the player has not seen is never replaced nor deleted: the slot list shows it first.
TEST_F(SavesFileTest, AnotherCopysGameInTheChosenSlotIsKept) {
  read("one#1\n" + hashes(8));
  SaveSlots other = slots;
  ASSERT_TRUE(save(3, "mine", "3"));
  const std::string now = read_bytes(path());
  EXPECT_FALSE(write_saved_games(other, file, 3, SavedGame{"theirs", "3"}));
  EXPECT_EQ(read_bytes(path()), now);
  EXPECT_EQ(other, slots_read_again()) << "the other copy's list now shows the game";
  ASSERT_TRUE(save(1, "replaced", "1"));
  other[1] = SavedGame{"one", "1"};  // as that copy last saw it
  EXPECT_FALSE(write_saved_games(other, file, 1, std::nullopt));
  EXPECT_EQ(read_bytes(path()), "replaced#1\n#\nmine#3\n" + hashes(6));
  // A game already deleted by the other copy is gone: nothing left to do.
  ASSERT_TRUE(remove(3));
  other[3] = SavedGame{"mine", "3"};
  EXPECT_TRUE(write_saved_games(other, file, 3, std::nullopt));
  EXPECT_EQ(read_bytes(path()), "replaced#1\n" + hashes(8));
}

// Where the folder is kept elsewhere as well (the browser page, whose tabs each keep a copy), a
// change first brings it back from there: another copy's game stored there meanwhile is kept.
TEST_F(SavesFileTest, AChangeStartsFromTheFolderKeptElsewhere) {
  read(hashes(9));
  std::vector<std::string> calls;
  file.folder_to_change = [&] {
    calls.push_back("take");
    write_bytes(path(), "theirs#1\n" + hashes(8));  // what another tab stored meanwhile
    return true;
  };
  file.folder_changed = [&] {
    calls.push_back("store " + read_bytes(path()));
    return true;
  };
  ASSERT_TRUE(save(2, "mine", "2"));
  const std::string both = "theirs#1\nmine#2\n" + hashes(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"take", "store " + both}));
  EXPECT_EQ(slots, slots_read_again()) << "the list shows the other tab's game";
  // Not brought back: nothing is changed, and the folder is let go all the same.
  calls.clear();
  file.folder_to_change = [&] {
    calls.push_back("take");
    return false;
  };
  EXPECT_FALSE(save(3, "lost", "3"));
  EXPECT_EQ(calls, (std::vector<std::string>{"take", "store " + both}));
}

TEST_F(SavesFileTest, FileReplacedOrRemovedMeanwhile) {
  read("one#1\n" + hashes(8));
  write_bytes(path(), "#\ncopied#2\n#\nback#4\n" + hashes(5) + "notes\n");
  ASSERT_TRUE(save(5, "five", "5"));
  EXPECT_EQ(read_bytes(path()), "#\ncopied#2\n#\nback#4\nfive#5\n" + hashes(4) + "notes\n");
  fs::remove(path());
  ASSERT_TRUE(save(8, "eight", "8"));
  EXPECT_EQ(read_bytes(path()), hashes(7) + "eight#8\n#\n");
  SaveSlots expected;
  expected[8] = SavedGame{"eight", "8"};
  EXPECT_EQ(slots, expected);
}

// What the file's bytes are not needed for is streamed through, never held.
TEST_F(SavesFileTest, TwentyMegabytesOfLineEnds) {
  const std::size_t size = 20'000'000;
  write_bytes(path(), std::string(size, '\n'));
  EXPECT_EQ(read_saved_games(slots, file), SavesReading::unreadable);
  EXPECT_EQ(fs::file_size(path()), size);
  ASSERT_TRUE(save(1, "un", "1"));
  EXPECT_EQ(fs::file_size(path()), size + 4);
  const std::string bytes = read_bytes(path());
  EXPECT_EQ(bytes.substr(0, 5), "un#1\n");
  EXPECT_EQ(bytes.find_first_not_of('\n', 5), std::string::npos);
  ASSERT_TRUE(remove(1));
  EXPECT_FALSE(fs::exists(path())) << "nothing but empty lines was left";
}

// The bytes of big files are judged and copied in chunks, never held: reading or changing the
// file raises the peak memory by little more than its first nine lines, whatever its size.
TEST_F(SavesFileTest, BigFilesTakeLittleMemory) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    SavesReading reading;
    bool saved;
  };
  const std::vector<Case> cases = {
      {"a 300 MB sparse file: one line of NUL bytes",
       [](const fs::path& p) {
         write_bytes(p, "");
         fs::resize_file(p, 300'000'000);
       },
       SavesReading::unreadable, false},
      {"a 10 MB line", [](const fs::path& p) { write_bytes(p, std::string(10'000'000, 'x')); },
       SavesReading::unreadable, false},
      {"20 MB of line ends, copied after the new first line",
       [](const fs::path& p) { write_bytes(p, std::string(20'000'000, '\n')); }, SavesReading::unreadable,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(path());
    const testing::ChildReport report = testing::run_in_child([&]() -> testing::ChildReport {
      SavesReading reading = SavesReading::no_file;
      bool saved = false;
      const long long growth = testing::peak_memory_growth([&] {
        reading = read_saved_games(slots, file);
        saved = save(1, "un", "1");
      });
      return {0, std::to_string(static_cast<int>(reading)) + " " + std::to_string(saved) + " " +
                     std::to_string(growth)};
    });
    int reading = -1;
    int saved = -1;
    long long growth = 0;
    ASSERT_EQ(std::sscanf(report.text.c_str(), "%d %d %lld", &reading, &saved, &growth), 3) << report.text;
    ASSERT_GE(growth, 0) << "the peak memory could not be reset";
    std::printf("%s: the peak memory grew by %.2f MB\n", c.what, static_cast<double>(growth) / 1e6);
    EXPECT_EQ(reading, static_cast<int>(c.reading));
    EXPECT_EQ(saved, c.saved ? 1 : 0);
    EXPECT_LT(growth, 8 << 20);
    fs::remove(path());
  }
}

// A file or a link someone put under the very name the game tries first for its new file is
// passed by, never opened nor followed, and the file is still replaced in one step.
TEST_F(SavesFileTest, PlantedTemporaryNamesArePassedBy) {
  file.temporary_tag = [] { return std::string("planted"); };
  const fs::path planted = folder.path / "vaurel.sauv.planted-0.tmp";
  const auto link_target = [&] {
    std::error_code none;
    return fs::read_symlink(planted, none);
  };
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"a link to another file",
       [&] {
         write_bytes(folder.path / "precious", "precious");
         fs::create_symlink("precious", planted);
       },
       [&] {
         EXPECT_EQ(link_target(), "precious");
         EXPECT_EQ(read_bytes(folder.path / "precious"), "precious");
       }},
      {"a link to nothing", [&] { fs::create_symlink("made", planted); },
       [&] {
         EXPECT_EQ(link_target(), "made");
         EXPECT_FALSE(fs::exists(folder.path / "made"));
       }},
      {"a file", [&] { write_bytes(planted, "someone's"); },
       [&] { EXPECT_EQ(read_bytes(planted), "someone's"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder.path);
    fs::create_directory(folder.path);
    read("one#1\n" + hashes(8));
    c.plant();
    struct stat before {};
    ASSERT_EQ(::stat(path().c_str(), &before), 0);
    ASSERT_TRUE(save(2, "deux", "2"));
    EXPECT_EQ(read_bytes(path()), "one#1\ndeux#2\n" + hashes(7));
    struct stat after {};
    ASSERT_EQ(::lstat(path().c_str(), &after), 0);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the old one's place";
    c.check();
    EXPECT_EQ(other_files({"vaurel.sauv", "vaurel.sauv.planted-0.tmp", "precious"}),
              std::vector<std::string>{});
  }
}

struct FileIdentity {
  fs::file_type type;
  std::uintmax_t size;
  std::int64_t modified;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity identity(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {fs::file_type::not_found, 0, 0};
  return {fs::status(path).type(), static_cast<std::uintmax_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

// Files the game cannot read, whatever their size or kind: the reading fails at once, without
// waiting and with little memory, and nothing replaces or removes them.
TEST_F(SavesFileTest, FilesThatCannotBeReadAreLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const auto sized = [](std::size_t size, char byte) {
    return [=](const fs::path& p) { write_bytes(p, std::string(size, byte)); };
  };
  const std::vector<Case> cases = {
      {"a 300 MB sparse file",
       [](const fs::path& p) {
         write_bytes(p, "");
         fs::resize_file(p, 300'000'000);
       }},
      {"a 10 MB line", sized(10'000'000, 'x')},
      {"1 MB of NUL bytes", sized(1'000'000, '\0')},
      {"a directory", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"a link to a directory",
       [](const fs::path& p) {
         fs::create_directory(p.parent_path() / "folder");
         fs::create_symlink("folder", p);
       }},
      {"a link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(path());
    c.make(path());
    const FileIdentity before = identity(path());
    const fs::file_type kind = fs::symlink_status(path()).type();
    slots[2] = SavedGame{"shown", "2"};
    EXPECT_EQ(read_saved_games(slots, file), SavesReading::unreadable);
    EXPECT_EQ(slots, SaveSlots{});
    EXPECT_FALSE(save(1, "un", "1"));
    slots[3] = SavedGame{"shown", "3"};
    const SaveSlots shown = slots;
    EXPECT_FALSE(remove(3));
    EXPECT_EQ(slots, shown) << "nothing was read to show";
    EXPECT_EQ(identity(path()), before);
    EXPECT_EQ(fs::symlink_status(path()).type(), kind);
    EXPECT_EQ(other_files({"vaurel.sauv", "folder"}), std::vector<std::string>{});
  }
}

// Root writes anywhere: the file is made a directory after it was read.
TEST_F(SavesFileTest, FailedWriteLeavesWhatStandsThere) {
  read("#\nold#1/2\n" + hashes(7));
  fs::remove(path());
  fs::create_directories(path() / "inside");
  const SaveSlots shown = slots;
  EXPECT_FALSE(save(3, "new", "3/4"));
  EXPECT_FALSE(remove(2));
  EXPECT_EQ(slots, shown);
  EXPECT_TRUE(fs::is_directory(path() / "inside"));
  EXPECT_EQ(other_files({"vaurel.sauv"}), std::vector<std::string>{});
}

// A file of another owner keeps its owner, group and mode. Only root can make such a file.
TEST_F(SavesFileTest, AFileKeepsItsOwner) {
  if (!testing::running_as_root()) GTEST_SKIP() << "needs root to give the file to another user";
  const auto player = testing::ordinary_player();
  ASSERT_TRUE(player);
  read("one#1\n" + hashes(8));
  testing::hand_over(path(), *player);
  fs::permissions(path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(save(2, "deux", "2"));
  struct stat status {};
  ASSERT_EQ(::stat(path().c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, player->uid);
  EXPECT_EQ(status.st_gid, player->gid);
  EXPECT_EQ(status.st_mode & 07777, 0640U);
  EXPECT_EQ(read_bytes(path()), "one#1\ndeux#2\n" + hashes(7));
}

// The player's protections, as an ordinary player (root ignores them).
TEST_F(SavesFileTest, PlayersProtectionsAreRespected) {
  const auto player = testing::ordinary_player();
  ASSERT_TRUE(player);
  const std::string two_games = "one#1\n#\nthree#3\n" + hashes(6) + "tenth\n";
  struct Case {
    const char* what;
    // Makes the files in the folder (the saves file holds two_games) as the test's own user.
    std::function<void(const fs::path& folder)> prepare;
    bool save_succeeds;
    std::string after_save;  // the saves file's bytes, followed if it is a link
    bool delete_succeeds;
    std::string after_delete;
    std::function<void(const fs::path& folder)> check;
  };
  const std::string saved = "one#1\nun nom de trente lettres et plus#2\nthree#3\n" + hashes(6) + "tenth\n";
  const std::string deleted = "#\nun nom de trente lettres et plus#2\nthree#3\n" + hashes(6) + "tenth\n";
  const auto mode_of = [](const fs::path& p) {
    struct stat status {};
    ::stat(p.c_str(), &status);
    return status.st_mode & 07777;
  };
  const std::vector<Case> cases = {
      {"a read-only file", [](const fs::path& f) { ::chmod((f / "vaurel.sauv").c_str(), 0444); }, false,
       two_games, false, two_games, [&](const fs::path& f) { EXPECT_EQ(mode_of(f / "vaurel.sauv"), 0444U); }},
      {"a file of mode 600", [](const fs::path& f) { ::chmod((f / "vaurel.sauv").c_str(), 0600); }, true,
       saved, true, deleted, [&](const fs::path& f) { EXPECT_EQ(mode_of(f / "vaurel.sauv"), 0600U); }},
      {"a link to a file elsewhere",
       [&](const fs::path& f) {
         fs::create_directory(f / "synced");
         fs::rename(f / "vaurel.sauv", f / "synced" / "games");
         fs::create_symlink("synced/games", f / "vaurel.sauv");
         testing::hand_over(f / "synced", *player);
         testing::hand_over(f / "synced" / "games", *player);
       },
       true, saved, true, deleted,
       [](const fs::path& f) {
         EXPECT_EQ(fs::read_symlink(f / "vaurel.sauv"), "synced/games");
         EXPECT_EQ(std::distance(fs::directory_iterator(f / "synced"), fs::directory_iterator()), 1);
       }},
      {"a read-only folder with a writable file: written where it stands",
       [](const fs::path& f) { ::chmod(f.c_str(), 0555); }, true, saved, true, deleted,
       [&](const fs::path& f) { EXPECT_EQ(mode_of(f / "vaurel.sauv"), 0644U); }},
  };
  std::vector<std::string> ran;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder place;
    const fs::path f = place.path;
    write_bytes(f / "vaurel.sauv", two_games);
    ::chmod((f / "vaurel.sauv").c_str(), 0644);
    testing::hand_over(f / "vaurel.sauv", *player);
    c.prepare(f);
    for (const auto& entry : fs::directory_iterator(f)) testing::hand_over(entry.path(), *player);
    testing::hand_over(f, *player);
    std::string why_not;
    const std::optional<std::string> results = testing::run_as_player(
        *player,
        [&] {
          SavesFile player_file{f};
          SaveSlots player_slots;
          std::string out =
              read_saved_games(player_slots, player_file) == SavesReading::read ? "read " : "unread ";
          const bool save_ok = write_saved_games(player_slots, player_file, 2,
                                                 SavedGame{"un nom de trente lettres et plus", "2"});
          out += save_ok ? "saved " : "not saved ";
          out +=
              read_bytes(f / "vaurel.sauv") == (save_ok ? saved : two_games) ? "as expected " : "otherwise ";
          out += write_saved_games(player_slots, player_file, 1, std::nullopt) ? "deleted" : "not deleted";
          return out;
        },
        why_not);
    ::chmod(f.c_str(), 0755);
    if (!results) GTEST_SKIP() << "cannot run as an ordinary player: " << why_not;
    ran.push_back(c.what);
    EXPECT_EQ(*results, std::string("read ") + (c.save_succeeds ? "saved " : "not saved ") + "as expected " +
                            (c.delete_succeeds ? "deleted" : "not deleted"));
    EXPECT_EQ(read_bytes(f / "vaurel.sauv"), c.delete_succeeds ? c.after_delete : c.after_save);
    c.check(f);
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(f)) others.push_back(entry.path().filename().string());
    std::sort(others.begin(), others.end());
    for (const std::string& name : others) {
      EXPECT_TRUE(name == "vaurel.sauv" || name == "synced") << "left behind: " << name;
    }
  }
  std::printf("ran as %s: %zu cases\n", testing::running_as_root() ? "nobody" : "the test's user",
              ran.size());
}

// In a read-only folder the file is written where it stands: its bytes after the ninth line move
// when the first nine lines grow or shrink.
TEST_F(SavesFileTest, WrittenWhereItStandsTheRestMoves) {
  std::string rest;
  for (int i = 0; i < 30'000; ++i) rest += "line " + std::to_string(i) + "\n";  // several chunks
  write_bytes(path(), "one#1\n" + hashes(8) + rest);
  const std::string longer =
      "one#1\n" + std::string(30, 'x') + "#" + evening_record + "\n" + hashes(7) + rest;
  std::string why_not;
  const std::optional<std::string> results = in_read_only_folder(
      [&] {
        SaveSlots player_slots;
        read_saved_games(player_slots, file);
        std::string out;
        out += write_saved_games(player_slots, file, 2, SavedGame{std::string(30, 'x'), evening_record})
                   ? "1"
                   : "0";
        out += read_bytes(path()) == longer ? "1" : "0";
        out += write_saved_games(player_slots, file, 1, std::nullopt) ? "1" : "0";
        out += write_saved_games(player_slots, file, 2, std::nullopt) ? "1" : "0";
        return out;
      },
      why_not);
  if (!results) GTEST_SKIP() << "cannot run as an ordinary player: " << why_not;
  EXPECT_EQ(*results, "1111");
  EXPECT_EQ(read_bytes(path()), hashes(9) + rest);
}

// In a read-only folder the last game cannot go with its file: the deletion fails, truthfully.
TEST_F(SavesFileTest, ReadOnlyFolderKeepsTheLastGame) {
  const std::string one_game = "one#1\n" + hashes(8);
  write_bytes(path(), one_game);
  std::string why_not;
  const std::optional<std::string> results = in_read_only_folder(
      [&] {
        SaveSlots player_slots;
        read_saved_games(player_slots, file);
        const bool deleted = write_saved_games(player_slots, file, 1, std::nullopt);
        return std::string(deleted ? "deleted" : "kept") + (player_slots[1] ? " shown" : " not shown");
      },
      why_not);
  if (!results) GTEST_SKIP() << "cannot run as an ordinary player: " << why_not;
  EXPECT_EQ(*results, "kept shown");
  EXPECT_EQ(read_bytes(path()), one_game);
}

}  // namespace
}  // namespace vaurel
