/*
 * Lets the player edit a game configuration on one screen until it is confirmed or abandoned. Each
 * pass of the loop turns the configuration into labels and a message, draws them, waits for a key
 * or a click, and applies a click as one change. The option's line number ties the steps together:
 * the label's index, its box position and the case in cycle_option must agree, so adding or moving
 * an option means changing them together.
 */
#include "flow/configure_game.h"

#include <algorithm>
#include <vector>

#include "ui/graphics2.h"
#include "ui/latin1.h"
#include "ui/textes.h"

namespace vaurel {

namespace {

// Rows follow the detective's index. The column is the detective's kind used directly as an index,
// so the order must match the values of absent, human and computer.
constexpr std::array<std::array<std::string_view, 3>, detective_count> detective_labels = {{
    {"Détective rouge : ne joue pas"_l1, "Détective rouge : humain"_l1,
     "Détective rouge : intelligence artificielle"_l1},
    {"Détective jaune : ne joue pas"_l1, "Détective jaune : humain"_l1,
     "Détective jaune : intelligence artificielle"_l1},
    {"Détective violet : ne joue pas"_l1, "Détective violet : humain"_l1,
     "Détective violet : intelligence artificielle"_l1},
    {"Détective bleu : ne joue pas"_l1, "Détective bleu : humain"_l1,
     "Détective bleu : intelligence artificielle"_l1},
    {"Détective bleu ciel : ne joue pas"_l1, "Détective bleu ciel : humain"_l1,
     "Détective bleu ciel : intelligence artificielle"_l1},
}};

constexpr int enter_key = 13;
constexpr int escape_key = 27;

}  // namespace

ConfigurationScreen configuration_screen(const GameConfiguration& configuration) {
  ConfigurationScreen screen;
  screen.labels[0] =
      configuration.fugitive_is_human ? "Vaurel : humain"_l1 : "Vaurel : intelligence artificielle"_l1;
  for (int d = 0; d < detective_count; ++d) {
    // A kind outside 0..2 cannot come from the screen's own cycling; show it as absent.
    const int kind = configuration.detective_kinds[d];
    screen.labels[1 + d] = detective_labels[d][kind >= absent && kind <= computer ? kind : absent];
  }
  screen.labels[6] = configuration.black_tickets_enabled ? "Black-tickets pour le vaurel : activés"_l1
                                                         : "Black-tickets pour le vaurel : désactivés"_l1;
  screen.labels[7] = configuration.limited_tickets ? "Tickets limités : oui"_l1 : "Tickets limités : non"_l1;
  screen.labels[8] =
      configuration.computer_level == ComputerLevel::expert     ? "Niveau de l'ordinateur : expert"_l1
      : configuration.computer_level == ComputerLevel::confirme ? "Niveau de l'ordinateur : confirmé"_l1
                                                                : "Niveau de l'ordinateur : débutant"_l1;

  const auto& kinds = configuration.detective_kinds;
  const bool any_detective = std::any_of(kinds.begin(), kinds.end(), [](int k) { return k != absent; });
  const bool any_human_detective = std::any_of(kinds.begin(), kinds.end(), [](int k) { return k == human; });
  // A setup without detectives has no human detective either, so this test comes first: with a
  // computer fugitive as well, the message then names the missing detective. Enter is accepted in
  // the last branch alone.
  if (!any_detective) {
    screen.message = "Il faut au moins un détective !"_l1;
    screen.message_colour = 0xFF0000;
  } else if (!configuration.fugitive_is_human && !any_human_detective) {
    screen.message = "Il faut au moins un personnage humain !"_l1;
    screen.message_colour = 0xFF0000;
  } else {
    screen.message =
        "Configuration de la partie : cliquez sur une option ci-dessus pour la modifier.\n"
        "Appuyez sur entrée quand vous avez terminé ou Echap pour revenir au menu."_l1;
    screen.message_colour = 0x0000FF;
    screen.accepts_enter = true;
  }
  return screen;
}

// The first label that isn't empty sets one line height for the whole column. An empty label keeps
// its index but gets no say in the box width.
ConfigurationLayout option_column_layout(const Surface& s, const OptionLabels& labels, int centre) {
  ConfigurationLayout layout;
  for (std::string_view label : labels) {
    if (label.empty()) continue;
    layout.line_height = text_size(s, label).height + 4;
    break;
  }
  int leftmost = centre;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    layout.label_left[i] = centre - text_size(s, labels[i]).width / 2;
    if (!labels[i].empty()) leftmost = std::min(leftmost, layout.label_left[i]);
  }
  layout.box_left = leftmost - 2;
  // Doubling the distance to the centre makes the boxes symmetric. With the centre at 500 and a
  // widest label of 200 pixels, the text starts at 400, the box at 398, and the width is 204,
  // which leaves 2 pixels on both sides.
  layout.box_width = 2 * (centre - layout.box_left);
  return layout;
}

ConfigurationLayout configuration_layout(const Surface& s, const ConfigurationScreen& screen) {
  return option_column_layout(s, screen.labels, surface_width(s) / 2);
}

void draw_option_column(Surface& s, const ConfigurationLayout& layout, const OptionLabels& labels) {
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (labels[i].empty()) continue;
    // The box position comes from the label's index, so a skipped empty label leaves a gap instead
    // of shifting the ones below it.
    const int bottom = layout.box_bottom(static_cast<int>(i));
    draw_rectangle_top_down(s, layout.box_left, bottom, layout.box_width, layout.line_height);
    move_to_top_down(s, layout.label_left[i], bottom - 2);
    draw_text(s, labels[i]);
  }
}

void draw_option_message(Surface& s, int line_height, std::string_view message, std::uint32_t colour) {
  set_color(s, colour);
  // The message stays one line step below the last box.
  draw_text_box(s, Alignment::centred, 10, surface_width(s) - 10, surface_height(s) - 110 - 10 * line_height,
                message, 40);
}

void add_option_zones(const ConfigurationLayout& layout, const OptionLabels& labels, std::vector<Zone>& zones,
                      std::vector<int>& lines) {
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (labels[i].empty()) continue;
    const int line = static_cast<int>(i);
    zones.push_back(RectZone{layout.box_left, layout.box_bottom(line), layout.box_width, layout.line_height});
    lines.push_back(line);
  }
}

void draw_configuration_screen(Surface& s, const ConfigurationScreen& screen) {
  const ConfigurationLayout layout = configuration_layout(s, screen);
  clear_surface(s);
  set_color(s, 0x000000);
  // The map of a game played before leaves a wider line: the outlines must lie on the boxes'
  // zones, one pixel wide.
  set_line_width(s, 1);
  draw_option_column(s, layout, screen.labels);
  draw_option_message(s, layout.line_height, screen.message, screen.message_colour);
}

// Works on its own copy and returns it; a line outside 0 to 8 changes nothing.
GameConfiguration cycle_option(GameConfiguration configuration, int line) {
  if (line == 0) {
    configuration.fugitive_is_human = !configuration.fugitive_is_human;
  } else if (line >= 1 && line <= detective_count) {
    int& kind = configuration.detective_kinds[line - 1];
    // Goes from absent to human to computer and back: kind 2 becomes 3 % 3 = 0.
    kind = (kind + 1) % 3;
  } else if (line == 6) {
    configuration.black_tickets_enabled = !configuration.black_tickets_enabled;
  } else if (line == 7) {
    configuration.limited_tickets = !configuration.limited_tickets;
  } else if (line == 8) {
    configuration.computer_level =
        configuration.computer_level == ComputerLevel::debutant   ? ComputerLevel::confirme
        : configuration.computer_level == ComputerLevel::confirme ? ComputerLevel::expert
                                                                  : ComputerLevel::debutant;
  }
  return configuration;
}

// Returns the edited configuration on Enter and nothing on Escape, which drops the changes because
// they were made to a copy.
std::optional<GameConfiguration> configure_game(Surface& s, GameConfiguration configuration) {
  // Each change redraws the whole screen from a cleared window and waits again: a loop, not a call
  // of itself, so that any number of clicks costs no stack.
  for (;;) {
    const ConfigurationScreen screen = configuration_screen(configuration);
    draw_configuration_screen(s, screen);
    // Computed from the same screen and surface as the drawing, so the click zones coincide with
    // the visible boxes.
    const ConfigurationLayout layout = configuration_layout(s, screen);

    std::vector<Zone> zones;
    if (screen.accepts_enter) zones.push_back(KeyZone{enter_key});
    zones.push_back(KeyZone{escape_key});
    // Key zones come first, so the boxes start at 2 when Enter is offered and at 1 otherwise. With
    // Enter offered, hit 5 gives lines[3], the third detective when no label is empty.
    const std::size_t first_box = zones.size();
    std::vector<int> lines;
    add_option_zones(layout, screen.labels, zones, lines);

    const std::size_t hit = wait_zone_top_down(s, zones);
    if (hit >= first_box) {
      configuration = cycle_option(configuration, lines[hit - first_box]);
      continue;
    }
    // A hit below first_box is a key zone, so std::get cannot throw here. What remains after
    // Escape is Enter, whose zone exists just for a playable setup.
    if (std::get<KeyZone>(zones[hit]).character == escape_key) return std::nullopt;
    return configuration;
  }
}

}  // namespace vaurel
