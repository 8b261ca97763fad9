/*
 * Runs the load and save screens as loops that draw, build the list of keys acceptable at that
 * moment and wait for one of them. The offered keys depend on the state, such as which slots are
 * filled or how long a name is, so the code after a wait relies on that list instead of checking
 * the key again. A load hands the chosen slot's record to decode_game_record; a save goes from
 * slot to name to encode_game_record, then to write_saved_games. Both dialogs work on the caller's
 * slots, and a failed operation shows a red message before the list comes back.
 */
#include "saves/dialogs.h"

#include <exception>
#include <optional>
#include <vector>

#include "saves/game_record.h"
#include "ui/graphics2.h"
#include "ui/latin1.h"
#include "ui/textes.h"

namespace vaurel {

namespace {

constexpr std::uint32_t blue = 0x0000FF;
constexpr std::uint32_t red = 0xFF0000;
constexpr unsigned char enter = 13;
constexpr unsigned char escape = 27;
constexpr unsigned char backspace = 8;
constexpr int margin = 20;
constexpr double pause_seconds = 2.5;

// The trailing line ends leave a gap before the slot list, which draw_slot_screen appends directly
// to this text.
constexpr std::string_view load_intro =
    "Entrez le numéro de la partie à charger ou supprimer ou Echap pour revenir au menu.\n\n\n\n\n"_l1;
constexpr std::string_view save_intro =
    "Entrez le numéro de l'emplacement où la partie doit être sauvée ou Echap pour revenir au menu.\n\n\n\n\n"_l1;
// Starts with " : " because draw_load_choice puts the saved game's name in front of it.
constexpr std::string_view load_choice =
    " : tapez C pour charger cette partie, S pour la supprimer, Echap pour revenir au menu."_l1;
constexpr std::string_view overwrite_question =
    "Voulez-vous vraiment écraser cette sauvegarde ?\nTapez O pour confirmer et N pour annuler."_l1;
constexpr std::string_view saved_message = "Sauvegarde effectuée."_l1;
constexpr std::string_view name_prompt =
    "Tapez le nom de cette partie\nMaximum 30 caractères (lettres accentuées, chiffres et espaces seulement)\n\n"_l1;
constexpr std::string_view load_error =
    "Cette partie n'a pas pu être chargée. Le fichier de sauvegarde est peut-être corrompu."_l1;
constexpr std::string_view file_error =
    "L'opération n'a pas pu être effectuée. Une cause possible est que le fichier de sauvegarde se trouve "
    "dans "
    "un fichier protégé par votre système."_l1;
// The accented letters a name may hold, besides a to z, A to Z, the digits and the space.
constexpr std::string_view accented_name_letters = "éèëàäïöùüçêî"_l1;

// Sets the drawing colour and leaves it set, so a later screen that sets none depends on the last
// call made here or in draw_slot_screen.
void show_screen_text(Surface& s, std::uint32_t colour, std::string_view text) {
  clear_surface(s);
  set_color(s, colour);
  draw_screen_text(s, margin, text);
}

void show_error(Surface& s, std::string_view text) {
  show_screen_text(s, red, text);
  wait_seconds(s, pause_seconds);
}

void draw_slot_screen(Surface& s, std::string_view intro, const SaveSlots& slots) {
  clear_surface(s);
  set_color(s, blue);
  std::string text(intro);
  text += slot_list(slots);
  draw_text_box(s, Alignment::left, margin, surface_width(s) - margin, surface_height(s) - 40, text, 400);
}

// Holds for 0 to 9 only, as the result must be a single character: 7 gives '7', but 10 would give
// ':'.
unsigned char digit_of(int slot) { return static_cast<unsigned char>('0' + slot); }

std::vector<Zone> keys(std::string_view characters) {
  std::vector<Zone> zones;
  for (char c : characters) zones.emplace_back(KeyZone{static_cast<unsigned char>(c)});
  return zones;
}

// Throws std::bad_variant_access if the zone is not a KeyZone, so lists given to wait_key must
// hold nothing else.
unsigned char key_of(const Zone& zone) { return std::get<KeyZone>(zone).character; }

// The key the player typed among `zones`, all of them key zones.
unsigned char wait_key(Surface& s, const std::vector<Zone>& zones) {
  // wait_zone's result is used as an index into the same list, which therefore must not be empty.
  return key_of(zones[wait_zone(s, zones)]);
}

// Works on one byte per character, so an accented letter must be a single byte here, as in the
// list it is looked up in.
bool is_name_character(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         accented_name_letters.find(static_cast<char>(c)) != std::string_view::npos;
}

// Every file operation is judged as a whole: whatever goes wrong in it is a failed operation.
template <class Operation>
bool attempt(Operation&& operation) {
  // A false result and a std::exception look the same to the caller; anything thrown that does not
  // derive from std::exception still passes through.
  try {
    return operation();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string shown_name(std::string_view name) {
  // A name of exactly 30 characters comes back unchanged, while one of 31 becomes 30 plus the
  // dots, 33 in all.
  if (name.size() <= longest_game_name) return std::string(name);
  std::string shown(name.substr(0, longest_game_name));
  shown += "...";
  return shown;
}

std::string slot_list(const SaveSlots& slots) {
  std::string text;
  // Slots are indexed by the number the player types, so element 0 is not listed.
  for (int k = 1; k <= 9; ++k) {
    text += static_cast<char>(digit_of(k));
    text += " : ";
    const auto& slot = slots[static_cast<std::size_t>(k)];
    text += slot ? shown_name(slot->name) : std::string("[vide]");
    text += '\n';
  }
  return text;
}

void draw_load_list(Surface& s, const SaveSlots& slots) { draw_slot_screen(s, load_intro, slots); }

void draw_save_list(Surface& s, const SaveSlots& slots) { draw_slot_screen(s, save_intro, slots); }

void draw_load_choice(Surface& s, const SavedGame& saved) {
  clear_surface(s);  // the colour stays blue
  draw_screen_text(s, margin, shown_name(saved.name) + std::string(load_choice));
}

bool load_dialog(Surface& s, GameState& game, SaveSlots& slots, const SavesFile& file) {
  for (;;) {
    draw_load_list(s, slots);
    std::vector<Zone> zones = {KeyZone{escape}};
    for (int k = 1; k <= 9; ++k) {
      // Only filled slots get a key, which is what allows slots[k] to be dereferenced below
      // without a test.
      if (slots[static_cast<std::size_t>(k)]) zones.emplace_back(KeyZone{digit_of(k)});
    }
    const unsigned char chosen = wait_key(s, zones);
    if (chosen == escape) return false;
    // Turns the key back into the slot number, the reverse of digit_of: '3' - '0' is 3.
    const auto k = static_cast<std::size_t>(chosen - '0');

    draw_load_choice(s, *slots[k]);
    std::vector<Zone> actions = keys("cCsS");
    actions.emplace_back(KeyZone{escape});
    const unsigned char action = wait_key(s, actions);
    if (action == escape) return false;
    if (action == 'c' || action == 'C') {
      const std::string record = slots[k]->record;
      // A record that is refused and one whose decoding throws end alike: the error is shown and
      // the player chooses again from the list.
      if (attempt([&] { return decode_game_record(game, record); })) return true;
      show_error(s, load_error);
      continue;
    }
    // Whatever happens, the slots then show the file as it is.
    if (!write_saved_games(slots, file, static_cast<int>(k), std::nullopt)) show_error(s, file_error);
  }
}

void save_dialog(Surface& s, const GameState& game, SaveSlots& slots, const SavesFile& file) {
  for (;;) {
    draw_save_list(s, slots);
    std::vector<Zone> zones = {KeyZone{escape}};
    // Unlike in load_dialog, empty slots can be chosen too, so all nine digits are offered.
    for (int k = 1; k <= 9; ++k) zones.emplace_back(KeyZone{digit_of(k)});
    const unsigned char chosen = wait_key(s, zones);
    if (chosen == escape) return;
    const auto k = static_cast<std::size_t>(chosen - '0');

    if (slots[k]) {
      show_screen_text(s, blue, overwrite_question);
      const unsigned char answer = wait_key(s, keys("oOnN"));
      // N goes back to the slot list with nothing written; O carries on to the name. Escape is not
      // among the keys offered here.
      if (answer == 'n' || answer == 'N') continue;
    }
    // Entry starts from an empty name even when a slot is being overwritten; the old name is not
    // proposed.
    std::string name = enter_game_name(s, std::string());
    // Encoding happens inside the attempt as well, so an exception there is reported like a failed
    // write. The name is moved away, which is fine because a retry asks for a new one.
    const bool saved = attempt([&] {
      const SavedGame saved_game{std::move(name), encode_game_record(game)};
      return write_saved_games(slots, file, static_cast<int>(k), saved_game);
    });
    if (saved) {
      show_screen_text(s, blue, saved_message);
      wait_seconds(s, pause_seconds);
      return;
    }
    show_error(s, file_error);
  }
}

std::string enter_game_name(Surface& s, std::string text) {
  for (;;) {
    show_screen_text(s, blue, std::string(name_prompt) + shown_name(text));
    std::vector<Zone> zones;
    // With no text yet, neither Enter nor Backspace is offered: an empty name cannot be confirmed,
    // and pop_back below never meets an empty string.
    if (!text.empty()) zones = {KeyZone{enter}, KeyZone{backspace}};
    // At 30 characters the letters are withdrawn, leaving Enter and Backspace; at 29 one more can
    // still be typed. Whatever the length, at least one key is on offer.
    if (text.size() < longest_game_name) {
      // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
      // loop.
      for (int c = 1; c < 256; ++c) {
        if (is_name_character(static_cast<unsigned char>(c)))
          zones.emplace_back(KeyZone{static_cast<unsigned char>(c)});
      }
    }
    const unsigned char key = wait_key(s, zones);
    if (key == enter) return text;
    if (key == backspace) {
      text.pop_back();
    } else {
      text += static_cast<char>(key);
    }
  }
}

}  // namespace vaurel
