/*
 * Compares the French texts of the status panel, move report and prompt with exact strings, then
 * checks how they are drawn. Expected texts are written in UTF-8 and pass through l1(), since the
 * functions under test return Latin-1. The drawing tests paint a box green, let the code under
 * test draw over it, then look for leftover green and for the rows that hold ink.
 */
#include "ui/status_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "game_screen_fixture.h"
#include "ui/latin1.h"
#include "ui/textes.h"

namespace vaurel {
namespace {

std::string l1(std::string_view utf8) { return latin1_from_utf8(utf8); }

// The fugitive's last five values are his metro, bus, taxi, black and double-move counts; a
// detective's 4, 8 and 10 are metro, bus and taxi. Even-numbered detectives are human, so both
// kinds occur.
GameState dealt_game() {
  GameState g;
  g.fugitive = {11, 3, 3, 4, 5, 2};
  for (int d = 0; d < detective_count; ++d) {
    g.detectives[static_cast<std::size_t>(d)] = {
        detective_colours[static_cast<std::size_t>(d)], d, 4, 8, 10, d % 2 == 0 ? human : computer};
  }
  return g;
}

TEST(StatusText, NamesPhrasesAndResources) {
  struct Case {
    std::string name;
    void (*change)(GameState&);
    std::string fugitive;  // UTF-8
  };
  const Case cases[] = {
      {"dealt", [](GameState&) {},
       "Vaurel (humain) :\n3 tickets métro, 3 tickets bus, 4 tickets taxi, 5 black-tickets, Deux coups "
       "doubles."},
      {"singulars",
       [](GameState& g) {
         // One is written as a word, in the singular. Two is a word only for double moves: tickets
         // keep the digit, as in "2 black-tickets" below.
         g.fugitive = {0, 1, 1, 1, 1, 1};
         g.fugitive_is_human = false;
       },
       "Vaurel (IA) :\nUn ticket métro, Un ticket bus, Un ticket taxi, Un black-ticket, Un coup double."},
      {"zero counts are left out", [](GameState& g) { g.fugitive = {0, 0, 12, 0, 0, 2}; },
       "Vaurel (humain) :\n12 tickets bus, Deux coups doubles."},
      {"black tickets switched off",
       [](GameState& g) {
         g.fugitive = {0, 0, 0, 0, 4, 0};
         g.black_tickets_enabled = false;
       },
       "Vaurel (humain) :\nPlus de ressources."},
      {"free play shows special moves only",
       [](GameState& g) {
         g.limited_tickets = false;
         // In free play the metro, bus and taxi counts are ignored, even a negative one. With no
         // black ticket or double move left, the text has a phrase of its own.
         g.fugitive = {0, -3, 7, 2, 0, 0};
       },
       "Vaurel (humain) :\nPlus de coup spécial."},
      {"free play with black tickets",
       [](GameState& g) {
         g.limited_tickets = false;
         g.fugitive = {0, 5, 5, 5, 2, 1};
       },
       "Vaurel (humain) :\n2 black-tickets, Un coup double."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = dealt_game();
    c.change(g);
    EXPECT_EQ(fugitive_status_text(g), l1(c.fugitive));
  }

  struct DetectiveCase {
    DetectiveRecord record;
    std::string text;
  };
  const DetectiveCase detectives[] = {
      {{0xFF0000, 0, 4, 8, 10, human},
       "Détective rouge (humain) :\n4 tickets métro, 8 tickets bus, 10 tickets taxi."},
      {{0xFFFF00, 0, 1, 0, 1, computer}, "Détective jaune (IA) :\nUn ticket métro, Un ticket taxi."},
      {{0xFF00FF, 0, 0, 1, 0, human}, "Détective violet (humain) :\nUn ticket bus."},
      {{0x0000FF, 0, 0, 0, 0, computer}, "Détective bleu (IA) :\n."},
      {{0x00FFFF, 0, 2, 2, 2, computer},
       "Détective bleu ciel (IA) :\n2 tickets métro, 2 tickets bus, 2 tickets taxi."},
  };
  for (const DetectiveCase& c : detectives) EXPECT_EQ(detective_status_text(c.record), l1(c.text));
}

TEST(StatusText, DetectivesAppearInLimitedPlayOnly) {
  GameState g = dealt_game();
  // An absent detective must leave no empty block: a blank line parts the blocks shown and none
  // follows the last.
  g.detectives[1].kind = absent;
  const std::string expected = fugitive_status_text(g) + "\n\n" + detective_status_text(g.detectives[0]) +
                               "\n\n" + detective_status_text(g.detectives[2]) + "\n\n" +
                               detective_status_text(g.detectives[3]) + "\n\n" +
                               detective_status_text(g.detectives[4]);
  EXPECT_EQ(status_panel_text(g), expected);
  g.limited_tickets = false;
  EXPECT_EQ(status_panel_text(g), fugitive_status_text(g));
}

TEST(MoveReport, Lines) {
  struct Case {
    int moves;
    std::vector<int> kinds;
    std::string text;
  };
  // No kind means a skipped turn, two kinds a double move, and two black tickets share one phrase.
  // The countdowns agree with showings at moves 3, 8, 13, 18 and 24: move 10 leaves 3, while move
  // 13 already counts on to 18.
  const Case cases[] = {
      {1,
       {taxi},
       "Le vaurel a joué un tour.\nIl vient de se déplacer en taxi.\nProchaine apparition dans 2 tours"},
      {2,
       {metro},
       "Le vaurel a joué 2 tours.\nIl vient de se déplacer en métro.\nProchaine apparition dans 1 tour"},
      {4,
       {},
       "Le vaurel a joué 4 tours.\nIl vient de sauter son tour (bloqué).\nProchaine apparition dans 4 tours"},
      {10,
       {black_ticket, black_ticket},
       "Le vaurel a joué 10 tours.\nIl vient de se déplacer avec deux black tickets.\nProchaine apparition "
       "dans 3 "
       "tours"},
      {13,
       {black_ticket, taxi},
       "Le vaurel a joué 13 tours.\nIl vient de se déplacer avec un black ticket puis en taxi.\nProchaine "
       "apparition "
       "dans 5 tours"},
      {20,
       {bus, black_ticket},
       "Le vaurel a joué 20 tours.\nIl vient de se déplacer en bus puis avec un black ticket.\nProchaine "
       "apparition "
       "dans 4 tours"},
      {24,
       {bus},
       "Le vaurel a joué 24 tours.\nIl vient de se déplacer en bus.\nProchaine apparition dans 0 tour"},
  };
  for (const Case& c : cases) EXPECT_EQ(move_report_text(c.moves, c.kinds), l1(c.text)) << c.moves;
}

TEST(MoveReport, StartOfPlayClaimsNoMove) {
  EXPECT_EQ(play_start_report_text(0),
            l1("Le vaurel n'a pas encore joué.\nLa partie commence.\nProchaine apparition dans 3 tours"));
  EXPECT_EQ(play_start_report_text(1),
            l1("Le vaurel a joué un tour.\nLa partie reprend.\nProchaine apparition dans 2 tours"));
  EXPECT_EQ(play_start_report_text(17),
            l1("Le vaurel a joué 17 tours.\nLa partie reprend.\nProchaine apparition dans 1 tour"));
}

struct StatusBoxesTest : GameScreenTest {
  // Rows of the box holding at least one pixel of the colour, counted from the top line.
  std::vector<int> inked_rows(const TextBox& box, std::uint32_t colour) const {
    std::vector<int> rows;
    // y grows upwards, so front() is the highest inked row and back() the lowest. The break enters
    // a row once, however much ink it holds.
    for (int y = box.y + box.height - 1; y >= box.y; --y) {
      for (int x = box.x; x < box.x + box.width; ++x) {
        if (pixel(x, y) == colour) {
          rows.push_back(y);
          break;
        }
      }
    }
    return rows;
  }
  void paint(const TextBox& box, std::uint32_t colour) {
    // The pen keeps this colour afterwards, so the drawing under test has to choose its own.
    set_color(surface, colour);
    fill_rectangle(surface, box.x, box.y, box.width, box.height);
  }
  int count(const TextBox& box, std::uint32_t colour) const {
    int n = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
      for (int x = box.x; x < box.x + box.width; ++x) n += pixel(x, y) == colour ? 1 : 0;
    }
    return n;
  }
};

TEST_F(StatusBoxesTest, FiveDetectivesWithStartingTicketsFillTheTwentyFourLines) {
  game = dealt_game();
  for (auto& d : game.detectives) d.kind = human;  // the longer word
  // At 8 pixels a character, 270 pixels hold 33. The fugitive takes 4 lines, each detective 3 (the
  // tickets wrap once) and 5 blank lines part them: 4 + 15 + 5 = 24.
  EXPECT_EQ(wrap_text(surface, status_panel_text(game), 270).size(), 24U);
  paint(status_panel_box, 0x00FF00);
  draw_status_panel(surface, game);
  EXPECT_EQ(count(status_panel_box, 0x00FF00), 0);
  const std::vector<int> rows = inked_rows(status_panel_box, 0x000000);
  // front() and back() are undefined on an empty list, hence the stop.
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.front(), 573);  // the first line's box: 573 to 585
  EXPECT_LE(rows.front(), 573 + 12);
  // The last line stands 23 lines of 13 pixels below the first: 573 - 299 = 274.
  EXPECT_GE(rows.back(), 274);  // the 24th line's box starts at the bottom of the panel
  EXPECT_LE(rows.back(), 274 + 12);
}

TEST_F(StatusBoxesTest, TheLongestMoveReportFitsItsFourLines) {
  game.moves_made = 13;
  // The middle sentence has 58 characters and wraps, which makes four lines of three sentences.
  // The countdown has 33 characters, 264 pixels, and just fits.
  EXPECT_EQ(wrap_text(surface, move_report_text(13, {black_ticket, taxi}), 270).size(), 4U);
  paint(move_report_box, 0x00FF00);
  show_move_report(surface, game, {black_ticket, taxi});
  EXPECT_EQ(count(move_report_box, 0x00FF00), 0);
  const std::vector<int> rows = inked_rows(move_report_box, 0x000000);
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.back(), 195);
  EXPECT_LE(rows.back(), 195 + 12);
  show_play_start_report(surface, game);
  // The box was not repainted, so this also shows that the longer report's fourth line was erased.
  EXPECT_GT(inked_rows(move_report_box, 0x000000).back(), 195 + 12);  // three lines only
}

TEST_F(StatusBoxesTest, PromptIsRedAndTakesThirteenLinesAtMost) {
  paint(prompt_area, 0x00FF00);
  // Thirteen lines of 13 pixels stand from y = 160 down to 160 - 156 = 4.
  std::string thirteen = "1";
  for (int i = 2; i <= 13; ++i) thirteen += "\n" + std::to_string(i);
  show_prompt(surface, thirteen);
  EXPECT_EQ(count(prompt_area, 0x00FF00), 0);
  const std::vector<int> rows = inked_rows(prompt_area, 0xFF0000);
  ASSERT_FALSE(rows.empty());
  EXPECT_LE(rows.front(), 160 + 12);
  EXPECT_GE(rows.back(), 4);  // the 13th line stands at y = 4
  EXPECT_LE(rows.back(), 4 + 12);
  // A fourteenth line would stand at 4 - 13 = -9, below the surface. The exception has to come
  // before the first line is written, not halfway through the text.
  EXPECT_THROW(show_prompt(surface, thirteen + "\n14"), Sortie_ecran);
  EXPECT_EQ(count(prompt_area, 0xFF0000), 0);  // filled white, nothing written
}

}  // namespace
}  // namespace vaurel
