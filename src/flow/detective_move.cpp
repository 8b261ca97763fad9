/*
 * Takes one human detective through a ticket choice and a destination choice, then plays the move
 * on the round. No move is played until both choices are made, so Escape at the destination
 * returns cancelled and the caller can ask again.
 */
#include "flow/detective_move.h"

#include <array>
#include <optional>
#include <string>

#include "ui/control_panel.h"
#include "ui/latin1.h"
#include "ui/status_panel.h"

namespace vaurel {

namespace {

// Every kind other than metro and bus reads as taxi.
std::string_view ticket_word(int kind) {
  if (kind == metro) return "métro"_l1;
  if (kind == bus) return "bus"_l1;
  return "taxi"_l1;
}

}  // namespace

std::string detective_ticket_prompt(std::string_view name) {
  return std::string("Détective "_l1) + std::string(name) +
         std::string(
             " : cliquez sur le ticket que vous voulez utiliser.\nUtilisez les boutons "
             "sur la droite en dessous de la carte pour modifier l'affichage."_l1);
}

std::string detective_destination_prompt(std::string_view name, int kind) {
  return std::string("Détective "_l1) + std::string(name) +
         std::string(" : cliquez sur votre destination en "_l1) + std::string(ticket_word(kind)) +
         std::string(" ou appuyez sur Echap pour changer de ticket ou de détective."_l1);
}

DetectiveMoveOutcome human_detective_move(Table& t, Round& round, int detective,
                                          const DestinationMarks& marks) {
  const std::string name(detective_name(t.game.detectives[detective].colour));
  const int from = t.game.detectives[detective].station;

  show_prompt(t.surface, detective_ticket_prompt(name));
  const TicketChoice choice =
      choose_ticket(game_screen(t), Player::detective_number(detective), from, marks, false);
  const int kind = choice.kind;

  show_prompt(t.surface, detective_destination_prompt(name, kind));
  // The destinations depend on the chosen ticket and the station he stands on, so each new ticket
  // needs a new list.
  const std::optional<int> station =
      choose_destination(game_screen(t), true, destinations(t.board, t.game, from, kind, true), marks);
  if (!station) return DetectiveMoveOutcome::cancelled;

  require_accepted(play_detective_move(t.board, t.game, round, detective, Move{*station, kind}));
  draw_status_panel(t.surface, t.game);
  // The move itself may end the game: a round that is over now is reported as the fugitive found.
  return round.stage == Stage::over ? DetectiveMoveOutcome::found : DetectiveMoveOutcome::moved;
}

}  // namespace vaurel
