// Helper of the real-window and browser tests: draws the screens the game must show with the game's
// own code on the headless platform, compares screenshots with them, and answers for the game where
// its screens put things, so that no scenario repeats a position or a colour of the game.
// Points are the window's: column and row from the top left, as one clicks them. Regions are the
// game's: X Y W H with the origin at the lower-left pixel of the drawing area.
//
//   e2e_screens reference DIR            welcomes, menus, dialogs and farewell as PNG files
//   e2e_screens geometry                 the window the game asks for: X Y W H on the screen
//   e2e_screens point NAME [ARG]         a point of the game's screens, in the window:
//     centre                               the middle of the drawing area
//     map                                  the middle of the map
//     menu N                               the middle of main-menu entry N (1 to 5)
//     menu_gap N                           between menu entries N and N + 1, where nothing answers
//     configuration N                      the middle of line N's box on the new game's screen (0 to 8)
//     salon N                              the middle of line N's box on the room's form (0 to 8)
//     salon_appareil N                     the middle of role N's device box on the room's form (0 to 5),
//                                          where it is when that role is a person's
//     ticket KIND                          the middle of a ticket button (metro bus taxi black double)
//     detective N                          the middle of detective N's disc, when detectives are chosen
//     station N                            the centre of station N
//     route KIND                           the middle of a button of the look back at the fugitive's
//                                          route (offer back forward out)
//     route_edge KIND                      the middle of that button's left edge, black when it is drawn
//   e2e_screens colour NAME              RRGGBB: prompt, red_detective, strip
//   e2e_screens region NAME              X Y W H of a region of the game screen:
//     prompt                               the prompt area
//     metro_bus_tickets                    the métro and bus ticket buttons
//     ticket_buttons                       the strip left of the display buttons, as high as a ticket
//   e2e_screens diff A.png B.png [REGION]    number of pixels that differ (whole picture by default)
//   e2e_screens count A.png COLOUR [REGION]  number of pixels of that colour (a name or RRGGBB)
//   e2e_screens other A.png COLOUR [REGION]  number of pixels of any other colour
//   e2e_screens pixel A.png COLUMN ROW   colour of one pixel of the window, RRGGBB
//   e2e_screens button A.png KIND        pixels that differ from ticket button KIND as the game draws it
// A REGION is a name or X Y W H.
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flow/configure_game.h"
#include "flow/room_form.h"
#include "flow/start_up.h"
#include "saves/dialogs.h"
#include "sound/opening.h"
#include "ui/board_view.h"
#include "ui/control_panel.h"
#include "ui/graphics2.h"
#include "ui/headless_platform.h"
#include "ui/latin1.h"
#include "ui/png_export.h"
#include "ui/route_view.h"
#include "ui/status_panel.h"
#include "ui/textes.h"

namespace {

using namespace vaurel;

constexpr int window_width = game_window_width;
constexpr int window_height = game_window_height;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;      // top row first
  std::uint32_t at(int x, int y) const {  // game coordinates
    return pixels[static_cast<std::size_t>((height - 1 - y) * width + x)];
  }
};

bool read_image(const char* path, Image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path) == 0) return false;
  png.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr) == 0) return false;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = (static_cast<std::uint32_t>(bytes[3 * i]) << 16U) |
                      (static_cast<std::uint32_t>(bytes[3 * i + 1]) << 8U) | bytes[3 * i + 2];
  return true;
}

struct Region {
  int x = 0, y = 0, w = 0, h = 0;
};

Region region_of(const RectZone& zone) { return {zone.x, zone.y, zone.width, zone.height}; }

// The regions the scenarios look at, each from the constants of the code that draws it.
bool named_region(const std::string& name, Region& r) {
  if (name == "prompt") {
    r = {prompt_area.x, prompt_area.y, prompt_area.width, prompt_area.height};
  } else if (name == "metro_bus_tickets") {
    r = region_of(metro_ticket_zone);
    r.w = bus_ticket_zone.x + bus_ticket_zone.width - metro_ticket_zone.x;
  } else if (name == "ticket_buttons") {
    r = region_of(metro_ticket_zone);
    r.w = locations_switch_zone.x - metro_ticket_zone.x;
  } else {
    return false;
  }
  return true;
}

// The region named or given as X Y W H by the arguments from first on; the whole picture without them.
bool region_from(int argc, char** argv, int first, const Image& image, Region& r) {
  if (argc == first) {
    r = {0, 0, image.width, image.height};
  } else if (argc == first + 1) {
    if (!named_region(argv[first], r)) return false;
  } else if (argc == first + 4) {
    r = {std::atoi(argv[first]), std::atoi(argv[first + 1]), std::atoi(argv[first + 2]),
         std::atoi(argv[first + 3])};
  } else {
    return false;
  }
  return r.x >= 0 && r.y >= 0 && r.w >= 0 && r.h >= 0 && r.x + r.w <= image.width &&
         r.y + r.h <= image.height;
}

bool named_colour(const std::string& name, std::uint32_t& colour) {
  if (name == "prompt") {
    colour = prompt_colour;
  } else if (name == "red_detective") {
    colour = detective_colours[0];
  } else if (name == "strip") {
    colour = panel_strip_colour;
  } else if (name.size() == 6 && name.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
    colour = static_cast<std::uint32_t>(std::strtoul(name.c_str(), nullptr, 16));
  } else {
    return false;
  }
  return true;
}

struct TicketButton {
  const char* kind;
  RectZone zone;
  int picture;
};
constexpr std::array<TicketButton, 5> ticket_buttons = {{
    {"metro", metro_ticket_zone, metro_ticket_picture},
    {"bus", bus_ticket_zone, bus_ticket_picture},
    {"taxi", taxi_ticket_zone, taxi_ticket_picture},
    {"black", black_ticket_zone, black_ticket_picture},
    {"double", double_move_zone, double_move_picture},
}};

const TicketButton* ticket_button(const std::string& kind) {
  for (const TicketButton& b : ticket_buttons)
    if (kind == b.kind) return &b;
  return nullptr;
}

Point middle(const RectZone& zone) { return {zone.x + zone.width / 2, zone.y + zone.height / 2}; }

// A zone drawn and tested top-down, in the game's coordinates.
RectZone bottom_up(const RectZone& top_down) { return std::get<RectZone>(flipped(top_down, window_height)); }

bool in_range(const char* arg, int low, int high, int& n) {
  char* end = nullptr;
  const long value = std::strtol(arg, &end, 10);
  if (end == arg || *end != '\0' || value < low || value > high) return false;
  n = static_cast<int>(value);
  return true;
}

const RectZone* route_button(const std::string& kind) {
  if (kind == "offer") return &route_offer_zone;
  if (kind == "back") return &route_back_zone;
  if (kind == "forward") return &route_forward_zone;
  if (kind == "out") return &route_out_zone;
  return nullptr;
}

// The point NAME [ARG] in the game's coordinates.
bool named_point(const std::string& name, const char* arg, Point& p) {
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  open_window(s, window_width, window_height, game_window_position.x, game_window_position.y);
  int n = 0;
  if (name == "centre" && arg == nullptr) {
    p = {window_width / 2, window_height / 2};
  } else if (name == "map" && arg == nullptr) {
    p = {board_corner.x + board_picture_width / 2, board_corner.y + board_picture_height / 2};
  } else if (name == "menu" && arg != nullptr && in_range(arg, new_game_entry, quit_entry, n)) {
    p = middle(bottom_up(menu_entry_zone(s, n)));
  } else if (name == "menu_gap" && arg != nullptr && in_range(arg, new_game_entry, quit_entry - 1, n)) {
    const RectZone upper = bottom_up(menu_entry_zone(s, n));
    const RectZone lower = bottom_up(menu_entry_zone(s, n + 1));
    p = {upper.x + upper.width / 2, (lower.y + lower.height + upper.y) / 2};
  } else if (name == "configuration" && arg != nullptr && in_range(arg, 0, 8, n)) {
    const ConfigurationLayout layout = configuration_layout(s, configuration_screen(starting_configuration));
    p = middle(
        bottom_up(RectZone{layout.box_left, layout.box_bottom(n), layout.box_width, layout.line_height}));
  } else if ((name == "salon" && arg != nullptr && in_range(arg, 0, 8, n)) ||
             (name == "salon_appareil" && arg != nullptr && in_range(arg, 0, role_count - 1, n))) {
    // Every role a person's: every device box is there.
    RoomConfiguration people = starting_room_configuration;
    people.game.detective_kinds.fill(human);
    const RoomFormLayout both = room_form_layout(s, room_form_screen(people));
    const ConfigurationLayout& layout = name == "salon" ? both.roles : both.devices;
    p = middle(
        bottom_up(RectZone{layout.box_left, layout.box_bottom(n), layout.box_width, layout.line_height}));
  } else if (name == "ticket" && arg != nullptr && ticket_button(arg) != nullptr) {
    p = middle(ticket_button(arg)->zone);
  } else if (name == "detective" && arg != nullptr && in_range(arg, 0, detective_count - 1, n)) {
    p = {detective_disc_zone(n).x, detective_disc_zone(n).y};  // like the ticket buttons beside it
  } else if ((name == "route" || name == "route_edge") && arg != nullptr && route_button(arg) != nullptr) {
    p = middle(*route_button(arg));
    if (name == "route_edge") p.x = route_button(arg)->x;
  } else if (name == "station" && arg != nullptr && in_range(arg, 0, station_count - 1, n)) {
    p = make_board().station_coords[static_cast<std::size_t>(n)];
  } else {
    return false;
  }
  return true;
}

bool write_surface(const std::string& path, const Surface& s) {
  return write_png(path, s.pixels.data(), s.width, s.height);
}

int write_references(const std::string& dir) {
  const BoardGraph board = make_board();
  const Pictures pictures = make_pictures(board);
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  open_window(s, window_width, window_height, 10, 10);
  bool ok = true;
  // The opening ends on the welcome text; muted, it only pauses on the virtual clock.
  play_opening(s, "vaurelmuet", welcome_text(SavesReading::read));
  ok = write_surface(dir + "/welcome.png", s) && ok;
  // The first start, without a saved-games file.
  play_opening(s, "vaurelmuet", welcome_text(SavesReading::no_file));
  ok = write_surface(dir + "/welcome_first.png", s) && ok;
  draw_main_menu(s, pictures, false, false);
  ok = write_surface(dir + "/menu_first.png", s) && ok;
  draw_main_menu(s, pictures, false, true);
  ok = write_surface(dir + "/menu_game.png", s) && ok;
  draw_main_menu(s, pictures, true, false);
  ok = write_surface(dir + "/menu_saves.png", s) && ok;
  draw_main_menu(s, pictures, true, true);
  ok = write_surface(dir + "/menu_saves_game.png", s) && ok;
  // The slot lists with the prepared game "Poursuite" in slot 1.
  SaveSlots slots;
  slots[1] = SavedGame{"Poursuite", ""};
  draw_load_list(s, slots);
  ok = write_surface(dir + "/load_list.png", s) && ok;
  draw_load_choice(s, *slots[1]);
  ok = write_surface(dir + "/load_question.png", s) && ok;
  draw_save_list(s, slots);
  ok = write_surface(dir + "/save_list.png", s) && ok;
  constexpr std::string_view prompt =
      "Tapez le nom de cette partie\nMaximum 30 caractères (lettres accentuées, chiffres et espaces seulement)\n\n"_l1;
  constexpr std::string_view typed = "Fée 1"_l1;
  constexpr std::string_view saved = "Sauvegarde effectuée."_l1;
  const std::string name_prompt(prompt);
  const std::pair<const char*, std::string> texts[] = {
      {"name_entry", name_prompt},
      {"name_typed", name_prompt + std::string(typed)},
      {"saved", std::string(saved)},
  };
  for (const auto& [name, text] : texts) {
    clear_surface(s);
    set_color(s, 0x0000FF);
    draw_screen_text(s, 20, text);
    ok = write_surface(dir + "/" + name + ".png", s) && ok;
  }
  show_farewell(s);
  ok = write_surface(dir + "/farewell.png", s) && ok;
  return ok ? 0 : 1;
}

// The window's rows count from the top, the game's from the bottom.
void print_window_point(Point p) { std::printf("%d %d\n", p.x, window_height - 1 - p.y); }

int usage() {
  std::fputs(
      "usage: e2e_screens reference DIR | geometry | point NAME [ARG] | colour NAME | region NAME |"
      " diff A B [REGION] | count A COLOUR [REGION] | other A COLOUR [REGION] | pixel A COLUMN ROW |"
      " button A KIND\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "reference" && argc == 3) return write_references(argv[2]);
  if (command == "geometry" && argc == 2) {
    std::printf("%d %d %d %d\n", game_window_position.x, game_window_position.y, window_width, window_height);
    return 0;
  }
  if (command == "point" && (argc == 3 || argc == 4)) {
    Point p;
    if (!named_point(argv[2], argc == 4 ? argv[3] : nullptr, p)) return usage();
    print_window_point(p);
    return 0;
  }
  if (command == "colour" && argc == 3) {
    std::uint32_t colour = 0;
    if (!named_colour(argv[2], colour)) return usage();
    std::printf("%06X\n", colour);
    return 0;
  }
  if (command == "region" && argc == 3) {
    Region r;
    if (!named_region(argv[2], r)) return usage();
    std::printf("%d %d %d %d\n", r.x, r.y, r.w, r.h);
    return 0;
  }
  if (argc < 3) return usage();
  Image a;
  if (!read_image(argv[2], a)) {
    std::fprintf(stderr, "e2e_screens: cannot read %s\n", argv[2]);
    return 1;
  }
  if (command == "pixel" && argc == 5) {
    const int column = std::atoi(argv[3]), row = std::atoi(argv[4]);
    if (column < 0 || row < 0 || column >= a.width || row >= a.height) return usage();
    std::printf("%06X\n", a.at(column, a.height - 1 - row));
    return 0;
  }
  if (command == "button" && argc == 4) {
    const TicketButton* button = ticket_button(argv[3]);
    if (button == nullptr) return usage();
    const std::array<Picture, 9> images = make_panel_pictures();
    const Picture& p = images[static_cast<std::size_t>(button->picture)];
    const int x0 = button->zone.x, y0 = button->zone.y;
    if (x0 + p.width > a.width || y0 + p.height > a.height) return usage();
    long n = 0;
    for (int row = 0; row < p.height; ++row)
      for (int col = 0; col < p.width; ++col) {
        const std::int32_t colour = p.pixels[static_cast<std::size_t>(row * p.width + col)];
        n += static_cast<std::uint32_t>(colour) != a.at(x0 + col, y0 + p.height - 1 - row) ? 1 : 0;
      }
    std::printf("%ld\n", n);
    return 0;
  }
  if ((command == "count" || command == "other") && argc >= 4) {
    std::uint32_t colour = 0;
    Region r;
    if (!named_colour(argv[3], colour) || !region_from(argc, argv, 4, a, r)) return usage();
    const bool same = command == "count";
    long n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) n += (a.at(x, y) == colour) == same ? 1 : 0;
    std::printf("%ld\n", n);
    return 0;
  }
  if (command == "diff" && argc >= 4) {
    Image b;
    if (!read_image(argv[3], b)) {
      std::fprintf(stderr, "e2e_screens: cannot read %s\n", argv[3]);
      return 1;
    }
    if (a.width != b.width || a.height != b.height) {
      std::printf("%d\n", a.width * a.height);  // different sizes: everything differs
      return 0;
    }
    Region r;
    if (!region_from(argc, argv, 4, a, r)) return usage();
    long n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) n += a.at(x, y) != b.at(x, y) ? 1 : 0;
    std::printf("%ld\n", n);
    return 0;
  }
  return usage();
}
