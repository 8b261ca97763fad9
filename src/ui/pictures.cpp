/*
 * Composes the game's artwork in memory from filled shapes and bitmap letters. Each builder starts
 * from a blank picture, or from the city map for the board, and paints back to front, so later
 * calls cover earlier ones and their order decides the result. The panel and menu sets are arrays
 * indexed by the enums of the header, while the board picture alone depends on the station
 * coordinates it is given.
 */
#include "ui/pictures.h"

#include <string>
#include <string_view>

#include "ui/city_map.h"
#include "ui/paint.h"
#include "ui/pixel_font.h"

namespace vaurel {

namespace {

// ---- Station markers -------------------------------------------------------------------

void draw_station_marker(Picture& p, int cx, int cy, int number) {
  // The box is a little wider than the disc: 6 * 6 fits in 42 but 7 * 7 does not, so the marker
  // reaches 6 pixels each way. Pixels beyond the outline are left alone and keep the map.
  for (int dy = -7; dy <= 7; ++dy) {
    for (int dx = -7; dx <= 7; ++dx) {
      const int d2 = dx * dx + dy * dy;
      if (d2 <= marker_inner_radius2) {
        paint(p, cx + dx, cy + dy, marker_fill_colour);
      } else if (d2 <= marker_radius2) {
        paint(p, cx + dx, cy + dy, marker_outline_colour);
      }
    }
  }
  draw_tiny_number(p, cx, cy, std::to_string(number), marker_digit_colour);
}

// ---- Control-panel pictures ------------------------------------------------------------

constexpr std::int32_t switch_background = 0x020202;

// A 10 × 12 letter set in rows 4 to 15 of a 22 × 20 switch, columns 6 to 15.
Picture switch_picture(const char* const (&rows)[12], std::int32_t colour) {
  // The array type fixes the number of rows at 12, but not their length: each string must have at
  // least 10 characters, as the loop below reads columns 0 to 9 unchecked.
  Picture p = blank_picture(22, 20, switch_background);
  // A faint bevel, still dark enough to read as black.
  paint_rect(p, 0, 0, 22, 1, 0x060606);
  paint_rect(p, 0, 0, 1, 20, 0x060606);
  // The dark edges come after the light ones and so take the two corners they share, bottom left
  // and top right.
  paint_rect(p, 0, 19, 22, 1, 0x000000);
  paint_rect(p, 21, 0, 1, 20, 0x000000);
  for (int gy = 0; gy < 12; ++gy) {
    for (int gx = 0; gx < 10; ++gx) {
      if (rows[gy][gx] == '#') paint(p, 6 + gx, 4 + gy, colour);
    }
  }
  return p;
}

constexpr const char* switch_b[12] = {"#######...", "########..", "##....###.", "##.....##.",
                                      "##....###.", "#######...", "########..", "##....###.",
                                      "##.....##.", "##....###.", "########..", "#######..."};
constexpr const char* switch_m[12] = {"##......##", "###....###", "####..####", "##.####.##",
                                      "##..##..##", "##......##", "##......##", "##......##",
                                      "##......##", "##......##", "##......##", "##......##"};
constexpr const char* switch_t[12] = {"##########", "##########", "....##....", "....##....",
                                      "....##....", "....##....", "....##....", "....##....",
                                      "....##....", "....##....", "....##....", "....##...."};
constexpr const char* switch_q[12] = {"..######..", ".########.", "###....###", "##......##",
                                      ".......###", ".....####.", "....###...", "....##....",
                                      "....##....", "..........", "....##....", "....##...."};

constexpr int card_width = 75;
constexpr int card_height = 44;
constexpr std::int32_t card_corner = 0xEEF3F8;  // the pale paper the card lies on

// Whether (x, y) lies within a w × h rectangle with corners rounded to radius r,
// tested at pixel centres in half-pixel units.
bool in_rounded_rect(int x, int y, int w, int h, int r) {
  // Picks the centre of the corner circle whose band holds x, or -1 between the bands. Only when
  // both x and y lie in a band is the pixel near a corner; otherwise the plain rectangle test
  // decides.
  const int cx = x < r ? r : (x >= w - r ? w - r : -1);
  const int cy = y < r ? r : (y >= h - r ? h - r : -1);
  if (cx < 0 || cy < 0) return x >= 0 && y >= 0 && x < w && y < h;
  // Doubling turns the pixel centre x + 0.5 into the whole number 2x + 1, so the radius doubles
  // too and its square becomes 4 * r * r. With r = 6, pixel (1, 1) gives 81 + 81 = 162 against 144
  // and is cut off, while (2, 2) gives 98 and stays.
  const int ddx = 2 * x + 1 - 2 * cx;
  const int ddy = 2 * y + 1 - 2 * cy;
  return ddx * ddx + ddy * ddy <= 4 * r * r;
}

void fill_rounded(Picture& p, int x0, int y0, int w, int h, int r, std::int32_t colour) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The test runs in the rectangle's own coordinates; x0 and y0 are added only for painting.
      if (in_rounded_rect(x, y, w, h, r)) paint(p, x0 + x, y0 + y, colour);
    }
  }
}

Picture ticket_card(std::int32_t body, std::int32_t edge, std::int32_t frame) {
  Picture p = blank_picture(card_width, card_height, card_corner);
  fill_rounded(p, 0, 0, card_width, card_height, 6, edge);
  // Inset by one pixel with a radius one smaller, so the fill before it stays visible as a
  // one-pixel ring. The frame line below is made the same way.
  fill_rounded(p, 1, 1, card_width - 2, card_height - 2, 5, body);
  // The printed frame line inside the edge, and a lighter top half like varnished card.
  fill_rounded(p, 3, 3, card_width - 6, card_height - 6, 3, frame);
  fill_rounded(p, 4, 4, card_width - 8, card_height - 8, 2, body);
  for (int y = 4; y < card_height / 2; ++y) {
    for (int x = 4; x < card_width - 4; ++x) {
      // Comparing with body spares the frame pixels that show at the rounded corners of the inner
      // area. The channels rise by 10, so 0xC42626 becomes 0xCE3030.
      if (pixel_at(p, x, y) == body) paint(p, x, y, shade(body, 10));
    }
  }
  return p;
}

// Text drawn with a one-pixel outline all round.
void draw_outlined_caps(Picture& p, int x, int top, std::string_view text, std::int32_t fill,
                        std::int32_t outline, int sx, int sy, bool bold) {
  // Nine copies shifted by up to one pixel make the outline. The fill must come last, or the
  // copies would cover it; the result reaches one pixel beyond the plain text on each side.
  for (int oy = -1; oy <= 1; ++oy) {
    for (int ox = -1; ox <= 1; ++ox) draw_caps(p, x + ox, top + oy, text, outline, sx, sy, bold);
  }
  draw_caps(p, x, top, text, fill, sx, sy, bold);
}

void draw_centred_caps(Picture& p, int cx, int top, std::string_view text, std::int32_t colour, int sx,
                       int sy, bool bold) {
  // An odd width centres exactly: 11 pixels around 37 start at 32 and end at 42. An even width
  // lies half a pixel to the left.
  draw_caps(p, cx - caps_width(text, sx, bold) / 2, top, text, colour, sx, sy, bold);
}

Picture metro_ticket_art() {
  const std::int32_t red = 0xC42626;
  Picture p = ticket_card(red, 0x6E0E0E, 0xF0B0A8);
  // Adding r to r * r puts the limit close to r + 0.5, which rounds the disc without lone pixels
  // at its four extremes. The three discs, largest first, leave a white ring and a red ring around
  // the white centre.
  paint_disc(p, 37, 21, 15 * 15 + 15, 0xFFFFFF);
  paint_disc(p, 37, 21, 13 * 13 + 13, red);
  paint_disc(p, 37, 21, 11 * 11 + 11, 0xFFFFFF);
  draw_centred_caps(p, 37, 14, "M", red, 2, 2, true);
  return p;
}

Picture bus_ticket_art() {
  const std::int32_t green = 0x1D6A36;
  Picture p = ticket_card(green, 0x0C3A1A, 0xA8D8B0);
  // Columns 12 to 62, so the white plate is centred on column 37 like the text.
  fill_rounded(p, 12, 11, 51, 22, 5, 0xFFFFFF);
  draw_centred_caps(p, 37, 15, "BUS", green, 2, 2, true);
  return p;
}

Picture taxi_ticket_art() {
  Picture p = ticket_card(0xF2A41C, 0x8C5A06, 0xFFE7A0);
  draw_outlined_caps(p, 37 - caps_width("TAXI", 2, true) / 2, 6, "TAXI", 0xFFFFFF, 0x241400, 2, 3, true);
  // The chequered band of a taxi's roof sign.
  for (int y = 31; y < 37; ++y) {
    // Squares of 3 pixels: 57 columns and 6 rows make 19 by 2 whole squares. The sum of the
    // square's column and row numbers decides the colour, so neighbours differ.
    for (int x = 9; x < 66; ++x) paint(p, x, y, ((x - 9) / 3 + (y - 31) / 3) % 2 == 0 ? 0x1A1A1A : 0xFFFFFF);
  }
  return p;
}

Picture black_ticket_art() {
  Picture p = ticket_card(0x161616, 0x000000, 0x8A8A8A);
  fill_rounded(p, 9, 8, 57, 28, 5, 0xFFFFFF);
  draw_centred_caps(p, 37, 11, "BLACK", 0x000000, 1, 1, true);
  draw_centred_caps(p, 37, 22, "TICKET", 0x000000, 1, 1, true);
  return p;
}

Picture double_move_art() {
  const std::int32_t red = 0xC42626;
  Picture p = ticket_card(red, 0x6E0E0E, 0xF0B0A8);
  // The white band fills the width inside the frame line and is painted before the text, which
  // runs across it.
  paint_rect(p, 4, 19, card_width - 8, 7, 0xFFFFFF);
  draw_outlined_caps(p, 37 - caps_width("2x", 3, true) / 2, 6, "2x", 0xFFFFFF, 0x5A0808, 3, 4, true);
  return p;
}

// ---- Main-menu buttons -----------------------------------------------------------------

constexpr int button_width = 318;
constexpr int button_height = 22;

Picture menu_button(std::string_view caption, bool greyed) {
  const std::int32_t face = greyed ? 0xDDDDDA : 0xC6C6C2;
  Picture p = blank_picture(button_width, button_height, face);
  const std::int32_t light = 0xFFFFFF;
  const std::int32_t half_light = greyed ? 0xEEEEEC : 0xE4E4E0;
  const std::int32_t half_dark = greyed ? 0xB4B4B0 : 0x86867F;
  const std::int32_t dark = greyed ? 0x8A8A86 : 0x3C3C38;
  paint_rect(p, 0, 0, button_width, 1, light);
  paint_rect(p, 0, 0, 1, button_height, light);
  paint_rect(p, 1, 1, button_width - 2, 1, half_light);
  paint_rect(p, 1, 1, 1, button_height - 2, half_light);
  // Bottom and right edges follow the light ones, so the dark lines own the shared corners, in the
  // outer and in the inner bevel.
  paint_rect(p, 0, button_height - 1, button_width, 1, dark);
  paint_rect(p, button_width - 1, 0, 1, button_height, dark);
  paint_rect(p, 1, button_height - 2, button_width - 2, 1, half_dark);
  paint_rect(p, button_width - 2, 1, 1, button_height - 2, half_dark);
  const int x = (button_width - caps_width(caption, 1, true)) / 2;
  // 7 is the height of an unscaled capital; the rows left over are split with the odd one below.
  const int top = (button_height - 7) / 2;
  if (greyed) {
    // A white copy one pixel down and to the right, mostly covered by the grey one, makes the
    // caption look engraved. The order matters.
    draw_caps(p, x + 1, top + 1, caption, 0xFFFFFF, 1, 1, true);
    draw_caps(p, x, top, caption, 0x9A9A96, 1, 1, true);
  } else {
    draw_caps(p, x, top, caption, 0x000000, 1, 1, true);
  }
  return p;
}

}  // namespace

Picture make_board_picture(const BoardGraph& board) {
  Picture p = draw_city_map(board_picture_width, board_picture_height);
  for (int s = 0; s < station_count; ++s) {
    const Point c = board.station_coords[static_cast<std::size_t>(s)];
    // Station coordinates count from the surface's lower left, picture rows from the top. The
    // board's left column lies at x = 10 and its top row at y = 64 + 528 = 592, so a station at y
    // = 64 falls on row 528, the last. Markers show the index plus one.
    draw_station_marker(p, c.x - 10, 592 - c.y, s + 1);
  }
  return p;
}

std::array<Picture, 9> make_panel_pictures() {
  std::array<Picture, 9> images;
  // Slots are filled by enum value, not by position, so the order of these lines is free; a new
  // field also needs a larger array here and in Pictures.
  images[bus_switch_picture] = switch_picture(switch_b, 0x00FF00);
  images[metro_switch_picture] = switch_picture(switch_m, 0xFF0000);
  images[taxi_switch_picture] = switch_picture(switch_t, 0xFFFF00);
  images[black_ticket_picture] = black_ticket_art();
  images[bus_ticket_picture] = bus_ticket_art();
  images[taxi_ticket_picture] = taxi_ticket_art();
  images[metro_ticket_picture] = metro_ticket_art();
  images[double_move_picture] = double_move_art();
  images[locations_switch_picture] = switch_picture(switch_q, 0x0000FF);
  return images;
}

std::array<Picture, 8> make_menu_pictures() {
  constexpr std::string_view load = "CHARGER/SUPPRIMER UNE SAUVEGARDE";
  constexpr std::string_view resume = "REPRENDRE LA PARTIE EN COURS";
  constexpr std::string_view save = "SAUVEGARDER LA PARTIE EN COURS";
  std::array<Picture, 8> menu;
  // Both looks of a button share one caption, so the text stays in place when one replaces the
  // other.
  menu[load_button] = menu_button(load, false);
  menu[load_button_greyed] = menu_button(load, true);
  menu[new_game_button] = menu_button("NOUVELLE PARTIE", false);
  menu[quit_button] = menu_button("QUITTER", false);
  menu[resume_button] = menu_button(resume, false);
  menu[resume_button_greyed] = menu_button(resume, true);
  menu[save_button] = menu_button(save, false);
  menu[save_button_greyed] = menu_button(save, true);
  return menu;
}

Pictures make_pictures(const BoardGraph& board) {
  Pictures pictures;
  pictures.board = make_board_picture(board);
  pictures.images = make_panel_pictures();
  pictures.menu = make_menu_pictures();
  return pictures;
}

}  // namespace vaurel
