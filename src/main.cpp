// The program's entry. Until the start-up screens exist it opens the game window and waits
// for a click, which shows that the window, the font and the input work.
#include <cstdio>
#include <exception>

#include "ui/graphics2.h"
#include "ui/latin1.h"
#include "ui/sdl_platform.h"
#include "ui/textes.h"

int main() {
  using vaurel::operator""_l1;
  try {
    auto platform = vaurel::make_sdl_platform();
    vaurel::Surface s = vaurel::make_surface(*platform);
    vaurel::set_title(s, "Le vaurel"_l1);
    vaurel::open_game_window(s, 1000, 603, 10, 10);
    vaurel::set_color(s, 0x0000FF);
    vaurel::draw_screen_text(s, 100, "Le vaurel\n\nLe jeu arrive bientôt. Cliquez pour quitter."_l1);
    vaurel::wait_click(s);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Le vaurel : %s\n", e.what());
    return 1;
  }
}
