// Shared by the game-flow scenarios: a table on the headless platform that remembers every prompt
// shown, and the clicks a person makes on the game screen.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../support/wrapped_platform.h"
#include "flow/table.h"
#include "model/board.h"
#include "model/random.h"
#include "ui/control_panel.h"
#include "ui/headless_platform.h"
#include "ui/latin1.h"
#include "ui/status_panel.h"

namespace vaurel::test {

// Runs game flow on a headless window and turns what reached the screen back into texts. A
// scenario queues its clicks and keys through FlowTable, then calls the flow code, which reads
// them as it goes. Meanwhile RecordingPlatform crops the prompt area from each presented frame and
// keeps it when it changed. prompts_as_texts names those crops by comparing them with the known
// prompts, drawn by the same show_prompt in a window of the same size. The board and pictures are
// built once per process and shared between scenarios as constants.
inline const BoardGraph& shared_board() {
  static const BoardGraph board = make_board();
  return board;
}

// Calling shared_board here builds the board first if nobody has asked for it yet.
inline const Pictures& shared_pictures() {
  static const Pictures pictures = make_pictures(shared_board());
  return pictures;
}

using PromptPixels = std::vector<std::uint32_t>;

// The prompt area as a person sees it, top row first.
inline PromptPixels prompt_pixels(const std::uint32_t* frame, int width, int height) {
  PromptPixels out;
  // prompt_area counts y from the bottom of the window while the frame stores its top row first,
  // hence the flip. In a window 603 high, an area at y 10 and 40 high would give rows 553 to 592.
  for (int row = height - prompt_area.y - prompt_area.height; row < height - prompt_area.y; ++row) {
    for (int col = prompt_area.x; col < prompt_area.x + prompt_area.width; ++col) {
      out.push_back(frame[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(col)]);
    }
  }
  return out;
}

// The headless platform, and a note of the prompt area every time a changed one reaches the screen
// (before every wait and before every long computation).
struct RecordingPlatform final : WrappedPlatform {
  std::vector<PromptPixels> prompts;

  void present(const std::uint32_t* pixels, int width, int height) override {
    inner.present(pixels, width, height);
    PromptPixels now = prompt_pixels(pixels, width, height);
    // Only neighbours are compared: frames showing A, A, B, A are kept as A, B, A. A prompt shown
    // twice running therefore counts once, and one that returns after another counts again.
    if (prompts.empty() || prompts.back() != now) prompts.push_back(std::move(now));
  }
};

// The prompt area after show_prompt of that text on an empty screen.
inline PromptPixels expected_prompt(std::string_view latin1_text) {
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  // Must match the window FlowTable opens, since the crops are later compared pixel by pixel and
  // prompt_pixels takes its rows from the height.
  open_window(s, 1000, 603, 10, 10);
  show_prompt(s, latin1_text);
  return prompt_pixels(s.pixels.data(), s.width, s.height);
}

// Every prompt the game's turns can show, in UTF-8, as the players read them.
inline const std::vector<std::string>& known_prompts() {
  // Built on the first call and then left alone, so a text's index stays valid for the drawings in
  // prompts_as_texts. A prompt reworded in the game must be reworded here too, or it comes back as
  // "?".
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t = {
        "",
        "Cliquez quelque part pour continuer cette partie ou tapez Echap pour sauvegarder ou revenir au menu "
        "(la "
        "partie pourra ensuite être reprise)",
        "Calcul en cours... Veuillez patienter...",
        "Les détectives contrôlés par l'intelligence artificielle vont se déplacer",
        "Tous les détectives pouvant se déplacer l'ont fait.",
        "Le vaurel a effectué 24 coups sans être trouvé : il a gagné.\nCliquez pour revenir au menu.",
        "Choisissez le détective humain qui va à présent se déplacer en cliquant sur sa couleur sous la "
        "carte.",
        "Au tour du vaurel de jouer.\nCertains détectives sont humains et ne doivent pas regarder l'écran "
        "pendant que "
        "le vaurel joue.\nCliquez quand le vaurel pourra jouer.",
        "Vous ne pouvez pas partir de cette case.\nCliquez pour continuer.",
        "Vaurel : la fin de partie approche, vous devez réaliser un coup double. Cliquez pour continuer.",
        "Vaurel : cliquez sur le ticket que vous voulez utiliser, ou 2x pour réaliser un coup "
        "double.\nUtilisez les "
        "boutons sur la droite en dessous de la carte pour modifier l'affichage.",
        "Vaurel : cliquez sur le premier ticket que vous voulez utiliser.\nUtilisez les boutons sur la "
        "droite en "
        "dessous de la carte pour modifier l'affichage.",
        "Vaurel : cliquez sur le deuxième ticket que vous voulez utiliser.\nUtilisez les boutons sur la "
        "droite en "
        "dessous de la carte pour modifier l'affichage.",
        "Vous ne pouvez pas utiliser de deuxième ticket car vous ne pouvez pas repartir de cette case. "
        "Cliquez pour "
        "continuer.",
        "Veuillez cliquer pour effectuer le coup du vaurel.",
    };
    // The empty word gives the sentence that names no transport.
    for (const char* word : {" en métro", " en bus", " en taxi", ""}) {
      t.push_back(std::string("Vaurel : cliquez sur votre destination") + word +
                  " ou appuyez sur Echap pour changer de ticket.");
    }
    // Each name adds six texts: two endings, the ticket choice and one destination prompt for each
    // of the three transports.
    for (const char* name : {"rouge", "jaune", "violet", "bleu", "bleu ciel"}) {
      const std::string n = name;
      t.push_back("Le vaurel est arrivé sur la case du détective " + n +
                  ". Les détectives ont gagné.\nCliquez pour revenir au menu.");
      t.push_back("Le détective " + n +
                  " a trouvé le vaurel. Les détectives ont gagné.\nCliquez pour revenir au menu.");
      t.push_back("Détective " + n +
                  " : cliquez sur le ticket que vous voulez utiliser.\nUtilisez les boutons sur la droite en "
                  "dessous de "
                  "la carte pour modifier l'affichage.");
      for (const char* word : {"métro", "bus", "taxi"}) {
        t.push_back("Détective " + n + " : cliquez sur votre destination en " + word +
                    " ou appuyez sur Echap pour changer de ticket ou de détective.");
      }
    }
    return t;
  }();
  return texts;
}

// The recorded prompts as the known texts they show, "?" for anything else.
inline std::vector<std::string> prompts_as_texts(const std::vector<PromptPixels>& recorded) {
  // Drawn once in the order of known_prompts, so drawn[i] is the picture of text i. The conversion
  // is needed because show_prompt takes Latin-1.
  static const std::vector<PromptPixels> drawn = [] {
    std::vector<PromptPixels> out;
    for (const std::string& text : known_prompts()) out.push_back(expected_prompt(latin1_from_utf8(text)));
    return out;
  }();
  std::vector<std::string> out;
  for (const PromptPixels& p : recorded) {
    std::string text = "?";
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      // The search runs on after a match, so if two texts drew the same pixels the later one would
      // be reported.
      if (drawn[i] == p) text = known_prompts()[i];
    }
    out.push_back(text);
  }
  return out;
}

// Members are initialised in the order they are declared: the surface needs the platform, and the
// table needs everything above it, so keep the table last. The seed is fixed, which gives every
// scenario the same random sequence.
struct FlowTable {
  RecordingPlatform platform;
  Surface surface = make_surface(platform);
  GameState game;
  Random random = make_random(7);
  SaveSlots save_slots;
  Table table{surface, shared_board(), game, random, shared_pictures(), save_slots};

  FlowTable() { open_window(surface, 1000, 603, 10, 10); }
  // The surface is made from this object's own platform and the table from its own members, so a
  // copy could not simply take them over.
  FlowTable(const FlowTable&) = delete;
  FlowTable& operator=(const FlowTable&) = delete;

  HeadlessPlatform& input() { return platform.inner; }
  void click(int x, int y) { input().press(x, y); }
  void click_anywhere() { click(500, 300); }
  void click_station(int station) {
    const Point p = shared_board().station_coords[station];
    click(p.x, p.y);
  }
  void click_ticket(int kind) {
    // The order follows the ticket numbers: metro 0, bus 1, taxi 2, black 3. The index is not
    // checked, so kind must stay within 0 to 3.
    static constexpr RectZone zones[] = {metro_ticket_zone, bus_ticket_zone, taxi_ticket_zone,
                                         black_ticket_zone};
    click(zones[kind].x + 10, zones[kind].y + 10);
  }
  void click_double_move() { click(double_move_zone.x + 10, double_move_zone.y + 10); }
  // The discs are 50 pixels apart: detective 0 is clicked at x 30, detective 1 at x 80.
  void click_detective_disc(int detective) { click(30 + 50 * detective, 30); }
  // 27 is the character code of Escape.
  void escape() { input().type(27); }
  void clear_prompts() { platform.prompts.clear(); }
  // The prompts shown since the last clear, each as often as it came back after another one.
  std::vector<std::string> prompts() const { return prompts_as_texts(platform.prompts); }
};

}  // namespace vaurel::test
