// Shots of the game screen: the detectives' view in the middle of a game, a fugitive's ticket
// choice with "2x", and the choice of the human detective who moves next. Each chooser is run for
// real on the headless platform and photographed while it waits for its first click.
#include <string>

#include "model/game_state.h"
#include "shots.h"
#include "ui/board_view.h"
#include "ui/control_panel.h"
#include "ui/headless_platform.h"
#include "ui/latin1.h"
#include "ui/status_panel.h"

namespace vaurel {

namespace {

// Ten moves in: the fugitive (the computer) has just made a double move with a black ticket and a
// taxi; three of the detectives are the computer's, whose planned destinations show.
GameState middle_of_a_game() {
  GameState g;
  g.fugitive = {127, 3, 2, 5, 3, 1};
  g.fugitive_is_human = false;
  g.moves_made = 10;
  g.detectives[0] = {detective_colours[0], 45, 3, 6, 7, human};
  g.detectives[1] = {detective_colours[1], 176, 4, 5, 8, computer};
  g.detectives[2] = {detective_colours[2], 163, 2, 7, 6, human};
  g.detectives[3] = {detective_colours[3], 13, 4, 6, 9, computer};
  g.detectives[4] = {detective_colours[4], 104, 3, 8, 7, computer};
  const LocationClass classes[] = {{128, 1}, {129, 2}, {130, 3}, {126, 3}, {127, 4},
                                   {125, 2}, {172, 5}, {123, 1}, {122, 4}, {170, 5}};
  for (const LocationClass& c : classes) {
    g.possible_locations.push_back({c.station, 1});
    g.location_classes.push_back(c);
  }
  return g;
}

constexpr DestinationMarks computer_plans = {std::nullopt, 177, std::nullopt, 14, 105};

// Runs a chooser until it waits for a click that never comes.
template <class Chooser>
void run_until_it_waits(Chooser&& chooser) {
  try {
    chooser();
  } catch (const ScenarioEnded&) {
  }
}

bool shoot_game_screen(const ShotContext& context) {
  HeadlessPlatform platform;
  Surface surface = make_surface(platform);
  open_window(surface, 1000, 603, 10, 10);
  GameState game = middle_of_a_game();
  DisplaySwitches display;
  const GameScreen screen{surface, context.board, context.pictures, game, display};

  draw_board(screen, false, computer_plans);
  draw_status_panel(surface, game);
  show_move_report(surface, game, {black_ticket, taxi});
  show_prompt(
      surface,
      "Détective rouge : cliquez sur le ticket que vous voulez utiliser.\nUtilisez les boutons sur la "
      "droite en dessous de la carte pour modifier l'affichage."_l1);
  run_until_it_waits([&] { choose_ticket(screen, Player::detective_number(0), 45, computer_plans, false); });
  return save_shot(context, "game_screen.png", surface);
}

bool shoot_fugitive_ticket_choice(const ShotContext& context) {
  HeadlessPlatform platform;
  Surface surface = make_surface(platform);
  open_window(surface, 1000, 603, 10, 10);
  GameState game = middle_of_a_game();
  game.fugitive = {131, 2, 3, 4, 4, 2};
  game.fugitive_is_human = true;
  game.moves_made = 5;
  game.detectives[1].kind = game.detectives[3].kind = game.detectives[4].kind = human;
  DisplaySwitches display;
  display.show_possible_locations = false;
  const GameScreen screen{surface, context.board, context.pictures, game, display};

  draw_board(screen, true, {});
  draw_status_panel(surface, game);
  show_move_report(surface, game, {bus});
  show_prompt(surface,
              "Vaurel : cliquez sur le ticket que vous voulez utiliser, ou 2x pour réaliser un coup double.\n"
              "Utilisez les boutons sur la droite en dessous de la carte pour modifier l'affichage."_l1);
  run_until_it_waits([&] { choose_ticket(screen, Player::fugitive(), game.fugitive.station, {}, true); });
  return save_shot(context, "fugitive_ticket_choice.png", surface);
}

bool shoot_detective_choice(const ShotContext& context) {
  HeadlessPlatform platform;
  Surface surface = make_surface(platform);
  open_window(surface, 1000, 603, 10, 10);
  GameState game = middle_of_a_game();
  game.detectives[3].kind = human;
  DisplaySwitches display;
  const GameScreen screen{surface, context.board, context.pictures, game, display};

  const DestinationMarks plans = {std::nullopt, 177, std::nullopt, std::nullopt, 105};
  draw_board(screen, false, plans);
  draw_status_panel(surface, game);
  show_move_report(surface, game, {black_ticket, taxi});
  run_until_it_waits([&] { choose_detective(screen, {true, false, true, true, false}, plans); });
  return save_shot(context, "detective_choice.png", surface);
}

const ShotRegistration game_screen_shot{"game_screen", &shoot_game_screen};
const ShotRegistration fugitive_ticket_shot{"fugitive_ticket_choice", &shoot_fugitive_ticket_choice};
const ShotRegistration detective_choice_shot{"detective_choice", &shoot_detective_choice};

}  // namespace

}  // namespace vaurel
