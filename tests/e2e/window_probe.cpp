// Opens the real game window, draws a few known pixels and reports every press and key it
// receives on standard output, one line each, for tests/e2e/window.sh to check.
//   press X Y           a mouse button press, drawing-area coordinates (y from the bottom)
//   key CODE HELD X Y   a typed character (Latin-1 code), HELD 1 when a button is down
//   beep MS             after the key 'b': a 300 ms tone took MS milliseconds
#include <chrono>
#include <cstdio>
#include <exception>

#include "flow/start_up.h"
#include "ui/graphics2.h"
#include "ui/latin1.h"
#include "ui/sdl_platform.h"

int main() {
  using namespace vaurel;
  try {
    auto platform = make_sdl_platform();
    Surface s = make_surface(*platform);
    set_title(s, "Le vaurel"_l1);
    open_game_window(s, game_window_width, game_window_height, game_window_position.x,
                     game_window_position.y);
    set_color(s, 0x12AB34);
    fill_rectangle(s, 100, 200, 10, 10);
    set_color(s, 0xC81E64);
    plot(s, 0, 0);
    set_line_width(s, 4);
    move_to(s, 300, 300);
    line_to(s, 400, 350);
    move_to(s, 300, 250);
    set_color(s, 0x000000);
    draw_text(s, "Sonde : é à ç"_l1);
    present(s);
    std::printf("ready %d %d\n", surface_width(s), surface_height(s));
    std::fflush(stdout);
    for (;;) {
      const EventStatus e = wait_event(s, button_down_events | key_events);
      if (!e.key_pressed) {
        std::printf("press %d %d\n", e.mouse_x, e.mouse_y);
      } else if (e.key == 'b' && !e.button) {
        const auto start = std::chrono::steady_clock::now();
        beep(s, 440, 300);
        const auto took = std::chrono::steady_clock::now() - start;
        std::printf("beep %d\n",
                    static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
      } else {
        std::printf("key %d %d %d %d\n", e.key, e.button ? 1 : 0, e.mouse_x, e.mouse_y);
      }
      std::fflush(stdout);
    }
  } catch (const QuitRequested&) {
    return 0;  // the window was closed, as by a player
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window_probe: %s\n", e.what());
    return 1;
  }
}
