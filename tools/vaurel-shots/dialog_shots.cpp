// Shots of the saved-games dialogs: the load dialog's slot list and the entry of a name,
// each run through the real dialog on the headless platform until its scripted keys run out.
#include <string>

#include "saves/dialogs.h"
#include "shots.h"
#include "ui/headless_platform.h"
#include "ui/latin1.h"

namespace vaurel {

namespace {

constexpr std::string_view summer_game = "Partie d'été chez Loïc"_l1;
constexpr std::string_view typed_name = "Revanche à Noël"_l1;

bool shoot_dialogs(const ShotContext& context) {
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  open_window(s, 1000, 603, 10, 10);

  const std::string record =
      "64-3-2-2-3-2/12-4-7-8-1/140-3-8-9-1/33-4-6-10-2/90-4-8-10-0/170-4-8-10-0/1/1/63.1-64.2-79.1/4/0";
  SaveSlots slots;
  slots[2] = SavedGame{"Partie du soir", record};
  slots[5] = SavedGame{std::string(summer_game), record};
  slots[7] = SavedGame{"essai 2", record};
  slots[8] = SavedGame{"un nom lu dans un fichier bien plus long que trente lettres", record};
  SavesFile file;  // never written: the scenario ends at the first wait
  GameState game;
  try {
    load_dialog(s, game, slots, file);
  } catch (const ScenarioEnded&) {
  }
  bool ok = save_shot(context, "load_dialog.png", s);

  platform.type(typed_name);
  try {
    enter_game_name(s, "");
  } catch (const ScenarioEnded&) {
  }
  return save_shot(context, "name_entry.png", s) && ok;
}

const ShotRegistration dialogs_shot{"dialogs", &shoot_dialogs};

}  // namespace

}  // namespace vaurel
