// Shots of the built-in pictures: the board, the nine control-panel pictures and the menu buttons.
#include <string>

#include "shots.h"
#include "ui/paint.h"

namespace vaurel {

namespace {

bool shoot_pictures(const ShotContext& context) {
  bool ok = save_shot(context, "board.png", context.pictures.board);
  const char* const panel_names[9] = {"bus_switch.png",   "metro_switch.png", "taxi_switch.png",
                                      "black_ticket.png", "bus_ticket.png",   "taxi_ticket.png",
                                      "metro_ticket.png", "double_move.png",  "locations_switch.png"};
  for (std::size_t i = 0; i < context.pictures.images.size(); ++i) {
    ok = save_shot(context, panel_names[i], context.pictures.images[i]) && ok;
  }
  // The eight menu buttons side by side, 4 white pixels around each.
  const int gap = 4;
  const Picture& first = context.pictures.menu[0];
  const int count = static_cast<int>(context.pictures.menu.size());
  Picture row = blank_picture(count * (first.width + gap) + gap, first.height + 2 * gap, 0xFFFFFF);
  for (int i = 0; i < count; ++i) {
    const Picture& button = context.pictures.menu[static_cast<std::size_t>(i)];
    for (int y = 0; y < button.height; ++y) {
      for (int x = 0; x < button.width; ++x) {
        paint(row, gap + i * (first.width + gap) + x, gap + y, pixel_at(button, x, y));
      }
    }
  }
  return save_shot(context, "menu_buttons.png", row) && ok;
}

const ShotRegistration pictures_shot{"pictures", &shoot_pictures};

}  // namespace

}  // namespace vaurel
