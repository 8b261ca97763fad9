#include "flow/configure_game.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "flow/new_game.h"
#include "flow_support.h"
#include "ui/headless_platform.h"
#include "ui/latin1.h"
#include "ui/textes.h"

namespace vaurel {
namespace {

constexpr int H = 603;
constexpr int h = 17;  // line height of the 13-pixel font, plus 4
// Bottom edges of the nine boxes, counted from the top of the window.
constexpr int box_bottom[9] = {37, 64, 91, 118, 145, 172, 199, 226, 253};

struct Screen {
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  Screen() { open_window(s, 1000, 603, 10, 10); }

  // A press given in the screen's own top-down rows.
  void click_top_down(int x, int y_top) { platform.press(x, H - y_top); }
  void click_line(int line, int times = 1) {
    for (int i = 0; i < times; ++i) click_top_down(500, box_bottom[line] - h / 2);
  }
  std::optional<GameConfiguration> run() { return configure_game(s, starting_configuration); }
  std::uint32_t at_top_down(int x, int y_top) const { return pixel_color(s, x, H - y_top); }
};

// The rows of the message, under the last box, as a screen drawn from that text alone shows them.
std::vector<std::uint32_t> message_rows(const Surface& s) {
  std::vector<std::uint32_t> out;
  for (int y = 223; y < H - box_bottom[8]; ++y) {
    for (int x = 0; x < 1000; ++x) out.push_back(pixel_color(s, x, y));
  }
  return out;
}

std::vector<std::uint32_t> expected_message_rows(std::string_view latin1, std::uint32_t colour) {
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  open_window(s, 1000, 603, 10, 10);
  set_color(s, colour);
  draw_text_box(s, Alignment::centred, 10, 990, 323, latin1, 40);
  return message_rows(s);
}

void check_starting_screen(const Screen& screen) {
  // The widest starting label is "Black-tickets pour le vaurel : activés", 38 cells of 8 pixels:
  // it starts at 500 - 152 = 348, so the boxes run from 346 and are 308 wide.
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const int bottom = box_bottom[i];
    EXPECT_EQ(screen.at_top_down(346, bottom), 0x000000U);
    EXPECT_EQ(screen.at_top_down(654, bottom), 0x000000U);
    EXPECT_EQ(screen.at_top_down(654, bottom - h), 0x000000U);
    EXPECT_EQ(screen.at_top_down(345, bottom), 0xFFFFFFU);
    EXPECT_EQ(screen.at_top_down(655, bottom), 0xFFFFFFU);
    EXPECT_EQ(screen.at_top_down(346, bottom - h - 1), 0xFFFFFFU);
    EXPECT_EQ(screen.at_top_down(346, bottom + 1), 0xFFFFFFU);
  }
  const std::string accepted(
      "Configuration de la partie : cliquez sur une option ci-dessus pour la modifier.\n"
      "Appuyez sur entrée quand vous avez terminé ou Echap pour revenir au menu."_l1);
  EXPECT_EQ(message_rows(screen.s), expected_message_rows(accepted, 0x0000FF));
}

TEST(ConfigureGame, StartingScreenHasItsBoxesWhereTheLayoutSays) {
  // The screen is also reached after a game, whose map leaves the line width at 2: the outlines
  // are still one pixel, exactly on the edges of the boxes' zones.
  for (const int width_left_before : {1, 2}) {
    SCOPED_TRACE(width_left_before);
    Screen screen;
    set_line_width(screen.s, width_left_before);
    EXPECT_THROW(screen.run(), ScenarioEnded);
    check_starting_screen(screen);
  }
}

TEST(ConfigureGame, LabelsFollowTheValues) {
  GameConfiguration c;
  c.fugitive_is_human = true;
  c.detective_kinds = {absent, human, computer, absent, computer};
  c.black_tickets_enabled = false;
  c.limited_tickets = false;
  const ConfigurationScreen screen = configuration_screen(c);
  const std::vector<std::string> expected = {
      "Vaurel : humain",
      "Détective rouge : ne joue pas",
      "Détective jaune : humain",
      "Détective violet : intelligence artificielle",
      "Détective bleu : ne joue pas",
      "Détective bleu ciel : intelligence artificielle",
      "Black-tickets pour le vaurel : désactivés",
      "Tickets limités : non",
      "Niveau de l'ordinateur : débutant",
  };
  for (int i = 0; i < 9; ++i) EXPECT_EQ(utf8_from_latin1(screen.labels[i]), expected[i]) << i;
  c.computer_level = ComputerLevel::confirme;
  EXPECT_EQ(utf8_from_latin1(configuration_screen(c).labels[8]), "Niveau de l'ordinateur : confirmé");
  c.computer_level = ComputerLevel::expert;
  EXPECT_EQ(utf8_from_latin1(configuration_screen(c).labels[8]), "Niveau de l'ordinateur : expert");
}

struct CyclingCase {
  int line;
  int clicks;
  GameConfiguration expected;
};

GameConfiguration with(void (*change)(GameConfiguration&)) {
  GameConfiguration c = starting_configuration;
  change(c);
  return c;
}

TEST(ConfigureGame, EachClickMovesItsLineToTheNextValueAndEnterAcceptsWhatIsShown) {
  const std::vector<CyclingCase> cases = {
      {0, 1, with([](GameConfiguration& c) { c.fugitive_is_human = true; })},
      {0, 2, starting_configuration},
      {1, 1, with([](GameConfiguration& c) { c.detective_kinds[0] = computer; })},
      {1, 2, with([](GameConfiguration& c) { c.detective_kinds[0] = absent; })},
      {1, 3, starting_configuration},
      {2, 2, with([](GameConfiguration& c) { c.detective_kinds[1] = absent; })},
      {3, 1, with([](GameConfiguration& c) { c.detective_kinds[2] = computer; })},
      {4, 2, with([](GameConfiguration& c) { c.detective_kinds[3] = absent; })},
      {5, 1, with([](GameConfiguration& c) { c.detective_kinds[4] = computer; })},
      {5, 3, starting_configuration},
      {6, 1, with([](GameConfiguration& c) { c.black_tickets_enabled = false; })},
      {6, 2, starting_configuration},
      {7, 1, with([](GameConfiguration& c) { c.limited_tickets = false; })},
      {7, 2, starting_configuration},
      {8, 1, with([](GameConfiguration& c) { c.computer_level = ComputerLevel::confirme; })},
      {8, 2, with([](GameConfiguration& c) { c.computer_level = ComputerLevel::expert; })},
      {8, 3, starting_configuration},
  };
  for (const CyclingCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ", " << c.clicks << " clicks");
    Screen screen;
    screen.click_line(c.line, c.clicks);
    screen.platform.type(13);
    const std::optional<GameConfiguration> result = screen.run();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, c.expected);
  }
}

// After a click the screen shows the level it now holds, drawn as a screen of that level alone would be.
TEST(ConfigureGame, TheLevelsLineShowsTheLevelClickedTo) {
  GameConfiguration shown = starting_configuration;
  for (const ComputerLevel level :
       {ComputerLevel::confirme, ComputerLevel::expert, ComputerLevel::debutant}) {
    SCOPED_TRACE(static_cast<int>(level));
    Screen screen;
    screen.click_line(8, static_cast<int>(level) == 0 ? 3 : static_cast<int>(level));
    screen.platform.type(27);
    EXPECT_EQ(screen.run(), std::nullopt);
    shown.computer_level = level;
    Screen expected;
    draw_configuration_screen(expected.s, configuration_screen(shown));
    bool same = true;
    for (int y = 0; y < H && same; ++y) {
      for (int x = 0; x < 1000 && same; ++x) same = screen.at_top_down(x, y) == expected.at_top_down(x, y);
    }
    EXPECT_TRUE(same);
  }
}

TEST(ConfigureGame, RefusedChoicesShowTheirRedMessageAndIgnoreEnter) {
  struct Case {
    std::vector<int> clicks_per_line;
    std::string message;
  };
  const std::vector<Case> cases = {
      // Every detective taken out: refused even with a human fugitive.
      {{1, 2, 2, 2, 2, 2}, "Il faut au moins un détective !"},
      {{0, 2, 2, 2, 2, 2}, "Il faut au moins un détective !"},
      // The computer plays every role.
      {{0, 1, 1, 1, 1, 1}, "Il faut au moins un personnage humain !"},
      {{0, 2, 1, 2, 2, 2}, "Il faut au moins un personnage humain !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Screen screen;
    for (int line = 0; line < 6; ++line) screen.click_line(line, c.clicks_per_line[line]);
    screen.platform.type(13);  // refused: the wait goes on
    screen.platform.type(27);
    EXPECT_EQ(screen.run(), std::nullopt);
    EXPECT_EQ(message_rows(screen.s), expected_message_rows(latin1_from_utf8(c.message), 0xFF0000));
  }
}

TEST(ConfigureGame, EscapeGivesUpAndOtherKeysAreIgnored) {
  Screen screen;
  screen.platform.type('a');
  screen.platform.type(8);
  screen.platform.type(27);
  EXPECT_EQ(screen.run(), std::nullopt);
}

TEST(ConfigureGame, ClicksInTheGapsOrBesideTheBoxesChangeNothing) {
  Screen screen;
  screen.click_top_down(500, 38);   // gap under box 0
  screen.click_top_down(500, 46);   // gap above box 1
  screen.click_top_down(500, 227);  // under the box of the tickets' limit
  screen.click_top_down(500, 254);  // under the last box
  screen.click_top_down(345, 30);   // left of box 0
  screen.click_top_down(655, 30);   // right of box 0
  screen.click_top_down(500, 10);   // above every box
  screen.platform.type(13);
  EXPECT_EQ(screen.run(), starting_configuration);
}

TEST(ConfigureGame, AClickOnABoxOutlineCounts) {
  Screen screen;
  screen.click_top_down(346, box_bottom[0] - h);  // top-left corner of the fugitive's box
  screen.click_top_down(654, box_bottom[8]);      // bottom-right corner of the last box
  screen.platform.type(13);
  GameConfiguration expected = starting_configuration;
  expected.fugitive_is_human = true;
  expected.computer_level = ComputerLevel::confirme;
  EXPECT_EQ(screen.run(), expected);
}

TEST(NewGame, EscapeLeavesTheGameInMemoryUntouched) {
  test::FlowTable t;
  GameConfiguration earlier = starting_configuration;
  earlier.detective_kinds = {computer, human, absent, absent, absent};
  Random other = make_random(3);
  deal_new_game(test::shared_board(), t.game, earlier, other);
  t.game.moves_made = 5;
  const GameState before = t.game;
  t.escape();
  EXPECT_FALSE(new_game(t.table));
  EXPECT_EQ(t.game, before);
}

TEST(NewGame, EnterDealsTheStartingChoice) {
  test::FlowTable t;
  t.input().type(13);
  const Random start = t.random;
  ASSERT_TRUE(new_game(t.table));

  GameState expected;
  Random random = start;
  deal_new_game(test::shared_board(), expected, starting_configuration, random);
  EXPECT_EQ(t.game, expected);
  EXPECT_FALSE(t.game.fugitive_is_human);
  EXPECT_EQ(t.game.fugitive.black_tickets, 5);
  EXPECT_EQ(t.game.possible_locations.size(), 13U);
}

}  // namespace
}  // namespace vaurel
