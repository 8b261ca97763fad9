#include "flow/rounds.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "ai/detective_ai.h"
#include "flow/detective_move.h"
#include "flow/fugitive_turn.h"
#include "model/possible_locations.h"
#include "ui/board_view.h"
#include "ui/control_panel.h"
#include "ui/graphics2.h"
#include "ui/latin1.h"
#include "ui/status_panel.h"

namespace vaurel {

namespace {

constexpr unsigned char escape_key = 27;

// The players must see where the fugitive was before they are told how the game ended.
void show_end_of_game(Table& t, const std::string& message) {
  draw_board(game_screen(t), true, DestinationMarks{});
  show_prompt(t.surface, message);
}

std::string fugitive_walked_onto(const DetectiveRecord& detective) {
  return std::string("Le vaurel est arrivé sur la case du détective "_l1) +
         std::string(detective_name(detective.colour)) +
         std::string(". Les détectives ont gagné.\nCliquez pour revenir au menu."_l1);
}

std::string detective_found(const DetectiveRecord& detective) {
  return std::string("Le détective "_l1) + std::string(detective_name(detective.colour)) +
         std::string(" a trouvé le vaurel. Les détectives ont gagné.\nCliquez pour revenir au menu."_l1);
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
    if (play_round(t)) {
      wait_click(t.surface);
      return false;
    }
    if (fugitive_has_won(t.game)) {
      show_end_of_game(t, std::string("Le vaurel a effectué 24 coups sans être trouvé : il a gagné.\n"
                                      "Cliquez pour revenir au menu."_l1));
      wait_click(t.surface);
      return false;
    }
  }
}

bool start_playing(Table& t, bool new_or_loaded) {
  clear_surface(t.surface);
  if (new_or_loaded) t.display = fresh_display;
  t.display.show_possible_locations = false;
  draw_board(game_screen(t), false, DestinationMarks{});
  draw_status_panel(t.surface, t.game);
  show_play_start_report(t.surface, t.game);
  return play_game(t);
}

bool play_round(Table& t) {
  if (t.game.fugitive_is_human) {
    human_fugitive_turn(t);
  } else {
    computer_fugitive_turn(t);
  }
  refresh_location_classes(t.game);
  if (const std::optional<int> d = capturing_detective(t.game)) {
    show_end_of_game(t, fugitive_walked_onto(t.game.detectives[*d]));
    return true;
  }

  std::vector<int> in_play;
  for (int d = 0; d < detective_count; ++d) {
    if (t.game.detectives[d].kind != absent) in_play.push_back(d);
  }
  detectives_turn(t, in_play);
  if (const std::optional<int> d = capturing_detective(t.game)) {
    show_end_of_game(t, detective_found(t.game.detectives[*d]));
    return true;
  }
  return false;
}

void detectives_turn(Table& t, std::vector<int> to_move) {
  // Each pass plans afresh for the current positions; the pass repeats after a cancelled or made
  // move, with the detectives still to move, until nobody is left who can.
  for (;;) {
    std::vector<int> humans;
    std::array<bool, detective_count> computers{};
    bool any_computer = false;
    for (int d : to_move) {
      if (!detective_can_move(t.board, t.game, d)) continue;
      if (t.game.detectives[d].kind == human) humans.push_back(d);
      if (t.game.detectives[d].kind == computer) computers[d] = any_computer = true;
    }

    show_prompt(t.surface, "Calcul en cours... Veuillez patienter..."_l1);
    present(t.surface);
    watch_decision(t, false);
    const JointMove plan = plan_detective_moves(t.board, t.game, t.random, computers);
    watch_decision(t, true);

    DestinationMarks marks{};
    if (!humans.empty()) {
      for (int d = 0; d < detective_count; ++d) {
        if (plan[d]) marks[d] = plan[d]->station;
      }
    }
    draw_board(game_screen(t), false, marks);

    if (!humans.empty()) {
      int chosen = humans.front();
      if (humans.size() >= 2) {
        std::array<bool, detective_count> selectable{};
        for (int d : humans) selectable[d] = true;
        chosen = choose_detective(game_screen(t), selectable, marks);
      }
      const DetectiveMoveOutcome outcome = human_detective_move(t, chosen, marks);
      if (outcome == DetectiveMoveOutcome::found) return;
      if (outcome == DetectiveMoveOutcome::moved) {
        to_move.erase(std::find(to_move.begin(), to_move.end(), chosen));
      }
      continue;
    }

    if (any_computer) {
      show_prompt(t.surface, "Les détectives contrôlés par l'intelligence artificielle vont se déplacer"_l1);
      wait_seconds(t.surface, 1.0);
      std::vector<int> still_to_move;
      for (int d : to_move) {
        if (!plan[d]) still_to_move.push_back(d);
      }
      bool anyone_moved = false;
      for (int d = 0; d < detective_count; ++d) {
        if (!plan[d]) continue;
        apply_detective_move(t.game, d, plan[d]->station, plan[d]->ticket);
        watch_move(t, Player::detective_number(d), plan[d]);
        draw_status_panel(t.surface, t.game);
        anyone_moved = true;
      }
      refresh_location_classes(t.game);
      if (!station_free(t.game, t.game.fugitive.station)) return;
      // A plan for movable computer detectives always moves one of them; were it ever empty, the
      // same pass would come back for ever.
      if (!anyone_moved) return;
      to_move = still_to_move;
      continue;
    }

    show_prompt(t.surface, "Tous les détectives pouvant se déplacer l'ont fait."_l1);
    wait_seconds(t.surface, 1.5);
    return;
  }
}

}  // namespace vaurel
