#include "flow/rounds.h"

#include <array>
#include <string>

#include "engine/memory.h"
#include "flow/detective_move.h"
#include "flow/fugitive_turn.h"
#include "ui/board_view.h"
#include "ui/control_panel.h"
#include "ui/graphics2.h"
#include "ui/latin1.h"
#include "ui/route_view.h"
#include "ui/status_panel.h"

namespace vaurel {

namespace {

constexpr unsigned char escape_key = 27;

// The players must see where the fugitive was before they are told how the game ended.
void show_end_of_game(Table& t, const std::string& message) {
  draw_board(game_screen(t), true, DestinationMarks{});
  show_prompt(t.surface, message);
}

}  // namespace

bool play_game(Table& t) {
  for (;;) {
    show_prompt(
        t.surface,
        "Cliquez quelque part pour continuer cette partie ou tapez Echap pour sauvegarder ou revenir au "
        "menu (la partie pourra ensuite être reprise)"_l1);
    const std::vector<Zone> zones = {RectZone{0, 0, surface_width(t.surface), surface_height(t.surface)},
                                     KeyZone{escape_key}};
    if (wait_zone(t.surface, zones) == 1) return true;
    Round round = begin_round(t.game);
    play_round(t, round);
    if (round.stage != Stage::over) continue;
    if (round.end == GameEnd::fugitive_won) {
      show_end_of_game(t, fugitive_won_text());
    }
    // The route is his secret no longer: the players may look back at it before the menu comes.
    if (offer_route(t.surface)) {
      show_route(RouteScreen{t.surface, t.board, t.pictures, t.game.route, t.game.detectives},
                 RouteExit::to_menu);
    }
    return false;
  }
}

bool start_playing(Table& t, bool new_or_loaded) {
  t.surface.platform->playing(true);
  clear_surface(t.surface);
  // The computer players remember what they have seen of this game only.
  if (new_or_loaded) {
    t.display = fresh_display;
    t.memory = ComputerMemory{};
  }
  t.display.show_possible_locations = false;
  draw_board(game_screen(t), false, DestinationMarks{});
  draw_status_panel(t.surface, t.game);
  show_play_start_report(t.surface, t.game);
  const bool in_progress = play_game(t);
  t.surface.platform->playing(false);
  return in_progress;
}

namespace {

// The marks of the computer detectives' planned destinations, shown while human detectives choose.
DestinationMarks plan_marks(const DetectivesPass& pass) {
  DestinationMarks marks{};
  if (pass.humans.empty()) return marks;
  for (int d = 0; d < detective_count; ++d) {
    if (pass.plan[d]) marks[d] = pass.plan[d]->station;
  }
  return marks;
}

// One step of the engine's loop as the window plays it: the prompts, pictures and waits around the
// engine's calls. The detectives' turn goes by passes: each draws the computer detectives' plan afresh
// for the current positions, and comes again after a cancelled or made move, with the detectives still
// to move, until nobody is left who can.
void play_step(Table& t, Round& round, Awaited step) {
  switch (step) {
    case Awaited::fugitive_move:
      human_fugitive_turn(t, round);
      return;
    case Awaited::fugitive_decision:
      computer_fugitive_turn(t, round);
      return;
    case Awaited::detectives_plan: {
      show_prompt(t.surface, "Calcul en cours... Veuillez patienter..."_l1);
      present(t.surface);
      require_accepted(take_pass(round, plan_detectives_pass(t.board, t.game, round, t.memory, t.random)));
      draw_board(game_screen(t), false, plan_marks(*round.pass));
      return;
    }
    case Awaited::detective_move: {
      const DetectivesPass pass = *round.pass;
      const DestinationMarks marks = plan_marks(pass);
      int chosen = pass.humans.front();
      if (pass.humans.size() >= 2) {
        std::array<bool, detective_count> selectable{};
        for (int d : pass.humans) selectable[d] = true;
        chosen = choose_detective(game_screen(t), selectable, marks);
      }
      // Escape: the pass is drawn again, with a fresh plan.
      if (human_detective_move(t, round, chosen, marks) == DetectiveMoveOutcome::cancelled)
        round.pass.reset();
      return;
    }
    case Awaited::computer_detectives: {
      show_prompt(t.surface, "Les détectives contrôlés par l'intelligence artificielle vont se déplacer"_l1);
      wait_seconds(t.surface, 1.0);
      const JointMove plan = round.pass->plan;
      require_accepted(play_computer_detectives(t.board, t.game, round, plan));
      draw_status_panel(t.surface, t.game);
      return;
    }
    case Awaited::nobody_moves:
      show_prompt(t.surface, "Tous les détectives pouvant se déplacer l'ont fait."_l1);
      wait_seconds(t.surface, 1.5);
      require_accepted(finish_detectives_turn(t.game, round));
      return;
    case Awaited::round_done:
    case Awaited::over:
      return;
  }
}

}  // namespace

void play_round(Table& t, Round& round) {
  for (;;) {
    remember(t.board, t.memory, t.game, round);
    const Awaited step = next_step(t.game, round);
    if (step == Awaited::round_done) return;
    if (step == Awaited::over) {
      if (round.end == GameEnd::fugitive_on_detective) {
        show_end_of_game(t, fugitive_walked_onto_text(t.game.detectives[round.capturer]));
      } else if (round.end == GameEnd::detective_found_fugitive) {
        show_end_of_game(t, detective_found_text(t.game.detectives[round.capturer]));
      }
      return;
    }
    play_step(t, round, step);
  }
}

}  // namespace vaurel
