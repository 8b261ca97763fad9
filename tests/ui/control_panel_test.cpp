/*
 * Drives the choosers for tickets, destinations and detectives with scripted input, then probes
 * pixels to see what they drew. Events are queued before a chooser is called, since the call
 * blocks on them: it either returns a choice or uses up the script and throws ScenarioEnded. A
 * throw thus shows that no queued event made a choice, and leaves the panel as it stood while
 * waiting, ready to be probed. The screen refers to the fixture's game, switches and surface, so
 * changes made there between calls are what the next chooser sees.
 */
#include "ui/control_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game_screen_fixture.h"

namespace vaurel {
namespace {

constexpr std::uint32_t white = 0xFFFFFF;

// Starts with tickets in every hand and few moves made, so that a case can take away one thing and
// see one button go.
struct ControlPanelTest : GameScreenTest {
  ControlPanelTest() {
    game.fugitive = {153, 3, 3, 4, 5, 2};  // 153 is served by métro and bus
    game.moves_made = 5;
    for (int d = 0; d < detective_count; ++d) {
      game.detectives[static_cast<std::size_t>(d)] = {
          detective_colours[static_cast<std::size_t>(d)], 0, 4, 8, 10, human};
    }
    // Detectives 0 and 1 get places of their own; the other three stay on station 0.
    game.detectives[0].station = 44;
    game.detectives[1].station = 100;
    display.show_possible_locations = false;
  }

  // Tells whether the button's picture fills its place, from the one pixel at the zone's centre.
  // Any colour but white or that picture's own fails the test at once, so a false result means a
  // properly blank place, not leftover paint or the wrong button.
  bool drawn(const RectZone& zone, int field) const {
    const std::uint32_t c = pixel(zone.x + zone.width / 2, zone.y + zone.height / 2);
    EXPECT_TRUE(c == white || c == test_panel_colour(field)) << std::hex << c;
    return c == test_panel_colour(field);
  }
  // Queues the press; nothing reacts until a chooser next waits for input.
  void click_in(const RectZone& zone) { click(zone.x + zone.width / 2, zone.y + zone.height / 2); }

  // Covers columns 10 to 710 and rows 10 to 55, the same area the two counters below scan. The
  // tests paint it green, which is neither white nor a panel picture's colour, so whatever a
  // chooser fails to clear shows up.
  void paint_strip(std::uint32_t colour) {
    set_color(surface, colour);
    fill_rectangle(surface, 10, 10, 701, 46);
  }
  int count_in_strip(std::uint32_t colour) const {
    int n = 0;
    for (int y = 10; y <= 55; ++y) {
      for (int x = 10; x <= 710; ++x) n += pixel(x, y) == colour ? 1 : 0;
    }
    return n;
  }
  // Counts the strip's pixels that are not white outside the given zones.
  int stray_strip_pixels(const std::vector<RectZone>& allowed = {}) const {
    int stray = 0;
    for (int y = 10; y <= 55; ++y) {
      for (int x = 10; x <= 710; ++x) {
        // Zones are half-open here, unlike for clicks: the pixel at corner + width still answers a
        // press but counts as stray if it is not white.
        bool inside = false;
        for (const RectZone& z : allowed)
          inside = inside || (x >= z.x && x < z.x + z.width && y >= z.y && y < z.y + z.height);
        if (!inside && pixel(x, y) != white) ++stray;
      }
    }
    return stray;
  }
};

TEST_F(ControlPanelTest, TicketButtonsAreDrawnAndAnswerOnlyWhenOffered) {
  struct Case {
    std::string name;
    std::function<void(GameState&)> setup;
    Player player;
    int station;
    bool double_allowed;
    std::array<bool, 5> offered;  // métro, bus, taxi, black ticket, 2x
  };
  // The offer depends on the player, the station, the tickets left and the double-move flag
  // together. At 23 moves, for instance, the flag is true and double moves remain, yet 2x must be
  // missing.
  const Case cases[] = {
      {"fugitive with everything",
       [](GameState&) {},
       Player::fugitive(),
       153,
       true,
       {true, true, true, true, true}},
      {"second leg of a double move",
       [](GameState&) {},
       Player::fugitive(),
       153,
       false,
       {true, true, true, true, false}},
      {"no double move may begin at 23 moves",
       [](GameState& g) { g.moves_made = 23; },
       Player::fugitive(),
       153,
       true,
       {true, true, true, true, false}},
      {"no double move left",
       [](GameState& g) { g.fugitive.double_moves = 0; },
       Player::fugitive(),
       153,
       true,
       {true, true, true, true, false}},
      {"black tickets switched off",
       [](GameState& g) { g.black_tickets_enabled = false; },
       Player::fugitive(),
       153,
       true,
       {true, true, true, false, true}},
      {"taxi-only station, no bus ticket",
       [](GameState& g) { g.fugitive.bus_tickets = 0; },
       Player::fugitive(),
       0,
       true,
       {false, false, true, true, true}},
      {"detective without bus tickets",
       [](GameState& g) { g.detectives[2].bus_tickets = 0; },
       Player::detective_number(2),
       153,
       true,
       {true, false, true, false, false}},
  };
  const RectZone zones[] = {metro_ticket_zone, bus_ticket_zone, taxi_ticket_zone, black_ticket_zone,
                            double_move_zone};
  const int fields[] = {metro_ticket_picture, bus_ticket_picture, taxi_ticket_picture, black_ticket_picture,
                        double_move_picture};
  // Zones, pictures and results share one index, in the order of the offered array. The 2x button
  // gives true with metro as its ticket.
  const TicketChoice results[] = {
      {false, metro}, {false, bus}, {false, taxi}, {false, black_ticket}, {true, metro}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The setup edits the game the screen reads, so it is put back at the end of each case.
    GameState saved = game;
    c.setup(game);
    paint_strip(0x00FF00);
    // Clicks on every place whose button is missing, then on the last button offered.
    int last = -1;
    for (int i = 0; i < 5; ++i) {
      if (c.offered[static_cast<std::size_t>(i)]) {
        last = i;
      } else {
        click_in(zones[i]);
      }
    }
    type(27);  // Escape does nothing here
    // For the detective without bus tickets, the presses on bus, black ticket and 2x and the
    // Escape are all used up without a choice.
    EXPECT_THROW(choose_ticket(screen, c.player, c.station, {}, c.double_allowed), ScenarioEnded);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(drawn(zones[i], fields[i]), c.offered[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(stray_strip_pixels({metro_ticket_zone, bus_ticket_zone, taxi_ticket_zone, black_ticket_zone,
                                  double_move_zone, locations_switch_zone, metro_switch_zone, bus_switch_zone,
                                  taxi_switch_zone}),
              0);

    // Every case offers at least the taxi, so last is a valid index. The detective's last button
    // is taxi, at 2; the fugitive with everything ends on 2x, at 4.
    click_in(zones[last]);
    EXPECT_EQ(choose_ticket(screen, c.player, c.station, {}, c.double_allowed), results[last]);
    // Once a choice is made the strip is blank again, buttons included.
    EXPECT_EQ(stray_strip_pixels(), 0);
    game = saved;
  }
}

TEST_F(ControlPanelTest, AButtonAnswersInItsOnePixelMarginAboveAndRight) {
  click(85, 54);  // corner + width, corner + height of the métro ticket
  EXPECT_EQ(choose_ticket(screen, Player::fugitive(), 153, {}, true), (TicketChoice{false, metro}));
  click(86, 30);   // between métro and bus
  click(60, 55);   // just above the métro ticket's zone
  click(425, 54);  // the 2x button's corner
  // Had either of the two misses been taken, the flag would be false: the true comes from the 2x
  // corner alone.
  EXPECT_EQ(choose_ticket(screen, Player::fugitive(), 153, {}, true), (TicketChoice{true, metro}));
}

// The display buttons flip their switches and redraw the board, showing the fugitive only when
// the choice is his, and the possible-locations button only answers detectives.
TEST_F(ControlPanelTest, DisplayButtonsFlipTheirSwitchAndRedrawTheBoard) {
  struct Case {
    std::string name;
    std::function<void(GameScreen&)> run;
    bool fugitive_shown;
    bool locations_answer;
  };
  // The flag given to choose_destination is false for the fugitive and true for a detective.
  const Case cases[] = {
      {"fugitive's ticket", [](GameScreen& s) { choose_ticket(s, Player::fugitive(), 153, {}, true); }, true,
       false},
      {"detective's ticket",
       [](GameScreen& s) { choose_ticket(s, Player::detective_number(0), 44, {}, false); }, false, true},
      {"fugitive's destination", [](GameScreen& s) { choose_destination(s, false, {154}, {}); }, true, false},
      {"detective's destination", [](GameScreen& s) { choose_destination(s, true, {154}, {}); }, false, true},
      {"choice of a detective",
       [](GameScreen& s) {
         choose_detective(s, {true, true, false, false, false}, {});
       },
       false, true},
  };
  game.location_classes = {{63, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wipes the previous case's board, so the pawns and rings probed below must come from this
    // case's redraw.
    clear_surface(surface);
    paint_strip(0x00FF00);  // the chooser fills the strip white first
    display.show_metro_network = display.show_bus_network = display.show_taxi_network = true;
    display.show_possible_locations = false;
    click_in(metro_switch_zone);
    click_in(locations_switch_zone);
    click_in(taxi_switch_zone);
    // Taxi has just been switched off by the press before, so it ends up on only if this corner
    // answers too.
    click(710, 54);  // the taxi button's far corner: back on
    EXPECT_THROW(c.run(screen), ScenarioEnded);
    EXPECT_FALSE(display.show_metro_network);
    EXPECT_TRUE(display.show_bus_network);
    EXPECT_TRUE(display.show_taxi_network);
    EXPECT_EQ(display.show_possible_locations, c.locations_answer);
    EXPECT_EQ(count_in_strip(0x00FF00), 0);
    EXPECT_TRUE(drawn(metro_switch_zone, metro_switch_picture));
    EXPECT_TRUE(drawn(bus_switch_zone, bus_switch_picture));
    EXPECT_TRUE(drawn(taxi_switch_zone, taxi_switch_picture));
    EXPECT_EQ(drawn(locations_switch_zone, locations_switch_picture), c.locations_answer);
    // The board was redrawn: its picture shows, with the fugitive's pawn only when his.
    const Point f = at(game.fugitive.station);
    EXPECT_EQ(pixel(f.x, f.y) == 0x000000, c.fugitive_shown);
    EXPECT_EQ(pixel(f.x + 15, f.y) == 0x000000, c.fugitive_shown);
    EXPECT_EQ(pixel(at(63).x + 22, at(63).y) == 0x000000, c.locations_answer);
    EXPECT_EQ(pixel(at(44).x + 15, at(44).y), 0x000000U);  // a detective's pawn
  }
}

TEST_F(ControlPanelTest, AStationIsChosenWithinSevenPixelsOfItsPoint) {
  struct Case {
    int dx;
    int dy;
    bool chooses;
  };
  // The limit is a true distance, edge included: (-4, 5) gives 16 + 25 = 41, within 49, while (5,
  // -5) gives 50 and (-6, 4) gives 52.
  const Case cases[] = {{7, 0, true},  {0, -7, true}, {-4, 5, true},  {-7, 0, true},
                        {8, 0, false}, {0, 8, false}, {5, -5, false}, {-6, 4, false}};
  const std::vector<int> offered = {154, 152, 144};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
    click(at(152).x + c.dx, at(152).y + c.dy);
    if (c.chooses) {
      EXPECT_EQ(choose_destination(screen, false, offered, {}), std::optional<int>(152));
    } else {
      // The throw also means the missed press is gone from the queue, so the next case starts with
      // none.
      EXPECT_THROW(choose_destination(screen, false, offered, {}), ScenarioEnded);
    }
  }
  click(at(153).x, at(153).y);  // a station not offered
  type('a');                    // other keys
  type(13);
  click(at(144).x, at(144).y);
  EXPECT_EQ(choose_destination(screen, true, offered, {}), std::optional<int>(144));
}

// The same key is tried on all three choosers. For tickets and detectives a valid press follows
// it, and getting that press's choice shows that Escape was passed over.
TEST_F(ControlPanelTest, EscapeGoesBackOnlyFromTheDestinationChoice) {
  paint_strip(0x00FF00);
  type(27);
  EXPECT_EQ(choose_destination(screen, false, {154}, {}), std::nullopt);
  EXPECT_EQ(stray_strip_pixels(), 0);

  type(27);
  click_in(taxi_ticket_zone);
  EXPECT_EQ(choose_ticket(screen, Player::detective_number(1), 100, {}, false), (TicketChoice{false, taxi}));

  type(27);
  // Detective 1's disc is centred at x = 30 + 50 * 1 = 80, and this press lies on its rim, 20
  // pixels to the right.
  click(80 + 20, 30);
  EXPECT_EQ(choose_detective(screen, {false, true, false, false, false}, {}), 1);
}

TEST_F(ControlPanelTest, DetectiveChoiceShowsTheDiscsOfTheSelectableOnly) {
  paint_strip(0x00FF00);
  const std::array<bool, detective_count> selectable = {true, false, true, false, false};
  click(80, 30);   // jaune may not move now: its place does nothing
  // Detective 2's centre is (130, 30) and the radius 20, so row 51 is one pixel too far and row
  // 50, pressed later, is the last that counts.
  click(130, 51);  // on violet's circle, 21 pixels up: outside
  EXPECT_THROW(choose_detective(screen, selectable, {}), ScenarioEnded);
  for (int d = 0; d < detective_count; ++d) {
    const std::uint32_t c = pixel(30 + 50 * d, 30);
    EXPECT_EQ(
        c, selectable[static_cast<std::size_t>(d)] ? detective_colours[static_cast<std::size_t>(d)] : white)
        << d;
  }
  EXPECT_EQ(pixel(130, 49), 0xFF00FFU);
  EXPECT_EQ(pixel(130, 51), white);
  // Counts the prompt's red in the area right of the strip, starting at column 720 so that the red
  // detective's disc at x = 30 is left out. The loose threshold leaves room for changes of wording
  // or font.
  int red = 0;
  for (int y = 0; y < 194; ++y) {
    for (int x = 720; x < 990; ++x) red += pixel(x, y) == 0xFF0000 ? 1 : 0;
  }
  EXPECT_GT(red, 100);  // its prompt

  click(130, 50);  // exactly 20 pixels above the centre
  EXPECT_EQ(choose_detective(screen, selectable, {}), 2);
  EXPECT_EQ(stray_strip_pixels(), 0);
}

}  // namespace
}  // namespace vaurel
