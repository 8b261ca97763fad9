/*
 * Turns the state of a game into French sentences and writes them in the boxes of the right
 * column. The text functions only build strings from the counts and records they are given, so
 * they can be called without a surface; the drawing functions at the end pass those strings to one
 * shared helper that blanks a box and writes in it. Nothing is kept between calls: each drawing
 * replaces the whole content of its box. Literals with accents go through _l1 because the text is
 * Latin-1, while plain ASCII ones need no conversion.
 */
#include "ui/status_panel.h"

#include "model/board.h"
#include "model/lists.h"
#include "model/rules.h"
#include "ui/latin1.h"
#include "ui/textes.h"

namespace vaurel {

namespace {

// No phrase for 0, the singular for 1, the count and the plural for any other number.
void add_count_phrase(std::vector<std::string>& phrases, int n, std::string_view one, std::string_view many) {
  // With the plural " tickets bus", 0 adds nothing, 1 adds the singular as given, and 3 adds "3
  // tickets bus". The plural must bring its own leading space, since the number is put straight
  // before it.
  if (n == 0) return;
  if (n == 1) {
    phrases.emplace_back(one);
  } else {
    phrases.push_back(std::to_string(n) + std::string(many));
  }
}

std::string_view player_kind_word(bool human) { return human ? "humain"_l1 : "IA"_l1; }

std::string moves_made_line(int moves_made) {
  // A count of 0 would also read as one move here, so play_start_report_text deals with 0 before
  // calling this.
  if (moves_made <= 1) return std::string("Le vaurel a joué un tour."_l1);
  return std::string("Le vaurel a joué "_l1) + std::to_string(moves_made) + " tours.";
}

std::string last_move_line(const std::vector<int>& kinds) {
  // The empty list must be caught first, and the single ticket next, because the lines below read
  // kinds[0] and then kinds[1] unchecked. Entries past the second are not reported.
  if (kinds.empty()) return std::string("Il vient de sauter son tour (bloqué)."_l1);
  constexpr std::string_view moved = "Il vient de se déplacer "_l1;
  const std::string line(moved);
  if (kinds.size() == 1) return line + std::string(move_phrase(kinds[0])) + ".";
  if (kinds[0] == black_ticket && kinds[1] == black_ticket) return line + "avec deux black tickets.";
  return line + std::string(move_phrase(kinds[0])) + " puis " + std::string(move_phrase(kinds[1])) + ".";
}

std::string next_reveal_line(int moves_made) {
  // The text gives the distance, not the turn itself: after 1 move, with the next showing at turn
  // 3, r is 2 and the line ends in "2 tours".
  const int r = next_reveal_turn(moves_made) - moves_made;
  return "Prochaine apparition dans " + std::to_string(r) + (r <= 1 ? " tour" : " tours");
}

void fill_box(Surface& s, const TextBox& box, std::uint32_t text_colour) {
  // The order matters: white serves only for the fill, then the text colour is left set for the
  // writing that follows. The surface's earlier colour is not restored.
  set_color(s, 0xFFFFFF);
  fill_rectangle(s, box.x, box.y, box.width, box.height);
  set_color(s, text_colour);
}

void write_box(Surface& s, const TextBox& box, std::uint32_t text_colour, std::string_view text) {
  fill_box(s, box, text_colour);
  draw_text_box(s, Alignment::left, box.x, box.x + box.width, box.first_line_y, text, box.max_lines);
}

}  // namespace

std::string_view move_phrase(int kind) {
  switch (kind) {
    case metro:
      return "en métro"_l1;
    case bus:
      return "en bus"_l1;
    case taxi:
      return "en taxi"_l1;
    // Black tickets have no case of their own, so any kind other than the three above reads as
    // one.
    default:
      return "avec un black ticket"_l1;
  }
}

std::string_view detective_name(std::uint32_t colour) {
  switch (colour) {
    case 0xFF0000:
      return "rouge";
    case 0xFFFF00:
      return "jaune";
    case 0xFF00FF:
      return "violet";
    case 0x0000FF:
      return "bleu";
    default:
      return "bleu ciel";
  }
}

std::string fugitive_status_text(const GameState& game) {
  const FugitiveRecord& f = game.fugitive;
  std::vector<std::string> phrases;
  if (game.limited_tickets) {
    add_count_phrase(phrases, f.metro_tickets, "Un ticket métro"_l1, " tickets métro"_l1);
    add_count_phrase(phrases, f.bus_tickets, "Un ticket bus", " tickets bus");
    add_count_phrase(phrases, f.taxi_tickets, "Un ticket taxi", " tickets taxi");
  }
  // Black tickets depend on their own setting, so they can be listed even when ordinary tickets
  // are unlimited.
  if (game.black_tickets_enabled)
    add_count_phrase(phrases, f.black_tickets, "Un black-ticket", " black-tickets");
  if (f.double_moves == 1) {
    phrases.emplace_back("Un coup double");
  } else if (f.double_moves != 0) {
    phrases.emplace_back("Deux coups doubles");
  }
  std::string resources = join(phrases, ", ");
  // An empty list means different things: with limited tickets nothing at all is left, otherwise
  // only the special moves are used up.
  if (phrases.empty()) {
    resources =
        game.limited_tickets ? std::string("Plus de ressources") : std::string("Plus de coup spécial"_l1);
  }
  return "Vaurel (" + std::string(player_kind_word(game.fugitive_is_human)) + ") :\n" + resources + ".";
}

std::string detective_status_text(const DetectiveRecord& detective) {
  std::vector<std::string> phrases;
  add_count_phrase(phrases, detective.metro_tickets, "Un ticket métro"_l1, " tickets métro"_l1);
  add_count_phrase(phrases, detective.bus_tickets, "Un ticket bus", " tickets bus");
  add_count_phrase(phrases, detective.taxi_tickets, "Un ticket taxi", " tickets taxi");
  return std::string("Détective "_l1) + std::string(detective_name(detective.colour)) + " (" +
         std::string(player_kind_word(detective.kind == human)) + ") :\n" + join(phrases, ", ") + ".";
}

std::string status_panel_text(const GameState& game) {
  std::vector<std::string> entries{fugitive_status_text(game)};
  // In free play the detectives' counts mean nothing, so they are not shown at all.
  if (game.limited_tickets) {
    for (const DetectiveRecord& detective : game.detectives) {
      // detective_status_text words every kind but human as "IA", so absent detectives have to be
      // left out here.
      if (detective.kind != absent) entries.push_back(detective_status_text(detective));
    }
  }
  return join(entries, "\n\n");
}

std::string move_report_text(int moves_made, const std::vector<int>& kinds) {
  return moves_made_line(moves_made) + "\n" + last_move_line(kinds) + "\n" + next_reveal_line(moves_made);
}

std::string play_start_report_text(int moves_made) {
  // Before the first move there is no count to report, so this case has its own opening.
  if (moves_made == 0) {
    return std::string("Le vaurel n'a pas encore joué.\nLa partie commence.\n"_l1) + next_reveal_line(0);
  }
  return moves_made_line(moves_made) + "\nLa partie reprend.\n" + next_reveal_line(moves_made);
}

std::string fugitive_walked_onto_text(const DetectiveRecord& detective) {
  return std::string("Le vaurel est arrivé sur la case du détective "_l1) +
         std::string(detective_name(detective.colour)) +
         std::string(". Les détectives ont gagné.\nCliquez pour revenir au menu."_l1);
}

std::string detective_found_text(const DetectiveRecord& detective) {
  return std::string("Le détective "_l1) + std::string(detective_name(detective.colour)) +
         std::string(" a trouvé le vaurel. Les détectives ont gagné.\nCliquez pour revenir au menu."_l1);
}

std::string fugitive_won_text() {
  // The 24 is fixed in the sentence, not computed, so it must be changed by hand if the length of
  // a game changes.
  return std::string(
      "Le vaurel a effectué 24 coups sans être trouvé : il a gagné.\nCliquez pour revenir au menu."_l1);
}

void draw_status_panel(Surface& s, const GameState& game) {
  write_box(s, status_panel_box, 0x000000, status_panel_text(game));
}

void show_move_report(Surface& s, const GameState& game, const std::vector<int>& kinds) {
  write_box(s, move_report_box, 0x000000, move_report_text(game.moves_made, kinds));
}

void show_play_start_report(Surface& s, const GameState& game) {
  write_box(s, move_report_box, 0x000000, play_start_report_text(game.moves_made));
}

void show_prompt(Surface& s, std::string_view latin1_text) {
  write_box(s, prompt_area, prompt_colour, latin1_text);
}

}  // namespace vaurel
