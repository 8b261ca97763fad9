/*
 * Holds arbitrary bytes to the rules of game records and of the saved-games file. The file check
 * writes the bytes to disk, reads them into slots, passes the record of each filled slot to the
 * record check, draws the slots, changes one of them and compares the new file with a result
 * worked out separately on the whole text. The first rule broken ends a check with its message.
 * The record check needs nothing but its text, while the file check needs a folder it may write in
 * and a surface ready for drawing.
 */
#include "fuzz_bodies.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <optional>
#include <system_error>
#include <vector>

#include "model/game_state.h"
#include "saves/dialogs.h"
#include "saves/game_record.h"
#include "saves/saves_file.h"
#include "saves/saves_text.h"

namespace vaurel::testing {

namespace {

namespace fs = std::filesystem;

// Serves twice: as the state a refused record must leave alone, and as the game written into a
// slot. Its classes agree with its weights, the heavier station 5 being in class 5 and the lighter
// station 9 in class 1.
GameState game_before() {
  GameState game;
  game.fugitive = {7, 1, 2, 3, 4, 1};
  game.detectives[2].kind = computer;
  game.possible_locations = {{5, 3}, {9, 1}};
  game.location_classes = {{5, 5}, {9, 1}};
  game.moves_made = 2;
  return game;
}

// Takes long long so that ints and 64-bit weights are compared without narrowing.
bool within(long long value, long long low, long long high) { return value >= low && value <= high; }

// What the rest of the program relies on when it plays or shows a loaded game.
bool playable(const GameState& game) {
  const int most = game.limited_tickets ? 99 : 999;
  const FugitiveRecord& f = game.fugitive;
  // Stations count from 0, so 198 is the last of 199. The count of moves stops at 23 because a
  // game whose 24th move is made is over and its record is refused.
  bool ok = within(f.station, 0, 198) && within(f.metro_tickets, 0, most) && within(f.bus_tickets, 0, most) &&
            within(f.taxi_tickets, 0, most) && within(f.black_tickets, 0, 5) &&
            within(f.double_moves, 0, 2) && within(game.moves_made, 0, 23);
  bool detective_in_play = false;
  for (const DetectiveRecord& d : game.detectives) {
    ok = ok && within(d.station, 0, 198) && within(d.kind, 0, 2) && within(d.metro_tickets, 0, most) &&
         within(d.bus_tickets, 0, most) && within(d.taxi_tickets, 0, most);
    detective_in_play = detective_in_play || d.kind != absent;
  }
  ok = ok && detective_in_play;
  std::array<bool, 199> seen{};
  for (const Location& l : game.possible_locations) {
    // The range test comes before the lookup and `&&` stops at the first failure, so a station
    // such as 199 or -1 never becomes an index into `seen`.
    ok = ok && within(l.station, 0, 198) && within(l.weight, 1, 1'000'000'000) &&
         !seen[static_cast<std::size_t>(l.station)];
    if (ok) seen[static_cast<std::size_t>(l.station)] = true;
  }
  // A decode that finds no possible locations leaves the earlier classes in place, so their number
  // is compared only when there are locations.
  if (!game.possible_locations.empty())
    ok = ok && game.location_classes.size() == game.possible_locations.size();
  return ok;
}

// What a file must become when slot k's line is replaced by `line` (nothing: the file is
// removed), worked out on the whole file at once: the first nine lines without their line ends
// (a CR before the LF is none of the line), the others "#", line k replaced, each ended by a LF
// (a CR LF after a line ending in a CR of its own), then every byte after the ninth line as it was.
std::optional<std::string> expected_file(std::string_view bytes, std::size_t k, const std::string& line) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // `at` ends just past the ninth LF, or at the end of the bytes when there are fewer lines, which
  // leaves `rest` empty.
  while (lines.size() < 9 && at < bytes.size()) {
    const std::size_t end = bytes.find('\n', at);
    std::string_view text =
        bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (end != std::string_view::npos && !text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.emplace_back(text);
    at = end == std::string_view::npos ? bytes.size() : end + 1;
  }
  lines.resize(9, "#");
  lines[k - 1] = line;
  const std::string_view rest = bytes.substr(at);
  // The file is kept as soon as one line holds more than "#". The lines after the ninth count too,
  // so the search goes on into `rest` when the first nine show nothing.
  const auto nothing = [](std::string_view l) { return l.empty() || l == "#"; };
  bool something = false;
  for (const std::string& l : lines) something = something || !nothing(l);
  std::size_t from = 0;
  while (!something && from < rest.size()) {
    const std::size_t end = rest.find('\n', from);
    if (end == std::string_view::npos) {
      something = !nothing(rest.substr(from));  // no LF after it: a CR is part of it
      break;
    }
    std::string_view l = rest.substr(from, end - from);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    something = !nothing(l);
    from = end + 1;
  }
  if (!something) return std::nullopt;
  std::string out;
  // A line "a\r" is written as "a\r\r\n": the next reading takes one CR off with the LF and the
  // line keeps its own. After a bare LF that CR would be lost.
  for (const std::string& l : lines) out += l + (!l.empty() && l.back() == '\r' ? "\r\n" : "\n");
  out += rest;
  return out;
}

bool long_line_among_the_first_nine(std::string_view bytes) {
  std::size_t at = 0;
  for (int k = 0; k < 9 && at < bytes.size(); ++k) {
    // Without a LF, find gives npos and min turns it into the end of the bytes. A CR is left out
    // of the length only when a LF follows it.
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    const bool cr = end < bytes.size() && end > at && bytes[end - 1] == '\r';
    if (end - at - (cr ? 1 : 0) > longest_read_line) return true;
    at = end + 1;
  }
  return false;
}

// Nothing when the file cannot be opened, which check_saves_file takes as the file having been
// removed.
std::optional<std::string> file_bytes(const fs::path& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
  std::fclose(in);
  return bytes;
}

}  // namespace

std::string check_game_record(std::string_view text) {
  const GameState before = game_before();
  GameState game = before;
  if (!decode_game_record(game, text)) return game == before ? "" : "a refused record changed the game";
  if (!playable(game)) return "an unplayable game was accepted";
  const std::string record = encode_game_record(game);
  if (record.find_first_not_of("0123456789/-.") != std::string::npos) return "a record holds a foreign byte";
  // Starts from the same state as the first decode. A record without locations keeps the classes
  // it finds, so another starting state could show a difference the record did not make.
  GameState again = before;
  if (!decode_game_record(again, record)) return "the record of a decoded game is refused: " + record;
  if (!(again == game)) return "the record of a decoded game gives another game: " + record;
  return "";
}

std::string check_saves_file(std::string_view bytes, const fs::path& folder, Surface& s) {
  SavesFile file{folder};
  const fs::path path = saves_file_path(file);
  std::error_code ignored;
  // The same folder may serve many inputs, so the file of an earlier one goes first. That there is
  // none is no error.
  fs::remove(path, ignored);
  {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return "cannot make the file under test";
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }

  SaveSlots slots;
  if (read_saved_games(slots, file) == SavesReading::no_file) return "the file was not found";
  if (slots[0]) return "slot 0 was filled";
  for (std::size_t k = 1; k <= 9; ++k) {
    if (!slots[k]) continue;
    const SavedGame& game = *slots[k];
    // Either byte would change the meaning of the line on writing it back: a # would move the
    // border between name and record, and a LF would cut the line in two.
    if (game.name.find_first_of("#\n") != std::string::npos) return "a name holds # or a line end";
    if (game.record.find_first_of("#\n") != std::string::npos) return "a record holds # or a line end";
    if (std::string problem = check_game_record(game.record); !problem.empty()) return problem;
  }

  try {
    draw_load_list(s, slots);
    draw_save_list(s, slots);
    for (const auto& slot : slots) {
      if (slot) draw_load_choice(s, *slot);
    }
  } catch (const std::exception& e) {
    return std::string("a screen showing the slots could not be drawn: ") + e.what();
  }

  // One slot changes: chosen by the bytes, filled with a game of ours, or emptied when it holds one.
  const std::size_t k = bytes.empty() ? 1 : 1 + static_cast<unsigned char>(bytes.back()) % 9;
  std::optional<SavedGame> game;
  // An empty slot is filled whatever the length. A filled one is replaced when the length is even
  // and emptied when it is odd. A file ending in a LF, byte 10, changes slot 1 + 10 % 9 = 2.
  if (!slots[k] || bytes.size() % 2 == 0)
    game = SavedGame{"Partie du soir", encode_game_record(game_before())};
  // A successful write also updates `slots`, so the state before it is kept to show that a refused
  // write changed nothing.
  const SaveSlots shown = slots;
  const bool long_line = long_line_among_the_first_nine(bytes);
  const bool written = write_saved_games(slots, file, static_cast<int>(k), game);
  if (long_line) {
    if (written) return "a file with a line too long was written";
    if (file_bytes(path) != std::string(bytes)) return "a file that cannot be read was changed";
    if (slots != shown) return "a failed write changed the slots";
    return "";
  }
  if (!written) return "the slot could not be written";
  const std::optional<std::string> now = file_bytes(path);
  const std::optional<std::string> expected =
      expected_file(bytes, k, game ? game->name + "#" + game->record : std::string("#"));
  // Both are nothing when the last game was emptied and the file had to go, and that counts as
  // equal.
  if (now != expected) return now ? "the file was rewritten otherwise: " + *now : "the file was removed";
  SaveSlots again;
  // A new SavesFile reads the folder afresh, so the comparison rests on what is on disk.
  SavesFile again_file{folder};
  read_saved_games(again, again_file);
  if (again != slots) return "the slots shown after the write are not those the file gives";
  return "";
}

}  // namespace vaurel::testing
