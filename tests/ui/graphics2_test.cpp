/*
 * Checks the helpers laid over the basic surface: waiting for a press or key in a list of zones,
 * the variants that count rows from the top, opening the game window and pausing. Most cases queue
 * events on a headless window and compare the index that the wait returns. A press that hits
 * nothing is dropped and the wait asks for another, so with a script of one event a miss shows as
 * ScenarioEnded. Surface rows count upwards from the bottom, which is what the top-down tests
 * convert from.
 */
#include "ui/graphics2.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui_test_support.h"

namespace vaurel {
namespace {

using test::HeadlessWindow;

PlatformEvent press(int x, int y) { return {PlatformEvent::button_press, x, y, true, 0}; }
// A plain key carries position (0, 0) with the button up. That point lies inside the whole-window
// zone, so the case with no key zone also shows that a key's position is not taken for a click.
PlatformEvent key(unsigned char c) { return {PlatformEvent::key_press, 0, 0, false, c}; }
// A key event that reports the button as down is matched by its position, not by its byte.
PlatformEvent held_key(unsigned char c, int x, int y) { return {PlatformEvent::key_press, x, y, true, c}; }

struct ZoneCase {
  std::string name;
  std::vector<Zone> zones;
  PlatformEvent event;
  std::optional<std::size_t> hit;  // nothing: the event is ignored and the wait goes on
};

void expect_hits(const std::vector<ZoneCase>& cases) {
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new window for each case keeps an unused event from reaching the next one.
    HeadlessWindow w;
    w.platform.script(c.event);
    if (c.hit) {
      EXPECT_EQ(wait_zone(w.s, c.zones), *c.hit);
    } else {
      // Ignored: the wait asks for the next event, and there is none.
      EXPECT_THROW(wait_zone(w.s, c.zones), ScenarioEnded);
    }
  }
}

TEST(Graphics2, WaitZoneReturnsTheFirstZoneHit) {
  const RectZone rect{10, 10, 20, 5};
  const CircleZone circle{100, 100, 5};
  const RectZone whole{0, 0, 1000, 603};
  // Edges belong to the zone. The rectangle ends at 10 + 20 = 30 and 10 + 5 = 15; from the
  // circle's centre, (103, 104) gives 9 + 16 = 25, exactly 5 squared, while (104, 104) gives 32.
  const std::vector<ZoneCase> cases{
      {"right edge", {rect}, press(30, 12), 0},
      {"top edge", {rect}, press(12, 15), 0},
      {"lower-left corner", {rect}, press(10, 10), 0},
      {"one pixel right of it", {rect}, press(31, 12), std::nullopt},
      {"one pixel above it", {rect}, press(12, 16), std::nullopt},
      {"exactly r from the centre", {circle}, press(103, 104), 0},
      {"just beyond r", {circle}, press(104, 104), std::nullopt},
      {"overlap: earlier wins", {whole, circle}, press(100, 100), 0},
      {"overlap: earlier wins again", {circle, whole}, press(100, 100), 0},
      {"list order past a miss", {circle, rect}, press(20, 12), 1},
      {"a key with no key zone", {whole}, key('a'), std::nullopt},
      {"a key zone matches its byte", {whole, KeyZone{'a'}, KeyZone{27}}, key(27), 2},
      {"letters keep their case", {KeyZone{'C'}}, key('c'), std::nullopt},
      {"a click never matches a key zone", {KeyZone{'x'}}, press(0, 0), std::nullopt},
      {"a key with the button held is a click", {KeyZone{'x'}, rect}, held_key('x', 30, 15), 1},
      {"whole window, top right pixel", {whole}, press(999, 602), 0},
      {"whole window, origin", {whole}, press(0, 0), 0},
  };
  expect_hits(cases);
}

PlatformEvent finger(int x, int y, int reach) {
  PlatformEvent e = press(x, y);
  e.reach = reach;
  return e;
}

// A finger's press picks the round zone whose edge is nearest within its reach, and only when it
// hits no zone exactly; a mouse's press (reach 0) keeps the exact zones.
TEST(Graphics2, AFingerPicksTheNearestRoundZoneWithinReach) {
  const CircleZone west{100, 100, 7};
  const CircleZone east{130, 100, 7};
  const RectZone panel{140, 90, 20, 20};
  // Reach is measured from the circle's edge: at x = 116 west is 16 - 7 = 9 away, just allowed,
  // and at 117 it is 10. With both circles, 116 is 9 from west but 14 - 7 = 7 from east, so east
  // wins although it comes later in the list.
  const std::vector<ZoneCase> cases{
      {"a mouse beside a station", {west}, press(112, 100), std::nullopt},
      {"a finger beside a station", {west}, finger(112, 100, 9), 0},
      {"just within reach", {west}, finger(116, 100, 9), 0},
      {"just beyond reach", {west}, finger(117, 100, 9), std::nullopt},
      {"the nearer of two", {west, east}, finger(116, 100, 9), 1},
      {"the nearer of two, other side", {west, east}, finger(114, 100, 9), 0},
      {"an exact hit wins over a nearer edge", {east, panel}, finger(140, 100, 9), 1},
      {"an exact hit on a later zone wins", {west, east}, finger(130, 106, 9), 1},
      {"rectangles get no reach", {panel}, finger(138, 100, 9), std::nullopt},
      {"a key gets no reach", {west}, key('a'), std::nullopt},
  };
  expect_hits(cases);
}

TEST(Graphics2, WaitZoneGoesOnPastMissesUntilAHit) {
  HeadlessWindow w;
  w.platform.press(500, 500);
  w.platform.type('q');
  w.platform.type(13);
  w.platform.press(5, 5);
  // The first wait drops the far press and the q, then stops at the 13. It must leave the press at
  // (5, 5) queued, for the second wait to find.
  EXPECT_EQ(wait_zone(w.s, {RectZone{0, 0, 10, 10}, KeyZone{13}}), 1U);
  EXPECT_EQ(wait_zone(w.s, {RectZone{0, 0, 10, 10}, KeyZone{13}}), 0U);
  EXPECT_TRUE(w.platform.scripted.empty());
}

TEST(Graphics2, TopDownZonesCountRowsFromTheTop) {
  // Top-down y = 603 − surface y; a rectangle's y is its bottom edge there too.
  const std::vector<Zone> zones{RectZone{100, 50, 20, 10}, CircleZone{500, 300, 8}, KeyZone{8}};
  // The presses are in surface rows, hence the 603 minus. The rectangle rises 10 rows from its
  // bottom edge at 50, so rows 40 to 50 hit while 39 and 51 miss; the circle reaches down to 300 +
  // 8 = 308.
  const std::vector<std::pair<PlatformEvent, std::optional<std::size_t>>> cases{
      {press(110, 603 - 45), 0},   {press(110, 603 - 40), 0},
      {press(110, 603 - 50), 0},   {press(110, 603 - 39), {}},
      {press(110, 603 - 51), {}},  {press(500, 603 - 308), 1},
      {press(500, 603 - 309), {}}, {key(8), 2},
  };
  for (const auto& [event, hit] : cases) {
    SCOPED_TRACE(event.y);
    HeadlessWindow w;
    w.platform.script(event);
    if (hit) {
      EXPECT_EQ(wait_zone_top_down(w.s, zones), *hit);
    } else {
      EXPECT_THROW(wait_zone_top_down(w.s, zones), ScenarioEnded);
    }
  }
}

TEST(Graphics2, TopDownDrawingMirrorsTheRows) {
  HeadlessWindow w;
  move_to_top_down(w.s, 3, 4);
  EXPECT_EQ(current_point(w.s), (Point{3, 599}));
  draw_picture_top_down(w.s, make_picture(1, 1, {0x0000FF}), 0, 1);
  EXPECT_EQ(pixel_color(w.s, 0, 602), 0x0000FFU);  // top-down row 1 is the top row
  // Top-down row 100 is surface row 503, the lower edge. A size of 5 puts the opposite edge at
  // 508, both edges being drawn, so 509 is still white.
  draw_rectangle_top_down(w.s, 10, 100, 5, 5);
  EXPECT_EQ(pixel_color(w.s, 10, 503), 0x000000U);
  EXPECT_EQ(pixel_color(w.s, 15, 508), 0x000000U);
  EXPECT_EQ(pixel_color(w.s, 15, 509), 0xFFFFFFU);
}

// The first opening shows how much the frame takes, and the second asks for that much more: 1000 +
// 8 by 603 + 27. Without a frame the first size already fits and no second opening may happen.
TEST(Graphics2, GameWindowMakesUpForTheFrame) {
  HeadlessPlatform framed;
  framed.frame_width = 8;
  framed.frame_height = 27;
  Surface s = make_surface(framed);
  open_game_window(s, 1000, 603, 10, 10);
  ASSERT_EQ(framed.opened.size(), 2U);
  EXPECT_EQ(framed.opened[0].width, 1000);
  EXPECT_EQ(framed.opened[0].height, 603);
  EXPECT_EQ(framed.opened[1].width, 1008);
  EXPECT_EQ(framed.opened[1].height, 630);
  EXPECT_EQ(framed.opened[1].x, 10);
  EXPECT_EQ(framed.opened[1].y, 10);
  EXPECT_EQ(surface_width(s), 1000);
  EXPECT_EQ(surface_height(s), 603);
  EXPECT_TRUE(framed.is_open);

  HeadlessPlatform frameless;
  Surface t = make_surface(frameless);
  open_game_window(t, 1000, 603, 10, 10);
  EXPECT_EQ(frameless.opened.size(), 1U);
  EXPECT_EQ(surface_width(t), 1000);
  EXPECT_EQ(std::count(t.pixels.begin(), t.pixels.end(), 0xFFFFFFU), 1000 * 603);
}

TEST(Graphics2, PausesLastTheirLengthOnTheClock) {
  HeadlessWindow w;
  for (double seconds : {0.0, 0.2, 2.5}) {
    SCOPED_TRACE(seconds);
    const double start = w.platform.now;
    wait_seconds(w.s, seconds);
    // The clock must pass the end strictly, so even a pause of zero moves it on, but by less than
    // 1.5 ms.
    EXPECT_GT(w.platform.now, start + seconds);
    EXPECT_LT(w.platform.now, start + seconds + 0.0015);
  }
  // Presses made during a pause wait for the next wait.
  w.platform.press(1, 2);
  // Uses up the press at (1, 2), so the 3 expected below can come only from the press that the
  // pause had to keep, ahead of (5, 6).
  wait_click(w.s);
  w.platform.arrive_now(press(3, 4));
  wait_seconds(w.s, 1);
  w.platform.press(5, 6);
  EXPECT_EQ(wait_event(w.s, button_down_events).mouse_x, 3);
}

}  // namespace
}  // namespace vaurel
