#include "flow/start_up.h"

#include <cstdint>

#include "flow/new_game.h"
#include "flow/rounds.h"
#include "saves/dialogs.h"
#include "sound/opening.h"
#include "ui/graphics2.h"
#include "ui/latin1.h"
#include "ui/textes.h"

namespace vaurel {

namespace {

constexpr std::uint32_t farewell_colour = 0xFF00FF;
constexpr int menu_button_width = 318;
constexpr int menu_button_height = 22;

// Both texts name the program, its version and its licence the same way.
std::string credit_line() {
  // Literals are bound to constants first: clang 14 cannot build a string from one directly.
  constexpr std::string_view name = "Le vaurel, version "_l1;
  constexpr std::string_view licence = ", logiciel libre distribué sous licence MIT."_l1;
  return std::string(name) + std::string(program_version) + std::string(licence);
}

int menu_picture(int entry, bool available) {
  switch (entry) {
    case new_game_entry:
      return new_game_button;
    case load_entry:
      return available ? load_button : load_button_greyed;
    case save_entry:
      return available ? save_button : save_button_greyed;
    case resume_entry:
      return available ? resume_button : resume_button_greyed;
    default:
      return quit_button;
  }
}

// The one place where what the reading of the saved games found becomes words.
std::string_view saves_message(SavesReading reading) {
  constexpr std::string_view no_file = "Aucun fichier de sauvegarde détecté."_l1;
  constexpr std::string_view read = "Vos sauvegardes ont été chargées avec succès."_l1;
  constexpr std::string_view unreadable =
      "Un fichier de sauvegarde a été détecté mais n'a pas pu être chargé. Il est peut-être corrompu."_l1;
  switch (reading) {
    case SavesReading::no_file:
      return no_file;
    case SavesReading::read:
      return read;
    default:
      return unreadable;
  }
}

}  // namespace

std::string welcome_text(SavesReading reading) {
  constexpr std::string_view greeting =
      "Bienvenue dans Le vaurel\n\nUn jeu de poursuite pour un à six joueurs, sur un écran partagé ou contre "
      "l'ordinateur.\n"_l1;
  constexpr std::string_view invitation = "\n\nCliquez pour continuer"_l1;
  return std::string(greeting) + credit_line() + "\n\n" + std::string(saves_message(reading)) +
         std::string(invitation);
}

std::string farewell_text() {
  constexpr std::string_view thanks = "Merci d'utiliser ce programme !\n\n\n"_l1;
  constexpr std::string_view freedom =
      "\nVous pouvez le copier, le modifier et le redistribuer librement, sans aucune garantie."_l1;
  return std::string(thanks) + credit_line() + std::string(freedom);
}

void show_farewell(Surface& s) {
  clear_surface(s);
  set_color(s, farewell_colour);
  draw_screen_text(s, 20, farewell_text());
}

RectZone menu_entry_zone(const Surface& s, int entry) {
  // Centred, entry n's lower edge 32 n + 10 rows below the top of the window.
  return RectZone{surface_width(s) / 2 - menu_button_width / 2, 32 * entry + 10, menu_button_width,
                  menu_button_height};
}

std::vector<int> available_menu_entries(bool saves_exist, bool game_in_progress) {
  std::vector<int> entries{new_game_entry};
  if (saves_exist) entries.push_back(load_entry);
  if (game_in_progress) {
    entries.push_back(save_entry);
    entries.push_back(resume_entry);
  }
  entries.push_back(quit_entry);
  return entries;
}

bool any_saved_game(const SaveSlots& slots) {
  for (std::size_t k = 1; k < slots.size(); ++k)
    if (slots[k].has_value()) return true;
  return false;
}

void draw_main_menu(Surface& s, const Pictures& pictures, bool saves_exist, bool game_in_progress) {
  clear_surface(s);
  set_line_width(s, 1);
  const std::vector<int> available = available_menu_entries(saves_exist, game_in_progress);
  for (int entry = new_game_entry; entry <= quit_entry; ++entry) {
    bool answers = false;
    for (int a : available) answers = answers || a == entry;
    const Picture& picture = pictures.menu[static_cast<std::size_t>(menu_picture(entry, answers))];
    const RectZone zone = menu_entry_zone(s, entry);
    draw_picture_top_down(s, picture, zone.x, zone.y);
  }
}

int choose_menu_entry(Surface& s, bool saves_exist, bool game_in_progress) {
  const std::vector<int> entries = available_menu_entries(saves_exist, game_in_progress);
  std::vector<Zone> zones;
  for (int entry : entries) zones.emplace_back(menu_entry_zone(s, entry));
  return entries[wait_zone_top_down(s, zones)];
}

int main_menu(Table& table, const SavesFile& saves_file, bool game_in_progress) {
  Surface& s = table.surface;
  // One pass per display of the menu; only quitting leaves.
  for (;;) {
    const bool saves_exist = any_saved_game(table.save_slots);
    draw_main_menu(s, table.pictures, saves_exist, game_in_progress);
    switch (choose_menu_entry(s, saves_exist, game_in_progress)) {
      case new_game_entry:
        if (new_game(table)) game_in_progress = start_playing(table, true);
        break;
      case load_entry:
        if (load_dialog(s, table.game, table.save_slots, saves_file))
          game_in_progress = start_playing(table, true);
        break;
      case save_entry:
        save_dialog(s, table.game, table.save_slots, saves_file);
        game_in_progress = true;
        break;
      case resume_entry:
        game_in_progress = start_playing(table, false);
        break;
      default:
        show_farewell(s);
        wait_seconds(s, 2.5);
        close_window(s);
        return 0;
    }
  }
}

namespace {

int run_program(Surface& s, const BoardGraph& board, GameState& game, SaveSlots& save_slots,
                const SavesFile& saves_file, Random& random, std::string_view started_as) {
  open_game_window(s, game_window_width, game_window_height, game_window_position.x, game_window_position.y);
  const Pictures pictures = make_pictures(board);
  Table table{s, board, game, random, pictures, save_slots};
  set_title(s, "Le vaurel"_l1);
  constexpr std::string_view loading = "Chargement des sauvegardes en cours..."_l1;
  draw_screen_text(s, 0, loading);
  present(s);
  const SavesReading reading = read_saved_games(save_slots, saves_file);
  clear_surface(s);
  play_opening(s, started_as, welcome_text(reading));
  const std::int64_t now = s.platform->wall_clock_seconds();
  random = make_random(now < 0 ? 0 - static_cast<std::uint64_t>(now) : static_cast<std::uint64_t>(now));
  wait_click(s);
  return main_menu(table, saves_file, false);
}

}  // namespace

int start_up(Surface& s, const BoardGraph& board, GameState& game, SaveSlots& save_slots,
             const SavesFile& saves_file, Random& random, std::string_view started_as) {
  try {
    return run_program(s, board, game, save_slots, saves_file, random, started_as);
  } catch (const QuitRequested&) {
    close_window(s);
    return 0;
  }
}

}  // namespace vaurel
