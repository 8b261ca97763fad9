// The saved-games file as players meet it, the whole program on the headless platform: files the
// game does not understand, a file changed while the game runs, two copies of the game at once,
// and files too big to read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../saves/temp_folder.h"
#include "../support/child_process.h"
#include "program_run.h"
#include "saves/game_record.h"
#include "ui/latin1.h"

namespace vaurel {
namespace {

using testing::DrivenPlatform;
using testing::Program;
using testing::ProgramRun;
using testing::read_bytes;
using testing::write_bytes;

constexpr unsigned char enter = 13;
constexpr unsigned char escape = 27;
constexpr const char* saves = "vaurel.sauv";

constexpr const char* prepared_record =
    "86-0-0-4-0-0/17-0-0-10-1/1-4-8-10-0/2-4-8-10-0/3-4-8-10-0/5-4-8-10-0/0/1/86.1/4/0";

std::string hashes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "#\n";
  return text;
}

// Sets up a new game with the starting configuration and leaves it with Escape at its first prompt.
void start_a_new_game(Program& p) {
  p.click_menu_entry(1);
  p.key(enter);
  p.key(escape);
}

// Saves the game in progress into an empty slot under a name, from the main menu.
void save_into(Program& p, char slot, std::string_view name) {
  p.click_menu_entry(3);
  p.key(static_cast<unsigned char>(slot));
  p.type(name);
  p.key(enter);
}

// A file written with CR line ends is one line to the game: a save into slot 2 keeps that line,
// five games and all, byte for byte.
TEST(SavesScenario, CrOnlyFileKeepsItsFiveGames) {
  ProgramRun p;
  std::string five;
  for (char c = 'a'; c <= 'e'; ++c) five += std::string(1, c) + "#" + prepared_record + "\r";
  write_bytes(saves, five);
  p.click(500, 300);
  start_a_new_game(p);
  save_into(p, '2', "Soir");
  p.click_menu_entry(5);
  p.run();
  ASSERT_EQ(p.exit_status, 0);
  // The line's own last CR is kept behind a CR LF, so that the line reads back the same.
  EXPECT_EQ(read_bytes(saves), five + "\r\nSoir#" + encode_game_record(p.game) + "\n" + hashes(7));
}

// A line with a second "#" and the lines after the ninth survive a save into another slot.
TEST(SavesScenario, LinesTheGameDoesNotReadSurviveASave) {
  ProgramRun p;
  const std::string first = std::string("notes#") + prepared_record + "#gardé à part\n";
  const std::string rest = "dixième ligne\r\n\r\nonzième, sans fin de ligne";
  write_bytes(saves, first + "Poursuite#" + prepared_record + "\n" + hashes(7) + rest);
  p.click(500, 300);
  p.click_menu_entry(2);
  p.key('2');
  p.key('c');
  p.key(escape);
  save_into(p, '5', "Suite");
  p.click_menu_entry(5);
  p.run();
  ASSERT_EQ(p.exit_status, 0);
  EXPECT_EQ(read_bytes(saves), first + "Poursuite#" + prepared_record + "\n#\n#\nSuite#" + prepared_record +
                                   "\n" + hashes(4) + rest);
}

// The player copies an older "vaurel.sauv" back while the game runs: the next save keeps its games.
TEST(SavesScenario, FileReplacedWhileTheGameRunsKeepsItsGames) {
  ProgramRun p;
  write_bytes(saves, "Poursuite#" + std::string(prepared_record) + "\n" + hashes(8));
  const std::string copied_back = "#\n#\nancienne#" + std::string(prepared_record) + "\n" + hashes(6);
  p.click(500, 300);
  p.click_menu_entry(2);
  p.key('1');
  p.key('c');
  p.key(escape);
  bool replaced = false;
  p.platform.driver = [&](DrivenPlatform&) {
    if (replaced) return;
    replaced = true;
    write_bytes(saves, copied_back);
    save_into(p, '7', "Nouvelle");
    p.click_menu_entry(5);
  };
  p.run();
  ASSERT_EQ(p.exit_status, 0);
  EXPECT_EQ(read_bytes(saves), "#\n#\nancienne#" + std::string(prepared_record) + "\n" + hashes(3) +
                                   "Nouvelle#" + prepared_record + "\n#\n#\n");
  SaveSlots expected;
  expected[3] = SavedGame{"ancienne", prepared_record};
  expected[7] = SavedGame{"Nouvelle", prepared_record};
  EXPECT_EQ(p.slots, expected) << "the slot list shows the file as the save found it";
}

// Whose turn it is among two copies of the game; a copy that has quit never blocks the other.
struct Turns {
  std::mutex mutex;
  std::condition_variable changed;
  int turn = 0;
  std::array<bool, 2> done{};

  void wait_for(int me) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return turn == me || done[static_cast<std::size_t>(1 - me)]; });
  }
  void hand_over(int me) {
    const std::lock_guard lock(mutex);
    turn = 1 - me;
    changed.notify_all();
  }
  void finish(int me) {
    const std::lock_guard lock(mutex);
    done[static_cast<std::size_t>(me)] = true;
    turn = 1 - me;
    changed.notify_all();
  }
};

// Two copies started from the same folder, each having read the file, save in turn into
// different slots: both games are in the file.
TEST(SavesScenario, TwoCopiesSavingInTurnKeepBothGames) {
  testing::WorkingFolder folder;
  write_bytes(saves, "Poursuite#" + std::string(prepared_record) + "\n" + hashes(8));
  std::array<Program, 2> copies;
  Turns turns;
  // Each copy's steps, one per turn; before each, the copy has read the file and waits at the menu.
  const std::array<std::vector<std::function<void(Program&)>>, 2> steps = {{
      {[](Program& p) { p.click(500, 300); },
       [](Program& p) {
         start_a_new_game(p);
         save_into(p, '6', "Copie A");
       },
       [](Program& p) { p.click_menu_entry(5); }},
      {[](Program& p) { p.click(500, 300); },
       [](Program& p) {
         start_a_new_game(p);
         save_into(p, '7', "Copie B");
       },
       [](Program& p) { p.click_menu_entry(5); }},
  }};
  std::array<std::size_t, 2> next{};
  std::array<std::string, 2> records;
  const auto play = [&](int me) {
    const auto m = static_cast<std::size_t>(me);
    Program& p = copies[m];
    p.platform.driver = [&, me, m](DrivenPlatform&) {
      turns.hand_over(me);
      turns.wait_for(me);
      if (next[m] < steps[m].size()) steps[m][next[m]++](p);
    };
    turns.wait_for(me);
    p.run();
    records[m] = encode_game_record(p.game);
    turns.finish(me);
  };
  std::thread second(play, 1);
  play(0);
  second.join();

  ASSERT_EQ(copies[0].exit_status, 0);
  ASSERT_EQ(copies[1].exit_status, 0);
  EXPECT_EQ(read_bytes(saves), "Poursuite#" + std::string(prepared_record) + "\n" + hashes(4) + "Copie A#" +
                                   records[0] + "\nCopie B#" + records[1] + "\n#\n#\n");
}

// Files too big to read: start-up says the file could not be read and leaves it as it was, and
// the reading takes little memory: its peak stays within a few megabytes of a start-up that reads
// a file of nine short lines.
TEST(SavesScenario, HugeFilesGiveTheWelcomeInLittleMemory) {
  const std::vector<std::uint32_t> unreadable = testing::welcome_screen(SavesReading::unreadable);
  const std::vector<std::uint32_t> read = testing::welcome_screen(SavesReading::read);
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"nine short lines",
       [] { write_bytes(saves, "un#" + std::string(prepared_record) + "\n" + hashes(8)); }},
      {"a 300 MB sparse file",
       [] {
         write_bytes(saves, "");
         std::filesystem::resize_file(saves, 300'000'000);
       }},
      {"20 MB of line ends", [] { write_bytes(saves, std::string(20'000'000, '\n')); }},
  };
  long long reference = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WorkingFolder folder;
    c.make();
    struct stat before {};
    ASSERT_EQ(::stat(saves, &before), 0);
    const testing::ChildReport report = testing::run_in_child([&]() -> testing::ChildReport {
      Program p;
      const long long growth = testing::peak_memory_growth([&] {
        p.run();  // ends at the click awaited under the welcome text
      });
      const int shown = p.platform.inner.frame == read ? 1 : p.platform.inner.frame == unreadable ? 2 : 0;
      return {0, std::to_string(shown) + " " + std::to_string(growth)};
    });
    ASSERT_EQ(report.status, 0) << "start-up did not reach the welcome: " << report.text;
    int shown = 0;
    long long growth = 0;
    ASSERT_EQ(std::sscanf(report.text.c_str(), "%d %lld", &shown, &growth), 2);
    ASSERT_GE(growth, 0) << "the peak memory could not be reset";
    std::printf("%s: the start-up's peak memory grew by %.1f MB\n", c.what,
                static_cast<double>(growth) / 1e6);
    if (&c == &cases.front()) {
      EXPECT_EQ(shown, 1) << "the welcome says the games were read";
      reference = growth;
      continue;
    }
    EXPECT_EQ(shown, 2) << "the welcome says the file could not be read";
    EXPECT_LT(growth, reference + (8 << 20));
    struct stat after {};
    ASSERT_EQ(::stat(saves, &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  }
}

}  // namespace
}  // namespace vaurel
