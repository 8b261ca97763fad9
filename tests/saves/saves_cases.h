// The saved-games file's cases of reading and of changing one slot, tried on plain strings by the
// tests of its text and on real files by the tests of the file.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "saves/save_slots.h"
#include "saves/saves_text.h"

namespace vaurel::testing {

// A complete record that can be decoded, for tests that need a slot with a real game. Most cases
// below use short texts such as "rec", as reading the file does not check what a record says.
inline const std::string evening_record =
    "64-3-2-2-3-2/12-4-7-8-1/140-3-8-9-1/33-4-6-10-2/90-4-8-10-0/170-4-8-10-0/1/1/63.1-64.2-79.1/4/0";

// Lines of empty slots, each with its LF. The cases use it to reach the nine lines a complete file
// has.
inline std::string hashes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "#\n";
  return text;
}

struct ReadCase {
  const char* what;
  std::string content;
  bool succeeds;
  // Also filled when the reading fails: the games found before a damaged line count, those after
  // it do not. A line that is too long is different, as it leaves no game at all.
  std::vector<std::pair<int, SavedGame>> games;  // every other slot is empty
};

inline std::vector<ReadCase> read_cases() {
  const std::string seven = hashes(7);
  // Two bytes short of the limit, so that "#r" brings the line exactly to it and "#rx" one byte
  // past it. The CR before a LF does not count.
  const std::string longest_line(longest_read_line - 2, 'n');
  return {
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
      {"the longest line read, and its CR",
       "#\n" + longest_line + "#r\r\n" + seven,
       true,
       {{2, {longest_line, "r"}}}},
      {"a line one byte longer: the file cannot be read",
       "a#b\n" + longest_line + "#rx\r\n" + seven,
       false,
       {}},
      {"a last line one byte longer, without its line end", "#\n" + seven + longest_line + "#rx", false, {}},
  };
}

// One slot's line changes; every other line is kept as it is found in the file when the change
// is made, and what follows the ninth line byte for byte.
struct WriteCase {
  const char* what;
  // Nothing and an empty text differ: the first means that there is no file, the second a file
  // without bytes.
  std::optional<std::string> before;  // nothing: no file
  int slot;
  std::optional<SavedGame> game;     // nothing: the slot is emptied
  // The file goes when the change leaves no line, after the ninth included, that holds more than
  // "#".
  std::optional<std::string> after;  // nothing: the file is removed
};

inline std::vector<WriteCase> write_cases() {
  const std::string damaged = "a#1\r\n#\r\nb#2\r\nbroken\r\nc#3\r\n#\r\nd#4\r\n#\r\ne#5\r\n";
  const SavedGame game{"new", "7"};
  // A CR is part of a line unless a LF follows it. The file with CR alone is therefore a single
  // line ending in CR, written back with CR LF after it, and a last "#\r" after the ninth line is
  // more than "#" and keeps the file.
  return {
      {"CR LF lines become LF lines; what follows the ninth is kept as it is",
       "a#1\r\n" + std::string("#\r\n#\r\n#\r\n#\r\n#\r\n#\r\n#\r\n#\r\n") + "ten\r\neleven", 2, game,
       "a#1\nnew#7\n" + hashes(7) + "ten\r\neleven"},
      {"a second # and a tenth line", "a#1#more\n" + hashes(8) + "tenth\n#\n", 3, game,
       "a#1#more\n#\nnew#7\n" + hashes(6) + "tenth\n#\n"},
      {"CR-only line ends: five games on one line", std::string("a#1\rb#2\rc#3\rd#4\re#5\r"), 2, game,
       "a#1\rb#2\rc#3\rd#4\re#5\r\r\nnew#7\n" + hashes(7)},
      {"a short file gets its nine lines", std::string("a#1\n\n"), 5, game,
       "a#1\n\n#\n#\nnew#7\n" + hashes(4)},
      {"a last line without a line end", "a#1\n" + hashes(7) + "i#9", 2, game,
       "a#1\nnew#7\n" + hashes(6) + "i#9\n"},
      {"no file: made afresh", std::nullopt, 9, game, hashes(8) + "new#7\n"},
      {"unread lines after a damaged one", damaged, 6, game,
       "a#1\n#\nb#2\nbroken\nc#3\nnew#7\nd#4\n#\ne#5\n"},
      {"filling the damaged line's slot", damaged, 4, game, "a#1\n#\nb#2\nnew#7\nc#3\n#\nd#4\n#\ne#5\n"},
      {"emptying a slot", "a#1\n#\nb#2\n" + hashes(6), 1, std::nullopt, "#\n#\nb#2\n" + hashes(6)},
      {"the last game goes, lines after a damaged one stay", std::string("only#1\nbroken\nlater#2\n"), 1,
       std::nullopt, "#\nbroken\nlater#2\n" + hashes(6)},
      {"the last game goes with the file, empty lines after the ninth included",
       "a#1\n\n" + hashes(7) + "\n#\r\n#\n", 1, std::nullopt, std::nullopt},
      {"a line ending in a CR of its own keeps it", "#\r\r\n" + hashes(7) + "i#9\r", 2, game,
       "#\r\r\nnew#7\n" + hashes(6) + "i#9\r\r\n"},
      {"a line after the ninth keeps the file", "a#1\n" + hashes(8) + "kept", 1, std::nullopt,
       hashes(9) + "kept"},
      {"a last line of \"#\" and a CR after the ninth keeps the file", "a#1\n" + hashes(8) + "#\r", 1,
       std::nullopt, hashes(9) + "#\r"},
  };
}

}  // namespace vaurel::testing
