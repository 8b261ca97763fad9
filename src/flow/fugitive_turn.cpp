#include "flow/fugitive_turn.h"

#include <optional>
#include <string>
#include <vector>

#include "ui/board_view.h"
#include "ui/control_panel.h"
#include "ui/graphics2.h"
#include "ui/latin1.h"
#include "ui/status_panel.h"

namespace vaurel {

namespace {

constexpr std::string_view display_hint =
    "\nUtilisez les boutons sur la droite en dessous de la carte pour modifier l'affichage."_l1;

}  // namespace

std::string fugitive_destination_prompt(int kind) {
  // A black ticket names no transport, so that the prompt gives nothing away.
  std::string_view word;
  if (kind == metro) word = " en métro"_l1;
  if (kind == bus) word = " en bus"_l1;
  if (kind == taxi) word = " en taxi"_l1;
  return std::string("Vaurel : cliquez sur votre destination"_l1) + std::string(word) +
         std::string(" ou appuyez sur Echap pour changer de ticket."_l1);
}

std::string fugitive_ticket_prompt(FugitiveTicketStep step) {
  std::string_view first;
  if (step == FugitiveTicketStep::single) {
    first = "Vaurel : cliquez sur le ticket que vous voulez utiliser, ou 2x pour réaliser un coup double."_l1;
  } else if (step == FugitiveTicketStep::first_of_double) {
    first = "Vaurel : cliquez sur le premier ticket que vous voulez utiliser."_l1;
  } else {
    first = "Vaurel : cliquez sur le deuxième ticket que vous voulez utiliser."_l1;
  }
  return std::string(first) + std::string(display_hint);
}

namespace {

void fugitive_board(Table& t) { draw_board(game_screen(t), true, DestinationMarks{}); }

// The kind of ticket the fugitive picks, or nothing when he picks the double move.
std::optional<int> ask_ticket(Table& t, std::string_view prompt, bool double_allowed) {
  show_prompt(t.surface, prompt);
  const TicketChoice choice = choose_ticket(game_screen(t), Player::fugitive(), t.game.fugitive.station,
                                            DestinationMarks{}, double_allowed);
  if (choice.double_move) return std::nullopt;
  return choice.kind;
}

std::optional<int> ask_destination(Table& t, int from, int kind) {
  show_prompt(t.surface, fugitive_destination_prompt(kind));
  return choose_destination(game_screen(t), false, destinations(t.board, t.game, from, kind, false),
                            DestinationMarks{});
}

void wait_after(Table& t, std::string_view prompt) {
  show_prompt(t.surface, prompt);
  wait_click(t.surface);
}

void human_double_move(Table& t, Round& round) {
  require_accepted(begin_double_move(t.board, t.game, round));
  int first_kind = metro;
  int first_station = 0;
  // Once chosen or imposed, the double move cannot be given up: Escape only changes its ticket.
  for (;;) {
    first_kind = *ask_ticket(t, fugitive_ticket_prompt(FugitiveTicketStep::first_of_double), false);
    const std::optional<int> station = ask_destination(t, t.game.fugitive.station, first_kind);
    if (!station) continue;
    first_station = *station;
    break;
  }
  require_accepted(play_fugitive_leg(t.board, t.game, round, Move{first_station, first_kind}));

  if (round.stage != Stage::fugitive) {
    // He walked onto a detective (the round's capture test ends the game), or no ticket leads on.
    if (station_free(t.game, first_station)) {
      wait_after(
          t,
          "Vous ne pouvez pas utiliser de deuxième ticket car vous ne pouvez pas repartir de cette case. "
          "Cliquez pour continuer."_l1);
    }
    show_move_report(t.surface, t.game, {first_kind});
    draw_status_panel(t.surface, t.game);
    return;
  }

  // Escape at the second destination brings back the second ticket; the first leg stays made.
  for (;;) {
    fugitive_board(t);
    const int second_kind =
        *ask_ticket(t, fugitive_ticket_prompt(FugitiveTicketStep::second_of_double), false);
    const std::optional<int> station = ask_destination(t, first_station, second_kind);
    if (!station) continue;
    require_accepted(play_fugitive_leg(t.board, t.game, round, Move{*station, second_kind}));
    show_move_report(t.surface, t.game, {first_kind, second_kind});
    draw_status_panel(t.surface, t.game);
    return;
  }
}

// Drops the presses and keys made before now, so that the next wait answers only a later one.
void discard_queued_input(Surface& s) {
  present(s);  // takes in, through the surface, whatever the platform holds
  s.queue.clear();
}

}  // namespace

void human_fugitive_turn(Table& t, Round& round) {
  GameState& game = t.game;
  bool any_human_detective = false;
  for (const DetectiveRecord& d : game.detectives)
    any_human_detective = any_human_detective || d.kind == human;
  if (any_human_detective) {
    show_prompt(
        t.surface,
        "Au tour du vaurel de jouer.\nCertains détectives sont humains et ne doivent pas regarder l'écran "
        "pendant que le vaurel joue.\nCliquez quand le vaurel pourra jouer."_l1);
    // A press made before the prompt was on screen (a double click between rounds) must not
    // uncover the fugitive's pawn to detectives who did not wait for him.
    discard_queued_input(t.surface);
    wait_click(t.surface);
  }
  t.display.show_possible_locations = false;
  fugitive_board(t);

  const FugitiveOptions options = fugitive_options(t.board, game, round);
  if (options.must_pass) {
    wait_after(t, "Vous ne pouvez pas partir de cette case.\nCliquez pour continuer."_l1);
    require_accepted(play_fugitive_pass(t.board, game, round));
    show_move_report(t.surface, game, {});
    return;
  }

  if (options.double_forced) {
    wait_after(
        t,
        "Vaurel : la fin de partie approche, vous devez réaliser un coup double. Cliquez pour continuer."_l1);
    human_double_move(t, round);
    return;
  }
  for (;;) {
    const std::optional<int> kind = ask_ticket(t, fugitive_ticket_prompt(FugitiveTicketStep::single), true);
    if (!kind) {
      human_double_move(t, round);
      return;
    }
    const std::optional<int> station = ask_destination(t, game.fugitive.station, *kind);
    if (!station) continue;
    require_accepted(play_fugitive_leg(t.board, game, round, Move{*station, *kind}));
    show_move_report(t.surface, game, {*kind});
    draw_status_panel(t.surface, game);
    return;
  }
}

void computer_fugitive_turn(Table& t, Round& round) {
  show_prompt(t.surface, "Veuillez cliquer pour effectuer le coup du vaurel."_l1);
  wait_click(t.surface);
  show_prompt(t.surface, "Calcul en cours... Veuillez patienter..."_l1);
  present(t.surface);
  const std::vector<Move> legs = computer_fugitive_choice(t.board, t.game, t.memory, t.random);
  require_accepted(play_fugitive_turn(t.board, t.game, round, legs));

  std::vector<int> kinds;
  for (const Move& leg : round.legs) kinds.push_back(leg.ticket);
  show_move_report(t.surface, t.game, kinds);
  // A pass leaves the panel as it was.
  if (!legs.empty()) draw_status_panel(t.surface, t.game);
}

}  // namespace vaurel
