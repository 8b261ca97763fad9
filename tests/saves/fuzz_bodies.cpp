#include "fuzz_bodies.h"

#include <array>
#include <exception>
#include <system_error>
#include <vector>

#include "model/game_state.h"
#include "saves/dialogs.h"
#include "saves/game_record.h"
#include "saves/saves_file.h"
#include "ui/latin1.h"

namespace vaurel::testing {

namespace {

namespace fs = std::filesystem;

GameState game_before() {
  GameState game;
  game.fugitive = {7, 1, 2, 3, 4, 1};
  game.detectives[2].kind = computer;
  game.possible_locations = {{5, 3}, {9, 1}};
  game.location_classes = {{5, 5}, {9, 1}};
  game.show_possible_locations = true;
  game.moves_made = 2;
  return game;
}

bool within(long long value, long long low, long long high) { return value >= low && value <= high; }

// What the rest of the program relies on when it plays or shows a loaded game.
bool playable(const GameState& game) {
  const int most = game.limited_tickets ? 99 : 999;
  const FugitiveRecord& f = game.fugitive;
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
    ok = ok && within(l.station, 0, 198) && within(l.weight, 1, 1'000'000'000) &&
         !seen[static_cast<std::size_t>(l.station)];
    if (ok) seen[static_cast<std::size_t>(l.station)] = true;
  }
  if (!game.possible_locations.empty())
    ok = ok && game.location_classes.size() == game.possible_locations.size();
  return ok;
}

// Line k of the file as the slots and kept lines stand; a line end written in LF mode cannot
// keep the CRs that ended a line, so they are left out of the comparison.
std::array<std::string, 10> effective_lines(const SaveSlots& slots, const SavesFile& file) {
  std::array<std::string, 10> lines;
  for (std::size_t k = 1; k <= 9; ++k) {
    std::string line(1, '#');
    if (slots[k]) {
      line = slots[k]->name + line + slots[k]->record;
    } else if (file.kept_lines[k]) {
      line = *file.kept_lines[k];
    }
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines[k] = std::move(line);
  }
  return lines;
}

}  // namespace

std::string check_game_record(std::string_view text) {
  const GameState before = game_before();
  GameState game = before;
  if (!decode_game_record(game, text)) return game == before ? "" : "a refused record changed the game";
  if (!playable(game)) return "an unplayable game was accepted";
  const std::string record = encode_game_record(game);
  if (record.find_first_not_of("0123456789/-.") != std::string::npos) return "a record holds a foreign byte";
  GameState again = before;
  if (!decode_game_record(again, record)) return "the record of a decoded game is refused: " + record;
  if (!(again == game)) return "the record of a decoded game gives another game: " + record;
  return "";
}

std::string check_saves_file(std::string_view bytes, const fs::path& folder, Surface& s) {
  SavesFile file{folder};
  const fs::path path = saves_file_path(file);
  std::error_code ignored;
  fs::remove(path, ignored);
  {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return "cannot make the file under test";
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }

  SaveSlots slots;
  const std::string message = read_saved_games(slots, file);
  if (message != "Vos sauvegardes ont été chargées avec succès."_l1 &&
      message !=
          "Un fichier de sauvegarde a été détecté mais n'a pas pu être chargé. Il est peut-être corrompu."_l1) {
    return "unexpected message: " + message;
  }
  if (slots[0] || file.kept_lines[0]) return "slot 0 was filled";
  for (std::size_t k = 1; k <= 9; ++k) {
    if (!slots[k]) continue;
    const SavedGame& game = *slots[k];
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

  if (file.unreadable) return "a regular file was found unreadable";
  const std::array<std::string, 10> lines = effective_lines(slots, file);
  if (!write_saved_games(slots, file)) return "the slots could not be written back";
  SaveSlots again;
  SavesFile again_file{folder};
  read_saved_games(again, again_file);
  if (effective_lines(again, again_file) != lines) return "what was written back reads back otherwise";
  return "";
}

}  // namespace vaurel::testing
