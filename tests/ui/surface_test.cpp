/*
 * Draws on a headless window and checks the exact pixels, the current point and the events that
 * come back. Each test makes its own window, or one per loop pass, so pen, drawing and event
 * queues start fresh; where a window is used again, the surface is cleared first if old ink would
 * disturb the check. Drawing coordinates count up from the lower left, while pictures and frames
 * are stored top row first. The event tests script the platform's input, then wait for chosen
 * kinds and see which events were queued, dropped or discarded.
 */
#include "ui/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "ui/latin1.h"
#include "ui_test_support.h"

namespace vaurel {
namespace {

using test::HeadlessWindow;
using test::painted;

// Drops the order of the points, so two drawings compare as shapes whatever order their pixels are
// listed in.
std::set<std::pair<int, int>> as_set(const std::vector<Point>& points) {
  std::set<std::pair<int, int>> out;
  for (const Point& p : points) out.insert({p.x, p.y});
  return out;
}

TEST(SurfaceRaster, FillRectangleIsWByHPixelsFromItsLowerLeftCorner) {
  HeadlessWindow w;
  set_color(w.s, 0xFF0000);
  fill_rectangle(w.s, 10, 20, 3, 2);
  const std::set<std::pair<int, int>> expected{{10, 20}, {11, 20}, {12, 20}, {10, 21}, {11, 21}, {12, 21}};
  EXPECT_EQ(as_set(painted(w.s)), expected);
  EXPECT_EQ(pixel_color(w.s, 12, 21), 0xFF0000U);
  // The origin is the lower-left pixel: row 0 is the last row of the stored frame.
  fill_rectangle(w.s, 0, 0, 1, 1);
  // The frame is 1000 × 603, so its last row is number 602 and begins at index 602,000.
  EXPECT_EQ(w.s.pixels[static_cast<std::size_t>(602) * 1000], 0xFF0000U);
}

TEST(SurfaceRaster, RectangleOutlineRunsThroughItsFourCorners) {
  HeadlessWindow w;
  move_to(w.s, 7, 7);
  // Here 4 and 3 are distances between corners, not pixel counts as in fill_rectangle, so the
  // block is 5 × 4 and its border 2 × 5 + 2 × 4 - 4 = 14. The current point set above must survive
  // the call.
  draw_rectangle(w.s, 10, 20, 4, 3);
  const auto got = as_set(painted(w.s));
  EXPECT_EQ(got.size(), 14U);  // the border of a 5 × 4 block
  for (auto corner : {std::pair{10, 20}, {14, 20}, {14, 23}, {10, 23}}) EXPECT_TRUE(got.count(corner));
  EXPECT_FALSE(got.count({12, 21}));
  EXPECT_EQ(current_point(w.s), (Point{7, 7}));
}

TEST(SurfaceRaster, ThinLineIncludesBothEndsAndMovesTheCurrentPoint) {
  HeadlessWindow w;
  move_to(w.s, 0, 0);
  line_to(w.s, 5, 2);
  const auto got = as_set(painted(w.s));
  // One pixel for each column from 0 to 5, since x is the longer direction.
  EXPECT_EQ(got.size(), 6U);
  EXPECT_TRUE(got.count({0, 0}) && got.count({5, 2}));
  EXPECT_EQ(current_point(w.s), (Point{5, 2}));
  plot(w.s, 900, 500);
  EXPECT_EQ(pixel_color(w.s, 900, 500), 0x000000U);
  EXPECT_EQ(current_point(w.s), (Point{5, 2}));
}

// Length of the painted run crossing column `fixed` (or that row when !column) between from
// and to, or -1 when the painted pixels there are not one run.
int run_across(const Surface& s, int fixed, bool column, int from = 0, int to = 1000) {
  int count = 0;
  int first = -1;
  int last = -1;
  for (int i = from; i < std::min(to, column ? surface_height(s) : surface_width(s)); ++i) {
    const bool on = (column ? pixel_color(s, fixed, i) : pixel_color(s, i, fixed)) != 0xFFFFFF;
    if (!on) continue;
    ++count;
    if (first < 0) first = i;
    last = i;
  }
  // Without a gap the span equals the count: pixels at 4, 5 and 7 span 4 but count 3, giving -1.
  // Nothing painted gives 0, not -1.
  return count == 0 || last - first + 1 == count ? count : -1;
}

TEST(SurfaceRaster, WideLinesAreSolidStrokesOfTheirWidth) {
  for (int width = 2; width <= 6; ++width) {
    SCOPED_TRACE(width);
    HeadlessWindow w;
    set_line_width(w.s, width);
    move_to(w.s, 100, 100);
    line_to(w.s, 300, 100);
    EXPECT_EQ(run_across(w.s, 200, true), width);
    clear_surface(w.s);
    move_to(w.s, 500, 100);
    line_to(w.s, 500, 300);
    EXPECT_EQ(run_across(w.s, 200, false), width);
    // A diagonal is as thick across as a straight line: about width × √2 down each column,
    // not the width of one offset copy per row.
    clear_surface(w.s);
    move_to(w.s, 100, 100);
    line_to(w.s, 300, 300);
    // For width 3 this is 4.24, rounded to 4, so runs of 3 to 5 pass. The columns tested keep 10
    // pixels away from the ends of the stroke.
    const auto slanted = static_cast<int>(std::lround(width * std::sqrt(2.0)));
    for (int x = 110; x <= 290; x += 7) {
      const int run = run_across(w.s, x, true);
      EXPECT_GE(run, slanted - 1) << "column " << x;
      EXPECT_LE(run, slanted + 1) << "column " << x;
    }
  }
}

TEST(SurfaceRaster, WideLinesMeetInRoundJoins) {
  HeadlessWindow w;
  set_line_width(w.s, 5);
  move_to(w.s, 100, 100);
  line_to(w.s, 150, 100);
  line_to(w.s, 150, 150);
  // The outer corner is rounded: within 2.5 pixels of the joint is painted, the square tip is not.
  EXPECT_NE(pixel_color(w.s, 152, 99), 0xFFFFFFU);
  EXPECT_NE(pixel_color(w.s, 151, 98), 0xFFFFFFU);
  // This pixel is 2 across and 2 down from the joint, 2.83 pixels away; the two before it are at
  // 2.24.
  EXPECT_EQ(pixel_color(w.s, 152, 98), 0xFFFFFFU);
  EXPECT_EQ(current_point(w.s), (Point{150, 150}));
}

TEST(SurfaceRaster, CircleOutlinesFollowTheLineWidth) {
  HeadlessWindow w;
  draw_circle(w.s, 100, 100, 10);
  for (const Point& p : painted(w.s)) {
    const double d = std::hypot(p.x - 100, p.y - 100);
    EXPECT_LT(std::abs(d - 10), 0.75) << p.x << "," << p.y;
  }
  for (auto [x, y] : {std::pair{110, 100}, {90, 100}, {100, 110}, {100, 90}})
    EXPECT_NE(pixel_color(w.s, x, y), 0xFFFFFFU);
  EXPECT_EQ(pixel_color(w.s, 100, 100), 0xFFFFFFU);

  for (int width = 2; width <= 6; ++width) {
    SCOPED_TRACE(width);
    clear_surface(w.s);
    set_line_width(w.s, width);
    // A line through the centre meets the ring twice, so each half is scanned alone; both at once
    // would be two runs and return -1.
    draw_circle(w.s, 300, 300, 15);
    // Crossing the ring along each axis meets exactly `width` pixels, centred on the radius.
    EXPECT_EQ(run_across(w.s, 300, true, 300, 400), width);
    EXPECT_EQ(run_across(w.s, 300, true, 200, 300), width);
    EXPECT_EQ(run_across(w.s, 300, false, 300, 400), width);
    EXPECT_EQ(run_across(w.s, 300, false, 200, 300), width);
    for (const Point& p : painted(w.s)) {
      const double d = std::hypot(p.x - 300, p.y - 300);
      EXPECT_LE(std::abs(d - 15), width / 2.0 + 0.01);
    }
  }
}

TEST(SurfaceRaster, FilledDiscHoldsItsOutline) {
  for (int r : {0, 1, 4, 7, 22}) {
    SCOPED_TRACE(r);
    HeadlessWindow w;
    set_color(w.s, 0x00FF00);
    fill_circle(w.s, 50, 50, r);
    const auto disc = as_set(painted(w.s));
    EXPECT_TRUE(disc.count({50 + r, 50}) && disc.count({50, 50 - r}));
    EXPECT_FALSE(disc.count({50 + r + 1, 50}));
    // r² + r is the whole number just under (r + ½)², so a pixel may lie up to half a pixel beyond
    // the radius. For r = 4 the limit is 20: (4, 2) may be in, (4, 3) may not.
    for (const auto& [x, y] : disc) EXPECT_LE((x - 50) * (x - 50) + (y - 50) * (y - 50), r * r + r);
    set_color(w.s, 0x000000);
    // Drawn over the disc in another colour: the set of painted pixels stays the same only if the
    // outline adds none.
    draw_circle(w.s, 50, 50, r);
    EXPECT_EQ(as_set(painted(w.s)), disc) << "the outline leaves the disc";
  }
}

TEST(SurfaceRaster, PolygonFillCoversInsideAndEdges) {
  HeadlessWindow w;
  fill_polygon(w.s, {{0, 0}, {10, 0}, {0, 10}});
  const auto got = as_set(painted(w.s));
  // 11 + 10 + … + 1 = 66, with the points on all three edges included.
  EXPECT_EQ(got.size(), 66U);  // x + y <= 10 in the quarter plane
  for (const auto& [x, y] : got) EXPECT_LE(x + y, 10);
  clear_surface(w.s);
  fill_polygon(w.s, {{100, 100}, {120, 100}, {120, 110}, {100, 110}});
  EXPECT_EQ(painted(w.s).size(), 21U * 11U);
}

TEST(SurfaceRaster, ClearingPaintsWhiteAndKeepsThePen) {
  HeadlessWindow w;
  set_color(w.s, 0x123456);
  set_line_width(w.s, 3);
  move_to(w.s, 40, 50);
  // The whole surface is painted first, so a pixel that clearing missed would show.
  fill_rectangle(w.s, 0, 0, 1000, 603);
  clear_surface(w.s);
  EXPECT_TRUE(painted(w.s).empty());
  EXPECT_EQ(w.s.colour, 0x123456U);
  EXPECT_EQ(w.s.line_width, 3);
  EXPECT_EQ(current_point(w.s), (Point{40, 50}));
  set_line_width(w.s, 0);
  EXPECT_EQ(w.s.line_width, 1);
}

TEST(SurfaceText, TextBoxStandsOnTheCurrentPointAndMovesItRight) {
  HeadlessWindow w;
  move_to(w.s, 100, 200);
  draw_text(w.s, "A");
  EXPECT_EQ(current_point(w.s), (Point{108, 200}));
  // The capital A from the top of its cell; the two bottom rows hold the descent.
  const char* rows[13] = {"........", "........", "...##...", "..#..#..", ".#....#.", ".#....#.", ".#....#.",
                          ".######.", ".#....#.", ".#....#.", ".#....#.", "........", "........"};
  for (int r = 0; r < 13; ++r) {
    std::string got;
    // The cell stands on y = 200, so its 13 rows run from 212 at the top down to 200.
    for (int c = 0; c < 8; ++c) got += pixel_color(w.s, 100 + c, 212 - r) == 0xFFFFFF ? '.' : '#';
    EXPECT_EQ(got, rows[r]) << "row " << r;
  }
  // Five Latin-1 bytes at 8 pixels each; in UTF-8 the É would take two bytes and the word six. An
  // empty text keeps the height of 13.
  EXPECT_EQ(text_size(w.s, "Échap"_l1).width, 40);
  EXPECT_EQ(text_size(w.s, "Échap"_l1).height, 13);
  EXPECT_EQ(text_size(w.s, "").width, 0);
  EXPECT_EQ(text_size(w.s, "").height, 13);
}

TEST(SurfaceText, EveryByteHasACellAndBytesWithoutGlyphShowABox) {
  HeadlessWindow w;
  move_to(w.s, 0, 0);
  // The shape drawn for byte 1 is the reference for the other bytes without a glyph.
  draw_text(w.s, std::string(1, '\x01'));
  const auto box = as_set(painted(w.s));
  ASSERT_FALSE(box.empty());
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    clear_surface(w.s);
    move_to(w.s, 0, 0);
    // Built from a count and a character, not a C string, so that byte 0 still makes a text of one
    // character.
    draw_text(w.s, std::string(1, static_cast<char>(byte)));
    const auto cell = as_set(painted(w.s, 20, 20));
    for (const auto& [x, y] : cell) EXPECT_TRUE(x >= 0 && x < 8 && y >= 0 && y < 13);
    // Leaves 0x00 to 0x1F and 0x7F to 0x9F for the box. The space and 0xA0 may be blank, so only
    // the bounds of their cells are tested.
    const bool has_glyph = (byte >= 0x20 && byte <= 0x7E) || byte >= 0xA0;
    if (!has_glyph) {
      EXPECT_EQ(cell, box);
    } else if (byte != ' ' && byte != 0xA0) {
      EXPECT_FALSE(cell.empty());
      EXPECT_NE(cell, box);
    }
  }
  // "é" is "e" with an accent above it.
  clear_surface(w.s);
  move_to(w.s, 0, 0);
  draw_text(w.s, "e");
  const auto e = as_set(painted(w.s));
  move_to(w.s, 0, 0);
  draw_text(w.s, "é"_l1);
  // The e was not cleared, so this is the union of both drawings: the é may add pixels only from y
  // = 9 upwards.
  const auto both = as_set(painted(w.s));
  EXPECT_GT(both.size(), e.size());
  for (const auto& p : both) EXPECT_TRUE(e.count(p) || p.second >= 9) << p.first << "," << p.second;
}

TEST(SurfacePictures, DrawWithTransparencyAndCaptureBack) {
  HeadlessWindow w;
  set_color(w.s, 0x00FF00);
  fill_rectangle(w.s, 0, 0, 20, 20);
  // The last pixel, -1, is the transparent one. The point given to draw_picture is the lower left
  // corner, so the first row lands on y = 6.
  const Picture p = make_picture(2, 2, {0x111111, 0x222222, 0x333333, -1});
  draw_picture(w.s, p, 5, 5);
  EXPECT_EQ(pixel_color(w.s, 5, 6), 0x111111U);  // top row first
  EXPECT_EQ(pixel_color(w.s, 6, 6), 0x222222U);
  EXPECT_EQ(pixel_color(w.s, 5, 5), 0x333333U);
  EXPECT_EQ(pixel_color(w.s, 6, 5), 0x00FF00U);  // transparent: left as it was
  const Picture back = capture_picture(w.s, 5, 5, 2, 2);
  EXPECT_EQ(picture_pixels(back), (std::vector<std::int32_t>{0x111111, 0x222222, 0x333333, 0x00FF00}));
  // Off the edges: clipped, and what lies outside captures as transparent.
  draw_picture(w.s, p, -1, -1);
  // At (-1, -1) only the picture's top right pixel falls on the surface, at (0, 0). At (999, 601)
  // its left column does, with the upper pixel at (999, 602).
  draw_picture(w.s, p, 999, 601);
  EXPECT_EQ(pixel_color(w.s, 0, 0), 0x222222U);
  EXPECT_EQ(pixel_color(w.s, 999, 602), 0x111111U);
  EXPECT_EQ(picture_pixels(capture_picture(w.s, 999, 602, 2, 1)), (std::vector<std::int32_t>{0x111111, -1}));
  EXPECT_THROW(make_picture(2, 2, {1, 2, 3}), std::invalid_argument);
}

TEST(SurfaceEvents, AtMost255WaitingEventsAreKeptTheOldestDropped) {
  HeadlessWindow w;
  w.platform.press(1, 1);
  wait_event(w.s, button_down_events);  // from now on presses queue
  // Each press carries its number in mouse_x and no wait takes one in between. Since 300 - 255 =
  // 45, presses 45 to 299 must come out, in order.
  for (int i = 0; i < 300; ++i) w.platform.arrive_now({PlatformEvent::button_press, i, 0, true, 0});
  present(w.s);  // the program was busy drawing while they came
  for (int i = 300 - 255; i < 300; ++i) EXPECT_EQ(wait_event(w.s, button_down_events).mouse_x, i);
  // The queue is empty again, so the next wait must return this press and nothing left over.
  w.platform.press(7, 8);
  EXPECT_EQ(wait_event(w.s, button_down_events).mouse_x, 7);
}

TEST(SurfaceEvents, KindsQueueFromTheFirstWaitAskingForThem) {
  HeadlessWindow w;
  w.platform.press(1, 1);
  wait_event(w.s, button_down_events);
  // A key typed before any wait asked for keys is lost.
  w.platform.arrive_now({PlatformEvent::key_press, 0, 0, false, 'a'});
  w.platform.type('b');
  EXPECT_EQ(wait_event(w.s, key_events).key, 'b');
  // Now keys queue, but a wait for presses discards those that come before the press.
  w.platform.arrive_now({PlatformEvent::key_press, 0, 0, false, 'c'});
  w.platform.press(3, 4);
  const EventStatus click = wait_event(w.s, button_down_events);
  EXPECT_TRUE(click.button);
  EXPECT_FALSE(click.key_pressed);
  EXPECT_EQ(click.mouse_y, 4);
  // This key must come next: the discarded 'c' is gone for good, not put back for a later wait.
  w.platform.type('d');
  EXPECT_EQ(wait_event(w.s, key_events).key, 'd');
}

TEST(SurfaceEvents, KeyTypedWithAButtonHeldCarriesTheButtonState) {
  HeadlessWindow w;
  w.platform.type('x');
  w.platform.type_while_held('y', 30, 40);
  const EventStatus plain = wait_event(w.s, key_events);
  EXPECT_FALSE(plain.button);
  // A wait for keys alone still reports the button and the mouse position that came with the key.
  const EventStatus held = wait_event(w.s, key_events);
  EXPECT_TRUE(held.button && held.key_pressed);
  EXPECT_EQ(held.key, 'y');
  EXPECT_EQ(held.mouse_x, 30);
  EXPECT_EQ(held.mouse_y, 40);
}

TEST(SurfaceEvents, EveryWaitShowsTheDrawingFirst) {
  HeadlessWindow w;
  set_color(w.s, 0xABCDEF);
  plot(w.s, 0, 0);
  const std::size_t bottom_left = static_cast<std::size_t>(602) * 1000;  // frames run top row first
  // Drawing changes only the surface; the platform's frame follows when a wait or a beep shows it.
  EXPECT_NE(w.platform.frame[bottom_left], 0xABCDEFU);
  w.platform.press(0, 0);
  wait_event(w.s, button_down_events);
  EXPECT_EQ(w.platform.frame[bottom_left], 0xABCDEFU);
  plot(w.s, 1, 0);
  beep(w.s, 440, 10);
  EXPECT_EQ(w.platform.frame[bottom_left + 1], 0xABCDEFU);
  // The script has no press left, so the wait ends in an exception instead of blocking.
  EXPECT_THROW(wait_event(w.s, button_down_events), ScenarioEnded);
}

}  // namespace
}  // namespace vaurel
