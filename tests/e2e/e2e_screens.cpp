// Helper of the real-window tests: draws the screens the game must show with the game's own code
// on the headless platform, compares screenshots with them and answers questions about pixels
// and stations. Coordinates are the game's: origin at the lower-left pixel of the drawing area.
//
//   e2e_screens reference DIR           welcomes, menus, dialogs and farewell as PNG files
//   e2e_screens diff A.png B.png [X Y W H]   number of pixels that differ (whole picture by default)
//   e2e_screens count A.png RRGGBB [X Y W H] number of pixels of that colour
//   e2e_screens pixel A.png X Y         colour of one pixel, RRGGBB
//   e2e_screens image A.png FIELD X Y   pixels that differ from control-panel picture FIELD drawn at X Y
//   e2e_screens station N               window column and row of station N's centre
//   e2e_screens window X Y              window column and row of a point of the drawing area
#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flow/start_up.h"
#include "saves/dialogs.h"
#include "sound/opening.h"
#include "ui/graphics2.h"
#include "ui/headless_platform.h"
#include "ui/latin1.h"
#include "ui/png_export.h"
#include "ui/textes.h"

namespace {

using namespace vaurel;

constexpr int window_width = 1000;
constexpr int window_height = 603;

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

bool region_from(int argc, char** argv, int first, const Image& image, Region& r) {
  if (argc == first) {
    r = {0, 0, image.width, image.height};
  } else if (argc == first + 4) {
    r = {std::atoi(argv[first]), std::atoi(argv[first + 1]), std::atoi(argv[first + 2]),
         std::atoi(argv[first + 3])};
  } else {
    return false;
  }
  return r.x >= 0 && r.y >= 0 && r.w >= 0 && r.h >= 0 && r.x + r.w <= image.width &&
         r.y + r.h <= image.height;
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
void print_window_point(int x, int y) { std::printf("%d %d\n", x, window_height - 1 - y); }

int usage() {
  std::fputs(
      "usage: e2e_screens reference DIR | diff A B [X Y W H] | count A RRGGBB [X Y W H] | pixel A X Y |"
      " image A FIELD X Y | station N | window X Y\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "reference" && argc == 3) return write_references(argv[2]);
  if (command == "station" && argc == 3) {
    const int n = std::atoi(argv[2]);
    if (n < 0 || n >= station_count) return usage();
    const Point p = make_board().station_coords[static_cast<std::size_t>(n)];
    print_window_point(p.x, p.y);
    return 0;
  }
  if (command == "window" && argc == 4) {
    print_window_point(std::atoi(argv[2]), std::atoi(argv[3]));
    return 0;
  }
  if (argc < 3) return usage();
  Image a;
  if (!read_image(argv[2], a)) {
    std::fprintf(stderr, "e2e_screens: cannot read %s\n", argv[2]);
    return 1;
  }
  if (command == "pixel" && argc == 5) {
    const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
    if (x < 0 || y < 0 || x >= a.width || y >= a.height) return usage();
    std::printf("%06X\n", a.at(x, y));
    return 0;
  }
  if (command == "image" && argc == 6) {
    const int field = std::atoi(argv[3]), x0 = std::atoi(argv[4]), y0 = std::atoi(argv[5]);
    const std::array<Picture, 9> images = make_panel_pictures();
    if (field < 0 || field >= static_cast<int>(images.size())) return usage();
    const Picture& p = images[static_cast<std::size_t>(field)];
    if (x0 < 0 || y0 < 0 || x0 + p.width > a.width || y0 + p.height > a.height) return usage();
    long n = 0;
    for (int row = 0; row < p.height; ++row)
      for (int col = 0; col < p.width; ++col) {
        const std::int32_t colour = p.pixels[static_cast<std::size_t>(row * p.width + col)];
        n += static_cast<std::uint32_t>(colour) != a.at(x0 + col, y0 + p.height - 1 - row) ? 1 : 0;
      }
    std::printf("%ld\n", n);
    return 0;
  }
  if (command == "count" && argc >= 4) {
    const std::uint32_t colour = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 16));
    Region r;
    if (!region_from(argc, argv, 4, a, r)) return usage();
    long n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) n += a.at(x, y) == colour ? 1 : 0;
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
