// The configuration screen of a new game: who plays each role, the two rule options and how well the
// computer plays.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/game_configuration.h"
#include "ui/graphics2.h"
#include "ui/surface.h"

namespace vaurel {

// The labels of the screen's nine option lines, top first; an empty label is a line without a box.
using OptionLabels = std::array<std::string_view, 9>;

// What the screen shows for one configuration; the screen is drawn from it alone.
struct ConfigurationScreen {
  OptionLabels labels;
  std::string_view message;
  std::uint32_t message_colour = 0;
  bool accepts_enter = false;
};

// Where the boxes lie, top-down: box i spans the rows box_bottom(i) - line_height to box_bottom(i).
struct ConfigurationLayout {
  int line_height = 0;
  int box_left = 0;
  int box_width = 0;
  std::array<int, 9> label_left{};
  int box_bottom(int line) const { return 20 + line_height + (10 + line_height) * line; }
};

ConfigurationScreen configuration_screen(const GameConfiguration& configuration);
ConfigurationLayout configuration_layout(const Surface& s, const ConfigurationScreen& screen);
void draw_configuration_screen(Surface& s, const ConfigurationScreen& screen);

// The screen's boxed lines as a column centred on `centre`, for the screens drawn in its look: every
// box of the column as wide as its widest label and 2 pixels more on each side.
ConfigurationLayout option_column_layout(const Surface& s, const OptionLabels& labels, int centre);
// The column's outlines and labels, in the colour and line width set.
void draw_option_column(Surface& s, const ConfigurationLayout& layout, const OptionLabels& labels);
// The message under the boxes.
void draw_option_message(Surface& s, int line_height, std::string_view message, std::uint32_t colour);
// Appends the zone of each box of the column to `zones` and its line to `lines`.
void add_option_zones(const ConfigurationLayout& layout, const OptionLabels& labels, std::vector<Zone>& zones,
                      std::vector<int>& lines);
// The option of a line moves to its next value (detectives cycle absent, human, computer; the computer's
// level débutant, confirmé, expert).
GameConfiguration cycle_option(GameConfiguration configuration, int line);

// Shows the screen until Enter accepts a playable choice (returned) or Escape gives up (nothing).
std::optional<GameConfiguration> configure_game(Surface& s, GameConfiguration configuration);

}  // namespace vaurel
