// The saved-games file's text on plain strings: no file is touched.
#include "saves/saves_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "saves_cases.h"

namespace vaurel {
namespace {

using testing::hashes;

// The slots a text gives, as start-up reads them: none when a line is too long to be read.
bool read_text(std::string_view bytes, SaveSlots& slots) {
  const FirstLines first = first_lines(bytes);
  if (first.too_long) {
    slots = SaveSlots{};
    return false;
  }
  return slots_from_lines(first.lines, slots);
}

TEST(SavesText, ReadingCases) {
  for (const testing::ReadCase& c : testing::read_cases()) {
    SCOPED_TRACE(c.what);
    SaveSlots slots;
    slots[3] = SavedGame{"left", "over"};
    EXPECT_EQ(read_text(c.content, slots), c.succeeds);
    SaveSlots expected;
    for (const auto& [k, game] : c.games) expected[static_cast<std::size_t>(k)] = game;
    EXPECT_EQ(slots, expected);
  }
}

// The file's bytes come in chunks of any size: cut anywhere, they give the same lines, and the
// bytes after the ninth line are judged the same.
TEST(SavesText, ChunksCutAnywhere) {
  std::vector<std::string> texts;
  for (const testing::ReadCase& c : testing::read_cases()) texts.push_back(c.content);
  for (const testing::WriteCase& c : testing::write_cases()) texts.push_back(c.before.value_or(""));
  for (const std::string& text : texts) {
    const FirstLines whole = first_lines(text);
    RestScan whole_rest;
    scan_rest(whole_rest, std::string_view(text).substr(static_cast<std::size_t>(whole.length)));
    for (const std::size_t chunk : {1, 2, 3, 5, 64}) {
      SCOPED_TRACE(::testing::PrintToString(text) + " in chunks of " + std::to_string(chunk));
      FirstLines first;
      std::size_t at = 0;
      for (; at < text.size() && !first_lines_done(first); at += chunk) {
        take_bytes(first, std::string_view(text).substr(at, chunk));
      }
      if (at >= text.size()) end_of_bytes(first);
      EXPECT_EQ(first.too_long, whole.too_long);
      if (whole.too_long) continue;
      EXPECT_EQ(first.lines, whole.lines);
      EXPECT_EQ(first.length, whole.length);
      RestScan rest;
      for (std::size_t from = static_cast<std::size_t>(first.length); from < text.size(); from += chunk) {
        scan_rest(rest, std::string_view(text).substr(from, chunk));
      }
      EXPECT_EQ(rest_holds_something(rest), rest_holds_something(whole_rest));
    }
  }
}

// What the file becomes when a player who has just read it changes one slot: its new bytes, or
// nothing when it is to be removed.
std::optional<std::string> after_change(const testing::WriteCase& c, SaveSlots& shown_after) {
  const std::string before = c.before.value_or("");
  const FirstLines first = first_lines(before);
  SaveSlots shown;
  slots_from_lines(first.lines, shown);
  SlotChange change = change_slot(first.lines, shown, static_cast<std::size_t>(c.slot), c.game);
  EXPECT_EQ(change.outcome, SlotChange::write);
  EXPECT_EQ(change.found, shown);
  shown_after = change.changed;
  const std::string_view rest = std::string_view(before).substr(static_cast<std::size_t>(first.length));
  RestScan scan;
  scan_rest(scan, rest);
  if (only_empty_slots(change.lines) && !rest_holds_something(scan)) return std::nullopt;
  return lines_text(change.lines) + std::string(rest);
}

TEST(SavesText, ChangesOneLineAndKeepsEveryOtherByte) {
  for (const testing::WriteCase& c : testing::write_cases()) {
    SCOPED_TRACE(c.what);
    SaveSlots shown;
    const std::optional<std::string> after = after_change(c, shown);
    EXPECT_EQ(after, c.after);
    SaveSlots again;
    read_text(after.value_or(""), again);
    EXPECT_EQ(shown, again) << "the slots show the file as it now is";
  }
}

// Another copy of the game changed the file since this one read it.
TEST(SavesText, ChangesMadeMeanwhile) {
  const std::vector<std::string> found = {"theirs#1", "#", "mine#2", "#", "#", "#", "#", "#", "#"};
  SaveSlots shown;
  shown[3] = SavedGame{"mine", "2"};
  const SavedGame game{"new", "3"};

  const SlotChange taken = change_slot(found, shown, 1, game);
  EXPECT_EQ(taken.outcome, SlotChange::taken) << "a game this player has not seen is not replaced";
  EXPECT_EQ(taken.found[1], (SavedGame{"theirs", "1"}));
  EXPECT_EQ(change_slot(found, shown, 1, std::nullopt).outcome, SlotChange::taken) << "nor deleted";

  const SlotChange gone = change_slot(found, shown, 2, std::nullopt);
  EXPECT_EQ(gone.outcome, SlotChange::already_done);
  EXPECT_EQ(gone.found, taken.found);

  const SlotChange replaced = change_slot(found, shown, 3, game);
  EXPECT_EQ(replaced.outcome, SlotChange::write);
  EXPECT_EQ(lines_text(replaced.lines), "theirs#1\n#\nnew#3\n" + hashes(6));
  EXPECT_EQ(replaced.changed[1], (SavedGame{"theirs", "1"})) << "the other copy's game is shown";
}

}  // namespace
}  // namespace vaurel
