/*
 * Checks, for a drawing area of 1000 × 603, where the picture lands in a window of another size
 * and which area point a window point means. The viewport functions give a rectangle in window
 * pixels; window_to_area takes such a rectangle and goes the other way, to points whose y counts
 * upwards.
 */
#include "ui/window_fit.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vaurel {

// How a failed comparison shows a viewport.
void PrintTo(const Viewport& v, std::ostream* out) {
  *out << "{x " << v.x << ", y " << v.y << ", " << v.width << " x " << v.height << "}";
}

namespace {

// At 500 × 400 the width decides: scale 0.5 gives a height of 301.5, expected as 302, with (400 -
// 302) / 2 = 49 rows above.
TEST(WindowFit, ScalesWithProportionsKeptAndCentres) {
  struct Case {
    int window_width, window_height;
    Viewport expected;
  };
  for (const Case& c : {Case{1000, 603, {0, 0, 1000, 603}}, Case{1500, 603, {250, 0, 1000, 603}},
                        Case{2000, 1206, {0, 0, 2000, 1206}}, Case{2000, 2000, {0, 397, 2000, 1206}},
                        Case{500, 400, {0, 49, 500, 302}}}) {
    SCOPED_TRACE(c.window_width);
    EXPECT_EQ(fit_viewport(c.window_width, c.window_height, 1000, 603), c.expected);
  }
}

// At 1999 × 1300 the scale 1.999 drops to 1, with margins 499 and 348, their halves cut off. Below
// 1 no whole scale fits, so 1200 × 602 expects a plain fit of 998 × 602.
TEST(WindowFit, SharpViewportKeepsWholeScalesWhereTheAreaFits) {
  struct Case {
    int window_width, window_height;
    Viewport expected;
  };
  for (const Case& c : {Case{1000, 603, {0, 0, 1000, 603}}, Case{1999, 1300, {499, 348, 1000, 603}},
                        Case{3200, 1900, {100, 45, 3000, 1809}}, Case{2000, 1206, {0, 0, 2000, 1206}},
                        Case{500, 400, {0, 49, 500, 302}}, Case{1200, 602, {101, 0, 998, 602}}}) {
    SCOPED_TRACE(c.window_width);
    EXPECT_EQ(sharp_viewport(c.window_width, c.window_height, 1000, 603), c.expected);
  }
  // Three window pixels a side per area pixel: each of the nine lands on the same area pixel.
  const Viewport tripled = sharp_viewport(3200, 1900, 1000, 603);
  for (int dx = 0; dx < 3; ++dx)
    for (int dy = 0; dy < 3; ++dy)
      EXPECT_EQ(window_to_area(tripled, 1000, 603, 100 + 3 * 123 + dx, 45 + 3 * 45 + dy), (Point{123, 557}));
}

// Rows turn over: window row 100 is area row 602 - 100 = 502. Points outside the viewport take the
// nearest edge of the area.
TEST(WindowFit, WindowPointsMapBackToTheDrawingArea) {
  const Viewport same{0, 0, 1000, 603};
  EXPECT_EQ(window_to_area(same, 1000, 603, 0, 0), (Point{0, 602}));
  EXPECT_EQ(window_to_area(same, 1000, 603, 999, 602), (Point{999, 0}));
  EXPECT_EQ(window_to_area(same, 1000, 603, 123, 45), (Point{123, 557}));
  const Viewport wide{250, 0, 1000, 603};
  EXPECT_EQ(window_to_area(wide, 1000, 603, 350, 100), (Point{100, 502}));
  EXPECT_EQ(window_to_area(wide, 1000, 603, 10, 100), (Point{0, 502}));    // left bar
  EXPECT_EQ(window_to_area(wide, 1000, 603, 1400, 700), (Point{999, 0}));  // right bar, below
  const Viewport doubled{0, 0, 2000, 1206};
  EXPECT_EQ(window_to_area(doubled, 1000, 603, 247, 91), (Point{123, 557}));
}

}  // namespace
}  // namespace vaurel
