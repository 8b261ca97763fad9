// The configuration screen of a new game: who plays each role, the two rule options and how well the
// computer plays.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/game_configuration.h"
#include "ui/surface.h"

namespace vaurel {

// What the screen shows for one configuration; the screen is drawn from it alone.
struct ConfigurationScreen {
  std::array<std::string_view, 9> labels;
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
// The option of a line moves to its next value (detectives cycle absent, human, computer; the computer's
// level débutant, confirmé, expert).
GameConfiguration cycle_option(GameConfiguration configuration, int line);

// Shows the screen until Enter accepts a playable choice (returned) or Escape gives up (nothing).
std::optional<GameConfiguration> configure_game(Surface& s, GameConfiguration configuration);

}  // namespace vaurel
