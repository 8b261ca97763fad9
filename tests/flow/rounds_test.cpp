// Whole rounds on the headless screen, from fixed positions, clicked as a person would.
#include "flow/rounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/ui_test_support.h"
#include "ai/detective_ai.h"
#include "flow_support.h"
#include "model/possible_locations.h"
#include "ui/board_view.h"

namespace vaurel {
namespace {

using test::FlowTable;
using test::shared_board;

const std::string between =
    "Cliquez quelque part pour continuer cette partie ou tapez Echap pour sauvegarder ou revenir au menu (la "
    "partie "
    "pourra ensuite être reprise)";
const std::string thinking = "Calcul en cours... Veuillez patienter...";
const std::string computers_move =
    "Les détectives contrôlés par l'intelligence artificielle vont se déplacer";
const std::string all_moved = "Tous les détectives pouvant se déplacer l'ont fait.";
const std::string privacy =
    "Au tour du vaurel de jouer.\nCertains détectives sont humains et ne doivent pas regarder l'écran "
    "pendant que le "
    "vaurel joue.\nCliquez quand le vaurel pourra jouer.";
const std::string hint =
    "\nUtilisez les boutons sur la droite en dessous de la carte pour modifier l'affichage.";
const std::string single_move =
    "Vaurel : cliquez sur le ticket que vous voulez utiliser, ou 2x pour réaliser un coup double." + hint;
const std::string first_ticket = "Vaurel : cliquez sur le premier ticket que vous voulez utiliser." + hint;
const std::string second_ticket = "Vaurel : cliquez sur le deuxième ticket que vous voulez utiliser." + hint;
const std::string by_taxi =
    "Vaurel : cliquez sur votre destination en taxi ou appuyez sur Echap pour changer de ticket.";
const std::string forced =
    "Vaurel : la fin de partie approche, vous devez réaliser un coup double. Cliquez pour continuer.";
const std::string blocked = "Vous ne pouvez pas partir de cette case.\nCliquez pour continuer.";
const std::string computer_click = "Veuillez cliquer pour effectuer le coup du vaurel.";
const std::string choose_one =
    "Choisissez le détective humain qui va à présent se déplacer en cliquant sur sa couleur sous la carte.";
const std::string fugitive_won =
    "Le vaurel a effectué 24 coups sans être trouvé : il a gagné.\nCliquez pour revenir au menu.";

std::string detective_ticket(const std::string& name) {
  return "Détective " + name + " : cliquez sur le ticket que vous voulez utiliser." + hint;
}
std::string detective_by_taxi(const std::string& name) {
  return "Détective " + name +
         " : cliquez sur votre destination en taxi ou appuyez sur Echap pour changer de ticket ou de "
         "détective.";
}

struct Placed {
  int detective;
  int kind;
  int station;
};

// Starting tickets, the fugitive's station known to everybody; detectives not placed are absent
// and far away.
void set_position(FlowTable& t, int fugitive_station, bool fugitive_is_human,
                  const std::vector<Placed>& placed) {
  GameState& g = t.game;
  for (int d = 0; d < detective_count; ++d) {
    g.detectives[d].station = 100 + d;
    g.detectives[d].kind = absent;
    g.detectives[d].metro_tickets = 4;
    g.detectives[d].bus_tickets = 8;
    g.detectives[d].taxi_tickets = 10;
  }
  for (const Placed& p : placed) {
    g.detectives[p.detective].kind = p.kind;
    g.detectives[p.detective].station = p.station;
  }
  g.fugitive = FugitiveRecord{fugitive_station, 3, 3, 4, static_cast<int>(placed.size()), 2};
  g.fugitive_is_human = fugitive_is_human;
  g.possible_locations = {Location{fugitive_station, 1}};
  refresh_location_classes(g);
  t.table.display.show_possible_locations = true;
  g.moves_made = 0;
}

std::uint32_t centre_colour(const FlowTable& t, int station) {
  const Point p = shared_board().station_coords[station];
  return pixel_color(t.surface, p.x, p.y);
}

int tickets_of(const DetectiveRecord& d) { return d.metro_tickets + d.bus_tickets + d.taxi_tickets; }

// Station 18 has two taxi links only, to 17 and 21; 21 goes on by taxi to 18, 32 and 22.
// Stations 150 and 155 lie at the other end of the map.

TEST(Rounds, HumanFugitiveAgainstComputerDetectivesIsNotAskedToHideTheScreen) {
  FlowTable t;
  set_position(t, 18, true, {{0, computer, 150}, {1, computer, 155}});
  t.click_anywhere();
  t.click_ticket(taxi);
  t.click_station(21);
  t.clear_prompts();
  EXPECT_THROW(play_game(t.table), ScenarioEnded);

  EXPECT_EQ(t.prompts(), (std::vector<std::string>{between, single_move, by_taxi, thinking, computers_move,
                                                   thinking, all_moved, between}));
  EXPECT_EQ(t.game.fugitive.station, 21);
  EXPECT_EQ(t.game.moves_made, 1);
  EXPECT_FALSE(t.table.display.show_possible_locations);
  // Both computer detectives moved once and handed their ticket over.
  EXPECT_EQ(tickets_of(t.game.detectives[0]), 21);
  EXPECT_EQ(tickets_of(t.game.detectives[1]), 21);
  EXPECT_EQ(t.game.fugitive.metro_tickets + t.game.fugitive.bus_tickets + t.game.fugitive.taxi_tickets,
            3 + 3 + 3 + 2);
  // Between rounds the fugitive's pawn is hidden again.
  EXPECT_NE(centre_colour(t, 21), 0x000000U);
}

TEST(Rounds, EscapeAtASingleMovesDestinationBringsBackTheTicketChoiceWithTheDoubleMove) {
  FlowTable t;
  set_position(t, 18, true, {{0, computer, 150}});
  t.click_anywhere();
  t.click_ticket(taxi);
  t.escape();
  t.clear_prompts();
  EXPECT_THROW(play_game(t.table), ScenarioEnded);
  EXPECT_EQ(t.prompts(), (std::vector<std::string>{between, single_move, by_taxi, single_move}));
  EXPECT_EQ(t.game.moves_made, 0);
  // The "2x" card is offered again, and the fugitive's pawn shows during his own turn.
  int card = 0;
  for (int y = double_move_zone.y; y < double_move_zone.y + double_move_zone.height; ++y) {
    for (int x = double_move_zone.x; x < double_move_zone.x + double_move_zone.width; ++x) {
      card += pixel_color(t.surface, x, y) != 0xFFFFFFU ? 1 : 0;
    }
  }
  EXPECT_GT(card, 75 * 44 / 2);
  EXPECT_EQ(centre_colour(t, 18), 0x000000U);
}

TEST(Rounds, ThePrivacyPromptAnswersOnlyAPressMadeAfterItIsShown) {
  struct Case {
    int queued_presses;  // already there when the round begins (a double click on the prompt)
    int presses_after;   // made while the privacy prompt waits
    std::string last_prompt;
  };
  const std::vector<Case> cases = {
      {2, 0, privacy},
      {2, 1, single_move},
      {3, 0, privacy},
      {1, 1, single_move},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.queued_presses << " queued, " << c.presses_after << " after");
    FlowTable t;
    set_position(t, 18, true, {{0, human, 150}, {1, computer, 155}});
    // The program has waited for clicks long before (start-up, menu): presses queue as they come.
    t.surface.queued_kinds |= button_down_events;
    for (int i = 0; i < c.queued_presses; ++i)
      t.input().arrive_now({PlatformEvent::button_press, 500, 300, true, 0});
    for (int i = 0; i < c.presses_after; ++i) t.click_anywhere();
    t.clear_prompts();
    EXPECT_THROW(play_game(t.table), ScenarioEnded);
    ASSERT_FALSE(t.prompts().empty());
    EXPECT_EQ(t.prompts().back(), c.last_prompt);
    // Until he answers, the fugitive is not drawn and the detectives' display is not touched.
    const bool answered = c.presses_after > 0;
    EXPECT_EQ(t.table.display.show_possible_locations, !answered);
    EXPECT_EQ(centre_colour(t, 18) == 0x000000U, answered);
  }
}

TEST(Rounds, ComputerFugitiveAgainstTwoHumanAndOneComputerDetective) {
  FlowTable t;
  // Rouge on 3 (taxi to 2, 4, 5, 6), jaune on 18, violet (computer) on 13 (taxi to 14, 5, 4); the
  // fugitive far away on 152.
  set_position(t, 152, false, {{0, human, 3}, {1, human, 18}, {2, computer, 13}});
  t.click_anywhere();         // between rounds
  t.click_anywhere();         // the computer fugitive may move
  t.click_detective_disc(1);  // jaune first...
  t.click_ticket(taxi);
  t.escape();                // ...no: back to the choice of a detective, with a fresh plan
  t.click(30 + 50 * 3, 30);  // bleu's place: no disc there, nothing happens
  t.click_detective_disc(0);
  t.click_ticket(taxi);
  t.click_station(6);
  t.click_ticket(taxi);  // jaune is the only human left: his ticket prompt comes at once
  t.escape();            // back to his ticket choice, with a fresh plan
  t.click_ticket(taxi);
  t.click_station(17);
  t.clear_prompts();
  EXPECT_THROW(play_game(t.table), ScenarioEnded);

  const std::string rouge_ticket = detective_ticket("rouge");
  const std::string jaune_ticket = detective_ticket("jaune");
  const std::vector<std::string> expected = {between,
                                             computer_click,
                                             thinking,
                                             choose_one,
                                             jaune_ticket,
                                             detective_by_taxi("jaune"),
                                             thinking,
                                             choose_one,
                                             rouge_ticket,
                                             detective_by_taxi("rouge"),
                                             thinking,
                                             jaune_ticket,
                                             detective_by_taxi("jaune"),
                                             thinking,
                                             jaune_ticket,
                                             detective_by_taxi("jaune"),
                                             thinking,
                                             computers_move,
                                             thinking,
                                             all_moved,
                                             between};
  EXPECT_EQ(t.prompts(), expected);

  EXPECT_EQ(t.game.detectives[0].station, 6);
  EXPECT_EQ(t.game.detectives[1].station, 17);
  EXPECT_EQ(t.game.detectives[0].taxi_tickets, 9);
  EXPECT_EQ(t.game.detectives[1].taxi_tickets, 9);
  const int violet = t.game.detectives[2].station;
  EXPECT_TRUE(violet == 14 || violet == 5 || violet == 4) << violet;
  EXPECT_EQ(tickets_of(t.game.detectives[2]), 21);
  EXPECT_EQ(t.game.moves_made, 1);
}

TEST(Rounds, TheComputerDetectivesPlanIsMarkedWhileHumansChoose) {
  FlowTable t;
  set_position(t, 152, false, {{0, human, 3}, {1, human, 18}, {2, computer, 13}});
  t.click_anywhere();
  t.click_anywhere();
  EXPECT_THROW(play_game(t.table), ScenarioEnded);  // ends at the choice of a detective
  // Violet's planned destination, one of his three taxi stations, carries his colour; the others not.
  int marked = 0;
  for (int station : {14, 5, 4}) marked += centre_colour(t, station) == 0xFF00FFU ? 1 : 0;
  EXPECT_EQ(marked, 1);
  // The two discs to choose from, and none for violet, who is not a person.
  EXPECT_EQ(pixel_color(t.surface, 30, 30), 0xFF0000U);
  EXPECT_EQ(pixel_color(t.surface, 80, 30), 0xFFFF00U);
  EXPECT_EQ(pixel_color(t.surface, 130, 30), 0xFFFFFFU);
}

TEST(Rounds, DoubleMoveWithEscapeAtTheSecondDestination) {
  FlowTable t;
  set_position(t, 18, true, {{0, computer, 150}});
  t.click_anywhere();
  t.click_double_move();
  t.click_ticket(taxi);
  t.click_station(21);
  t.click_ticket(taxi);
  t.escape();  // the first leg stays made
  t.click_ticket(taxi);
  t.click_station(32);
  t.clear_prompts();
  EXPECT_THROW(play_game(t.table), ScenarioEnded);

  EXPECT_EQ(t.prompts(), (std::vector<std::string>{between, single_move, first_ticket, by_taxi, second_ticket,
                                                   by_taxi, second_ticket, by_taxi, thinking, computers_move,
                                                   thinking, all_moved, between}));
  EXPECT_EQ(t.game.fugitive.station, 32);
  EXPECT_EQ(t.game.moves_made, 2);
  EXPECT_EQ(t.game.fugitive.double_moves, 1);
  // Two taxi tickets spent, and whatever taxi ticket the computer detective handed over.
  EXPECT_EQ(t.game.fugitive.taxi_tickets, 2 + 10 - t.game.detectives[0].taxi_tickets);
}

TEST(Rounds, ADoubleMoveWhoseFirstLegLandsOnADetectiveEndsTheGame) {
  FlowTable t;
  set_position(t, 18, true, {{0, computer, 150}, {1, computer, 21}});
  t.click_anywhere();
  t.click_double_move();
  t.click_ticket(taxi);
  t.click_station(21);
  t.click_anywhere();  // the end message
  t.clear_prompts();
  EXPECT_FALSE(play_game(t.table));

  EXPECT_EQ(t.prompts(),
            (std::vector<std::string>{
                between, single_move, first_ticket, by_taxi,
                "Le vaurel est arrivé sur la case du détective jaune. Les détectives ont gagné.\nCliquez "
                "pour revenir au menu."}));
  EXPECT_EQ(t.game.moves_made, 1);
  EXPECT_EQ(t.game.fugitive.double_moves, 2);  // a double move stopped after one leg costs none
  EXPECT_EQ(t.game.detectives[0].station, 150);
  // The final board shows where he was, over the detective he walked onto.
  EXPECT_EQ(centre_colour(t, 21), 0x000000U);
}

TEST(Rounds, ADoubleMoveIsForcedAtTwentyMoves) {
  FlowTable t;
  set_position(t, 18, true, {{0, computer, 150}});
  t.game.moves_made = 20;
  t.click_anywhere();
  t.click_anywhere();  // the forced double move is announced
  t.click_ticket(taxi);
  t.click_station(21);
  t.click_ticket(taxi);
  t.click_station(22);
  t.clear_prompts();
  EXPECT_THROW(play_game(t.table), ScenarioEnded);

  EXPECT_EQ(t.prompts(),
            (std::vector<std::string>{between, forced, first_ticket, by_taxi, second_ticket, by_taxi,
                                      thinking, computers_move, thinking, all_moved, between}));
  EXPECT_EQ(t.game.moves_made, 22);
  EXPECT_EQ(t.game.fugitive.double_moves, 1);
  EXPECT_EQ(t.game.fugitive.station, 22);
}

TEST(Rounds, ABlockedFugitivePassesAndTheEighthMoveShowsHim) {
  FlowTable t;
  set_position(t, 18, true, {{0, computer, 150}});
  t.game.moves_made = 7;
  t.game.fugitive.taxi_tickets = 0;  // 18 is no métro or bus station
  t.game.fugitive.black_tickets = 0;
  t.game.possible_locations = {{17, 2}, {18, 1}, {40, 1}};
  refresh_location_classes(t.game);
  t.click_anywhere();
  t.click_anywhere();  // he has seen that he cannot move
  t.clear_prompts();
  EXPECT_THROW(play_game(t.table), ScenarioEnded);

  EXPECT_EQ(t.prompts(), (std::vector<std::string>{between, blocked, thinking, computers_move, thinking,
                                                   all_moved, between}));
  EXPECT_EQ(t.game.moves_made, 8);
  EXPECT_EQ(t.game.fugitive.station, 18);
  // The computer detective's move struck nothing: the list holds the fugitive's station alone.
  EXPECT_EQ(t.game.possible_locations, (std::vector<Location>{{18, 1}}));
}

TEST(Rounds, TheFugitiveWinsAfterTheDetectivesLastTurn) {
  FlowTable t;
  set_position(t, 18, true, {{0, computer, 150}});
  t.game.moves_made = 23;
  t.game.fugitive.double_moves = 1;  // left over after a pass: no double move may begin at 23 moves
  t.click_anywhere();
  t.click_double_move();  // not offered: nothing happens
  t.click_ticket(taxi);
  t.click_station(21);
  t.click_anywhere();  // the end message
  t.clear_prompts();
  EXPECT_FALSE(play_game(t.table));

  EXPECT_EQ(t.prompts(), (std::vector<std::string>{between, single_move, by_taxi, thinking, computers_move,
                                                   thinking, all_moved, fugitive_won}));
  EXPECT_EQ(t.game.moves_made, 24);
  EXPECT_EQ(tickets_of(t.game.detectives[0]), 21);
  EXPECT_EQ(centre_colour(t, 21), 0x000000U);  // shown at last
}

TEST(Rounds, ADetectiveWhoFindsTheFugitiveEndsTheTurnForEveryone) {
  FlowTable t;
  // Rouge on 22 reaches 21 by taxi; the fugitive goes from 18 to 21.
  set_position(t, 18, true, {{0, human, 22}, {1, human, 150}, {2, computer, 155}});
  t.click_anywhere();
  t.click_anywhere();  // privacy prompt
  t.click_ticket(taxi);
  t.click_station(21);
  t.click_detective_disc(0);
  t.click_ticket(taxi);
  t.click_station(21);
  t.click_anywhere();  // the end message
  t.clear_prompts();
  EXPECT_FALSE(play_game(t.table));

  EXPECT_EQ(t.prompts(),
            (std::vector<std::string>{
                between, privacy, single_move, by_taxi, thinking, choose_one, detective_ticket("rouge"),
                detective_by_taxi("rouge"),
                "Le détective rouge a trouvé le vaurel. Les détectives ont gagné.\nCliquez pour revenir au "
                "menu."}));
  EXPECT_EQ(t.game.detectives[1].station, 150);
  EXPECT_EQ(t.game.detectives[2].station, 155);
  EXPECT_EQ(t.game.detectives[0].station, 21);
}

// The computer detectives' capture ends the game at once: no word that everyone has moved, and the
// human detective left (jaune, blocked without tickets) is not asked to move.
TEST(Rounds, AComputerDetectiveWhoFindsTheFugitiveEndsTheGameAtOnce) {
  FlowTable t;
  set_position(t, 18, true, {{0, computer, 22}, {1, human, 150}});
  t.game.detectives[1].metro_tickets = t.game.detectives[1].bus_tickets = t.game.detectives[1].taxi_tickets = 0;
  t.game.possible_locations = {{18, 1}};
  t.click_anywhere();
  t.click_anywhere();  // privacy prompt
  t.click_ticket(taxi);
  t.click_station(21);
  t.click_anywhere();  // the end message
  t.clear_prompts();
  EXPECT_FALSE(play_game(t.table));

  EXPECT_EQ(t.prompts(), (std::vector<std::string>{
                             between, privacy, single_move, by_taxi, thinking, computers_move,
                             "Le détective rouge a trouvé le vaurel. Les détectives ont gagné.\nCliquez pour "
                             "revenir au menu."}));
  EXPECT_EQ(t.game.detectives[0].station, 21);
}

TEST(Rounds, EscapeBetweenRoundsLeavesAndPlayingAgainResumesWithTheSamePrompt) {
  FlowTable t;
  set_position(t, 18, true, {{0, computer, 150}});
  const GameState before = t.game;
  t.escape();
  t.clear_prompts();
  EXPECT_TRUE(play_game(t.table));
  EXPECT_EQ(t.game, before);
  EXPECT_EQ(t.prompts(), (std::vector<std::string>{between}));

  t.input().type('x');  // ignored
  t.click_anywhere();
  t.click_ticket(taxi);
  t.click_station(21);
  t.escape();
  t.clear_prompts();
  EXPECT_TRUE(play_game(t.table));
  EXPECT_EQ(t.prompts(), (std::vector<std::string>{between, single_move, by_taxi, thinking, computers_move,
                                                   thinking, all_moved, between}));
  EXPECT_EQ(t.game.moves_made, 1);
  EXPECT_EQ(t.game.fugitive.station, 21);
}

TEST(Rounds, TheComputerFugitivesDoubleMoveIsCountedBeforeThePanelIsDrawn) {
  FlowTable t;
  // Nobody can move after him (rouge holds no ticket), so nothing redraws the panel behind him.
  set_position(t, 18, false, {{0, human, 150}});
  t.game.detectives[0].metro_tickets = t.game.detectives[0].bus_tickets = t.game.detectives[0].taxi_tickets =
      0;
  t.game.moves_made = 20;
  t.click_anywhere();
  t.click_anywhere();
  t.clear_prompts();
  EXPECT_THROW(play_game(t.table), ScenarioEnded);

  EXPECT_EQ(t.prompts(), (std::vector<std::string>{between, computer_click, thinking, all_moved, between}));
  EXPECT_EQ(t.game.moves_made, 22);
  EXPECT_EQ(t.game.fugitive.double_moves, 1);

  test::HeadlessWindow fresh;
  draw_status_panel(fresh.s, t.game);
  for (int y = status_panel_box.y; y < status_panel_box.y + status_panel_box.height; ++y) {
    for (int x = status_panel_box.x; x < status_panel_box.x + status_panel_box.width; ++x) {
      ASSERT_EQ(pixel_color(t.surface, x, y), pixel_color(fresh.s, x, y)) << x << ", " << y;
    }
  }
}

// The display switches belong to the screen: a new or loaded game shows every network, a resumed one
// keeps the networks the players switched off; neither shows the possible locations at first.
TEST(Rounds, StartingPlayResetsTheDisplayOnlyForANewOrLoadedGame) {
  for (const bool new_or_loaded : {true, false}) {
    SCOPED_TRACE(new_or_loaded ? "new or loaded" : "resumed");
    FlowTable t;
    set_position(t, 18, true, {{0, computer, 150}});
    t.table.display = DisplaySwitches{false, true, false, true};
    EXPECT_THROW(start_playing(t.table, new_or_loaded), ScenarioEnded);
    const DisplaySwitches resumed{false, true, false, false};
    EXPECT_EQ(t.table.display, new_or_loaded ? fresh_display : resumed);
  }
}

}  // namespace
}  // namespace vaurel
