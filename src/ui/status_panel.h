// The right column of the game screen: the status panel, the move report and the prompt area.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/game_state.h"
#include "ui/surface.h"

namespace vaurel {

// The three boxes, each filled white and written from its first line downwards.
struct TextBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int first_line_y = 0;
  int max_lines = 0;
};
inline constexpr TextBox status_panel_box{720, 274, 270, 329, 573, 24};
inline constexpr TextBox move_report_box{720, 195, 270, 60, 234, 4};
inline constexpr TextBox prompt_area{720, 0, 270, 194, 160, 400};

inline constexpr std::uint32_t prompt_colour = 0xFF0000;

// "rouge", "jaune", "violet", "bleu", and "bleu ciel" for any other colour (Latin-1).
std::string_view detective_name(std::uint32_t colour);

// "en métro", "en bus", "en taxi" or "avec un black ticket" (Latin-1), as a move report says a leg.
std::string_view move_phrase(int kind);

// The texts, in Latin-1, as the boxes show them.
std::string fugitive_status_text(const GameState& game);
std::string detective_status_text(const DetectiveRecord& detective);
std::string status_panel_text(const GameState& game);
// kinds: the tickets of the fugitive's last move, in order; none when he was blocked and passed.
std::string move_report_text(int moves_made, const std::vector<int>& kinds);
// At the start or resumption of play no move has just been made, so the second line says
// that the game begins or goes on, and nothing about a last move.
std::string play_start_report_text(int moves_made);
// How a game ended, as the prompt area says it.
std::string fugitive_walked_onto_text(const DetectiveRecord& detective);
std::string detective_found_text(const DetectiveRecord& detective);
std::string fugitive_won_text();

void draw_status_panel(Surface& s, const GameState& game);
void show_move_report(Surface& s, const GameState& game, const std::vector<int>& kinds);
void show_play_start_report(Surface& s, const GameState& game);
// Clears the prompt area and writes the text in red. Does not wait.
void show_prompt(Surface& s, std::string_view latin1_text);

}  // namespace vaurel
