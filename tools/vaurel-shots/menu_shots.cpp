// Shots of the program's own screens: the welcome text, the main menu in each of its four states
// (loading offered or greyed, saving and resuming offered or greyed) and the farewell.
#include "flow/start_up.h"
#include "shots.h"
#include "sound/opening.h"
#include "ui/headless_platform.h"
#include "ui/textes.h"

namespace vaurel {

namespace {

bool shoot_main_menu(const ShotContext& context) {
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  open_window(s, 1000, 603, 10, 10);
  struct State {
    const char* file;
    bool saves_exist;
    bool game_in_progress;
  };
  const State states[] = {{"menu_first_start.png", false, false},
                          {"menu_saves.png", true, false},
                          {"menu_game_in_progress.png", false, true},
                          {"menu_saves_and_game.png", true, true}};
  bool ok = true;
  for (const State& state : states) {
    draw_main_menu(s, context.pictures, state.saves_exist, state.game_in_progress);
    ok = save_shot(context, state.file, s) && ok;
  }
  return ok;
}

bool shoot_welcome_and_farewell(const ShotContext& context) {
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  open_window(s, 1000, 603, 10, 10);
  // A muted opening on the headless platform only advances its virtual clock.
  play_opening(s, "vaurelmuet", welcome_text(SavesReading::read));
  bool ok = save_shot(context, "welcome.png", s);
  show_farewell(s);
  return save_shot(context, "farewell.png", s) && ok;
}

const ShotRegistration main_menu_shot{"main_menu", &shoot_main_menu};
const ShotRegistration welcome_shot{"welcome", &shoot_welcome_and_farewell};

}  // namespace

}  // namespace vaurel
