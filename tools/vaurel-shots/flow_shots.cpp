// Shots of playing a game: the configuration screen of a new game (the starting choice, and a refused
// one), and a human fugitive's choice of his destination, taken from the real turn on the headless
// platform while it waits for the click on the map.
#include <vector>

#include "flow/configure_game.h"
#include "flow/fugitive_turn.h"
#include "flow/table.h"
#include "model/random.h"
#include "shots.h"
#include "ui/board_view.h"
#include "ui/control_panel.h"
#include "ui/headless_platform.h"
#include "ui/status_panel.h"

namespace vaurel {

namespace {

bool shoot_configuration(const ShotContext& context) {
  HeadlessPlatform platform;
  Surface surface = make_surface(platform);
  open_window(surface, 1000, 603, 10, 10);
  draw_configuration_screen(surface, configuration_screen(starting_configuration));
  if (!save_shot(context, "configuration.png", surface)) return false;

  GameConfiguration refused = starting_configuration;
  refused.detective_kinds = {computer, computer, absent, computer, absent};
  draw_configuration_screen(surface, configuration_screen(refused));
  return save_shot(context, "configuration_refused.png", surface);
}

// Seven moves in, the fugitive played by a person against two human and two computer detectives;
// he has chosen the bus and is about to click where he goes.
bool shoot_fugitive_destination(const ShotContext& context) {
  HeadlessPlatform platform;
  Surface surface = make_surface(platform);
  open_window(surface, 1000, 603, 10, 10);
  GameState game;
  game.fugitive = {39, 3, 2, 4, 4, 2};
  game.fugitive_is_human = true;
  game.moves_made = 7;
  game.detectives[0] = {detective_colours[0], 13, 3, 7, 8, human};
  game.detectives[1] = {detective_colours[1], 176, 4, 6, 9, computer};
  game.detectives[2] = {detective_colours[2], 52, 4, 7, 8, human};
  game.detectives[3] = {detective_colours[3], 163, 3, 8, 9, computer};
  game.detectives[4] = {detective_colours[4], 104, 4, 8, 10, absent};
  Random random = make_random(1);
  SaveSlots slots;
  Table table{surface, context.board, game, random, context.pictures, slots};

  draw_board(game_screen(table), false, DestinationMarks{});
  draw_status_panel(surface, game);
  show_move_report(surface, game, {taxi});
  platform.press(500, 300);  // the fugitive is ready, the detectives look away
  platform.press(bus_ticket_zone.x + 30, bus_ticket_zone.y + 20);
  Round round = begin_round(game);
  try {
    human_fugitive_turn(table, round);
  } catch (const ScenarioEnded&) {
  }
  return save_shot(context, "fugitive_destination_choice.png", surface);
}

const ShotRegistration configuration_shot{"configuration", &shoot_configuration};
const ShotRegistration fugitive_destination_shot{"fugitive_destination_choice", &shoot_fugitive_destination};

}  // namespace

}  // namespace vaurel
