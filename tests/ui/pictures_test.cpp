/*
 * Builds the pictures from a board graph and tests them pixel by pixel: sizes, colours, the place
 * of each station's marker and the centring of letters and captions. pictures() builds the set on
 * its first call and the tests share it read-only, so none depends on the order they run in.
 * Centring is measured from the leftmost and rightmost ink found in a scan. A hash of the whole
 * map catches changes that the targeted checks would miss.
 */
#include "ui/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace vaurel {
namespace {

const Pictures& pictures() {
  static const Pictures p = make_pictures(make_board());
  return p;
}

// Pixels are stored row by row, so (74, 43) in a 75 × 44 picture is index 43 × 75 + 74 = 3299, the
// last of 3300. Nothing checks the range: callers must keep x and y inside the picture.
std::int32_t at(const Picture& p, int x, int y) {
  return p
      .pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)];
}

int red(std::int32_t c) { return (c >> 16) & 0xFF; }
int green(std::int32_t c) { return (c >> 8) & 0xFF; }
int blue(std::int32_t c) { return c & 0xFF; }

TEST(Pictures, EveryPictureHasItsSizeAndNoTransparentPixel) {
  struct Case {
    const char* name;
    const Picture* picture;
    int width;
    int height;
  };
  const Pictures& p = pictures();
  std::vector<Case> cases = {{"board", &p.board, 700, 529}};
  const char* names[9] = {"bus switch",  "metro switch", "taxi switch", "black ticket",    "bus ticket",
                          "taxi ticket", "metro ticket", "double move", "locations switch"};
  // Runs parallel to names and to the order of images: true means 22 × 20, false 75 × 44. Adding
  // or reordering a picture means changing them together.
  const bool small_switch[9] = {true, true, true, false, false, false, false, false, true};
  for (int i = 0; i < 9; ++i) {
    cases.push_back({names[i], &p.images[static_cast<std::size_t>(i)], small_switch[i] ? 22 : 75,
                     small_switch[i] ? 20 : 44});
  }
  for (const Picture& button : p.menu) cases.push_back({"menu button", &button, 318, 22});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.picture->width, c.width);
    EXPECT_EQ(c.picture->height, c.height);
    ASSERT_EQ(c.picture->pixels.size(), static_cast<std::size_t>(c.width * c.height));
    for (std::int32_t colour : c.picture->pixels) {
      // A negative value marks a transparent pixel, so the lower bound is what proves the picture
      // opaque.
      ASSERT_GE(colour, 0);
      ASSERT_LE(colour, 0xFFFFFF);
    }
  }
}

TEST(Pictures, AreTheSameOnEveryBuild) {
  const Pictures again = make_pictures(make_board());
  EXPECT_TRUE(again.board.pixels == pictures().board.pixels);
  for (std::size_t i = 0; i < again.images.size(); ++i)
    EXPECT_TRUE(again.images[i].pixels == pictures().images[i].pixels);
  for (std::size_t i = 0; i < again.menu.size(); ++i)
    EXPECT_TRUE(again.menu[i].pixels == pictures().menu[i].pixels);
}

// Each pixel goes in as four bytes, lowest first, taken with shifts rather than from memory, so
// the machine's byte order has no effect. The product wraps modulo 2^64, which unsigned arithmetic
// defines. The width and height are not hashed.
std::uint64_t fnv1a(const Picture& p) {
  std::uint64_t h = 1469598103934665603ULL;
  for (std::int32_t c : p.pixels) {
    for (int i = 0; i < 4; ++i) {
      h ^= (static_cast<std::uint32_t>(c) >> (8 * i)) & 0xFFU;
      h *= 1099511628211ULL;
    }
  }
  return h;
}

// The map's signature: the same on every compiler and machine (GCC and Clang agree on it; an
// order of evaluation left to the compiler once made them differ). Change it only together with
// a deliberate change of the artwork.
TEST(BoardPicture, HasTheSamePixelsOnEveryMachine) {
  EXPECT_EQ(fnv1a(pictures().board), 0x010729d5ba2898b7ULL);
}

// Each marker must sit on its station's pixel: its outline ring complete around that pixel, its
// disc inside, nothing of a marker in the pixel-wide halo just beyond (so no marker is shifted
// and no two markers touch), and its number's ink centred on the pixel.
TEST(BoardPicture, EveryStationMarkerIsCentredOnItsStation) {
  const Picture& board = pictures().board;
  const BoardGraph graph = make_board();
  std::set<std::vector<int>> labels;
  for (int s = 0; s < station_count; ++s) {
    SCOPED_TRACE("station " + std::to_string(s));
    const Point point = graph.station_coords[static_cast<std::size_t>(s)];
    // Station coordinates count upwards and picture rows downwards, with the picture's top left
    // pixel at point (10, 592). A station at (110, 492) is therefore at column 100, row 100.
    const int cx = point.x - 10;
    const int cy = 592 - point.y;
    // The loops below read 8 pixels each way and at() does not check its range, so a marker too
    // near the edge must stop the test here.
    ASSERT_TRUE(cx - 8 >= 0 && cy - 8 >= 0 && cx + 8 < board.width && cy + 8 < board.height);
    int left = 99, right = -99, top = 99, bottom = -99;
    std::vector<int> ink;
    for (int dy = -8; dy <= 8; ++dy) {
      for (int dx = -8; dx <= 8; ++dx) {
        const int d2 = dx * dx + dy * dy;
        const std::int32_t c = at(board, cx + dx, cy + dy);
        if (d2 <= marker_inner_radius2) {
          ASSERT_TRUE(c == marker_fill_colour || c == marker_digit_colour) << dx << "," << dy;
          if (c == marker_digit_colour) {
            left = std::min(left, dx);
            right = std::max(right, dx);
            top = std::min(top, dy);
            bottom = std::max(bottom, dy);
            // One number per offset: dx takes 17 values, so rows do not overlap, (8, 0) giving 8
            // and (-8, 1) giving 9. Pixels come in scan order, so equal shapes give equal lists.
            ink.push_back(dy * 17 + dx);
          }
        } else if (d2 <= marker_radius2) {
          ASSERT_EQ(c, marker_outline_colour) << dx << "," << dy;
        } else if (d2 <= 56) {
          // The limit 56 takes in 7 pixels along an axis (49) but not 8 (64), so the corners of
          // the scanned square go unchecked.
          ASSERT_NE(c, marker_outline_colour) << dx << "," << dy;
          ASSERT_NE(c, marker_fill_colour) << dx << "," << dy;
        }
      }
    }
    // Mirrored extremes mean that the ink spans an odd number of pixels: -3 to 3 is 7 wide.
    EXPECT_EQ(left, -right);
    EXPECT_EQ(top, -bottom);
    EXPECT_TRUE(labels.insert(ink).second) << "same label as another station";
  }
}

TEST(BoardPicture, MarkerColoursAppearOnlyInMarkers) {
  // Counts the outline pixels of one marker. The loops reach 6 pixels out, so marker_radius2 must
  // stay below 49 or the count falls short.
  int ring = 0;
  for (int dy = -6; dy <= 6; ++dy) {
    for (int dx = -6; dx <= 6; ++dx) {
      const int d2 = dx * dx + dy * dy;
      if (d2 > marker_inner_radius2 && d2 <= marker_radius2) ++ring;
    }
  }
  const std::vector<std::int32_t>& px = pictures().board.pixels;
  // The exact total catches both errors: the colour used in the artwork raises it, overlapping or
  // cut-off markers lower it.
  EXPECT_EQ(std::count(px.begin(), px.end(), marker_outline_colour), station_count * ring);
}

// The display switches look black with a pure, bright letter in rows 4 to 15.
TEST(PanelPictures, SwitchesAreNearBlackWithBrightLettersInRowsFourToFifteen) {
  struct Case {
    ImageField field;
    std::int32_t letter;
  };
  const Case cases[] = {{bus_switch_picture, 0x00FF00},
                        {metro_switch_picture, 0xFF0000},
                        {taxi_switch_picture, 0xFFFF00},
                        {locations_switch_picture, 0x0000FF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const Picture& p = pictures().images[static_cast<std::size_t>(c.field)];
    int letter_pixels = 0, left = 99, right = -1;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const std::int32_t colour = at(p, x, y);
        // Near black allows up to 6 per channel. Any other pixel must be exactly the letter's
        // colour, so blended edges fail.
        const bool dark = red(colour) <= 6 && green(colour) <= 6 && blue(colour) <= 6;
        if (dark) continue;
        ASSERT_EQ(colour, c.letter) << x << "," << y;
        ASSERT_TRUE(y >= 4 && y <= 15) << x << "," << y;
        ++letter_pixels;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    EXPECT_GT(letter_pixels, 20);
    // left + right + 1 - width is the left margin minus the right one. In 22 columns, ink from 6
    // to 15 gives 0 and ink from 6 to 16 gives 1, the most allowed, since an odd letter cannot
    // centre in an even width.
    EXPECT_LE(std::abs((left + right + 1) - p.width), 1) << "letter off centre";
  }
}

TEST(PanelPictures, TicketCardsHaveRoundedPaleCornersAndTheirColours) {
  struct Case {
    ImageField field;
    bool (*body)(std::int32_t);
  };
  const Case cases[] = {
      {metro_ticket_picture, [](std::int32_t c) { return red(c) > 150 && green(c) < 80 && blue(c) < 80; }},
      {bus_ticket_picture, [](std::int32_t c) { return green(c) > 80 && red(c) < 60 && blue(c) < 80; }},
      {taxi_ticket_picture, [](std::int32_t c) { return red(c) > 200 && green(c) > 130 && blue(c) < 80; }},
      {black_ticket_picture, [](std::int32_t c) { return red(c) < 40 && green(c) < 40 && blue(c) < 40; }},
      {double_move_picture, [](std::int32_t c) { return red(c) > 150 && green(c) < 80 && blue(c) < 80; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const Picture& p = pictures().images[static_cast<std::size_t>(c.field)];
    for (const auto& [x, y] : {std::pair{0, 0}, {74, 0}, {0, 43}, {74, 43}}) {
      const std::int32_t corner = at(p, x, y);
      EXPECT_TRUE(red(corner) >= 220 && green(corner) >= 220 && blue(corner) >= 220) << x << "," << y;
    }
    EXPECT_TRUE(c.body(at(p, 6, 30)));
    EXPECT_TRUE(c.body(at(p, 68, 12)));
  }
  // The "2x" card's white band runs across the card behind the figure.
  const Picture& two = pictures().images[double_move_picture];
  EXPECT_EQ(at(two, 6, 22), 0xFFFFFF);
  EXPECT_EQ(at(two, 68, 22), 0xFFFFFF);
}

// A normal button has a black caption centred on a light face; its greyed twin shows the same
// caption shape in grey on a paler face; the bevel is light above and dark below.
TEST(MenuPictures, NormalAndGreyedButtonsShareTheirCaption) {
  // Lists the indexes of the pixels of exactly this ink, in row order. Two lists compare as shapes
  // only because both buttons of a pair have the same width.
  const auto caption = [](const Picture& p, std::int32_t ink) {
    std::vector<int> where;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        if (at(p, x, y) == ink) where.push_back(y * p.width + x);
      }
    }
    return where;
  };
  const std::pair<MenuButtonField, MenuButtonField> pairs[] = {{load_button, load_button_greyed},
                                                               {resume_button, resume_button_greyed},
                                                               {save_button, save_button_greyed}};
  for (const auto& [normal_field, greyed_field] : pairs) {
    SCOPED_TRACE(normal_field);
    const Picture& normal = pictures().menu[static_cast<std::size_t>(normal_field)];
    const Picture& greyed = pictures().menu[static_cast<std::size_t>(greyed_field)];
    const std::vector<int> black = caption(normal, 0x000000);
    // Must come first: black.front() below is undefined on an empty list.
    ASSERT_GT(black.size(), 100U);
    EXPECT_TRUE(caption(greyed, 0x000000).empty());
    // The grey is sampled where the normal caption has its first pixel: index 1602 in a 318-wide
    // button is column 12, row 5. Comparing whole lists also means that this grey may appear
    // nowhere else on the button.
    EXPECT_EQ(caption(greyed, at(greyed, black.front() % normal.width, black.front() / normal.width)), black);
    EXPECT_GT(red(at(greyed, 3, 3)), red(at(normal, 3, 3)));
  }
  for (const Picture& button : pictures().menu) {
    EXPECT_GT(red(at(button, 5, 0)), red(at(button, 5, 21)));
    EXPECT_GT(red(at(button, 0, 5)), red(at(button, 317, 5)));
  }
  // The greyed twins have no black pixel, so left 999 and right -1 would leave 681 and fail. A
  // difference of 2 between the margins is a caption one pixel off centre.
  for (MenuButtonField field : {load_button, new_game_button, quit_button, resume_button, save_button}) {
    const Picture& p = pictures().menu[static_cast<std::size_t>(field)];
    int left = 999, right = -1;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        if (at(p, x, y) == 0x000000) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    EXPECT_LE(std::abs((left + right + 1) - p.width), 2) << "caption off centre in button " << field;
  }
}

}  // namespace
}  // namespace vaurel
