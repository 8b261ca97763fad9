// Scripted scenarios of the load and save dialogs on the headless platform. Every screen
// the player sees is filmed and named by comparing it with the screen the texts should give.
#include "saves/dialogs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../support/wrapped_platform.h"
#include "saves/game_record.h"
#include "temp_folder.h"
#include "ui/headless_platform.h"
#include "ui/latin1.h"
#include "ui/textes.h"

namespace vaurel {
namespace {

namespace fs = std::filesystem;

using Frame = std::vector<std::uint32_t>;

// The headless platform, keeping every different frame shown and when it was shown.
struct FilmedPlatform final : WrappedPlatform {
  // Entries are in the order shown, each with the platform's clock at its first showing. The first
  // entry is the blank window opened by the fixture.
  std::vector<std::pair<double, Frame>> film;
  // Switched off where only the result counts: a frame of 1000 by 603 pixels takes about 2.4
  // million bytes, and typing a name would keep one for each visible change.
  bool filming = true;

  void present(const std::uint32_t* pixels, int width, int height) override {
    if (!filming) return inner.present(pixels, width, height);
    // The pixels are copied because the film must outlive the caller's buffer. Both sides are
    // widened before the multiplication, so the product is not computed in int.
    Frame frame(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Compared with the last frame only: repeated showings of one screen count once, but a screen
    // that comes back after another is filmed again, which the expected sequences rely on.
    if (film.empty() || film.back().second != frame) film.emplace_back(inner.now, std::move(frame));
    inner.present(pixels, width, height);
  }
};

// These texts are copies of what the dialogs should show. A change of wording, or even of a line
// break, must be made here too, or the screen is named "?".
constexpr std::string_view load_intro =
    "Entrez le numéro de la partie à charger ou supprimer ou Echap pour revenir au menu.\n\n\n\n\n"_l1;
constexpr std::string_view save_intro =
    "Entrez le numéro de l'emplacement où la partie doit être sauvée ou Echap pour revenir au menu.\n\n\n\n\n"_l1;
constexpr std::string_view load_error =
    "Cette partie n'a pas pu être chargée. Le fichier de sauvegarde est peut-être corrompu."_l1;
constexpr std::string_view file_error =
    "L'opération n'a pas pu être effectuée. Une cause possible est que le fichier de sauvegarde se trouve "
    "dans "
    "un fichier protégé par votre système."_l1;
constexpr std::string_view overwrite =
    "Voulez-vous vraiment écraser cette sauvegarde ?\nTapez O pour confirmer et N pour annuler."_l1;
constexpr std::string_view saved = "Sauvegarde effectuée."_l1;
constexpr std::string_view name_prompt =
    "Tapez le nom de cette partie\nMaximum 30 caractères (lettres accentuées, chiffres et espaces seulement)\n\n"_l1;
// The key codes of the control characters; the name entry cases below type the last two as \r and
// \b.
constexpr unsigned char escape = 27;
constexpr unsigned char enter = 13;
constexpr unsigned char backspace = 8;

// A record that decodes, as the loading test asserts. Its ending "4/0" is what the failed load
// replaces.
const std::string good_record =
    "64-3-2-2-3-2/12-4-7-8-1/140-3-8-9-1/33-4-6-10-2/90-4-8-10-0/170-4-8-10-0/1/1/63.1-64.2-79.1/4/0";

// The members are built in the order they are declared, and some need an earlier one: the file
// takes the folder's path and the surface takes the platform.
struct DialogTest : ::testing::Test {
  testing::TempFolder folder;
  SavesFile file{folder.path};
  // Slots are numbered 1 to 9, as on the screen and as the keys that choose them.
  SaveSlots slots;
  FilmedPlatform platform;
  Surface s = make_surface(platform);
  GameState game;
  // What the saved-games file held each time the folder was to be stored elsewhere, as the
  // browser page does: the file's bytes, or "absent".
  std::vector<std::string> stored;
  // Makes the callback below report a failure even though the file itself was written or deleted.
  bool storing_fails = false;

  DialogTest() {
    file.folder_changed = [this] {
      const fs::path path = saves_file_path(file);
      // A directory at the file's path counts as "absent" too. Tests below put one there to make
      // writing fail.
      stored.push_back(fs::is_regular_file(path) ? testing::read_bytes(path) : "absent");
      return !storing_fails;
    };
    // The same size and position as in drawn, because whole frames are compared.
    open_window(s, 1000, 603, 10, 10);
    // The game that the save dialog writes, and the one a cancelled or failed load must leave
    // unchanged.
    game.fugitive.station = 100;
    game.moves_made = 7;
    game.possible_locations = {{100, 1}};
  }

  // The screens the player should see, drawn with the texts written out here.
  Frame drawn(const std::function<void(Surface&)>& draw) {
    // A platform of its own keeps the reference drawing out of the film.
    HeadlessPlatform p;
    Surface e = make_surface(p);
    open_window(e, 1000, 603, 10, 10);
    clear_surface(e);
    draw(e);
    return e.pixels;
  }
  // Colour, box and margins must agree with the dialog's to the pixel. The lines normally come
  // from lines_with.
  Frame list_screen(std::string_view intro, const std::string& lines) {
    return drawn([&](Surface& e) {
      set_color(e, 0x0000FF);
      draw_text_box(e, Alignment::left, 20, 980, 563, std::string(intro) + lines, 400);
    });
  }
  // The tests pass 0xFF0000 for errors and 0x0000FF for the other screens.
  Frame screen(std::uint32_t colour, const std::string& text) {
    return drawn([&](Surface& e) {
      set_color(e, colour);
      draw_screen_text(e, 20, text);
    });
  }
  Frame choice_screen(const std::string& name) {
    return screen(
        0x0000FF,
        name +
            std::string(
                " : tapez C pour charger cette partie, S pour la supprimer, Echap pour revenir au menu."_l1));
  }
  // The name entry is redrawn after each accepted character, so typing "Soir" gives five screens:
  // the empty prompt, S, So, Soi and Soir.
  Frame name_screen(const std::string& typed) { return screen(0x0000FF, std::string(name_prompt) + typed); }

  // The film as names of the expected screens ("?" for any other), the opening blank left out.
  std::vector<std::string> screens(const std::map<std::string, Frame>& expected) const {
    std::vector<std::string> names;
    for (std::size_t i = 1; i < platform.film.size(); ++i) {
      std::string name = "?";
      // The search does not stop at a match: if two expected frames were equal, the name that
      // sorts last would win. Expected screens should therefore differ.
      for (const auto& [n, frame] : expected) {
        if (frame == platform.film[i].second) name = n;
      }
      names.push_back(name);
    }
    return names;
  }
  // Uses the same index as the result of screens, hence the 1 added for the opening blank: screen
  // 0 is film entry 1. An index past the end throws.
  double shown_at(std::size_t screen) const { return platform.film.at(screen + 1).first; }
};

// Builds the nine lines of the list. With only slot 2 named "deux" the text starts "1 : [vide]",
// then "2 : deux", and the other seven lines say "[vide]" again.
std::string lines_with(const std::map<int, std::string>& names) {
  std::string text;
  for (int k = 1; k <= 9; ++k) {
    const auto it = names.find(k);
    text += std::to_string(k) + " : " + (it == names.end() ? std::string("[vide]") : it->second) + "\n";
  }
  return text;
}

TEST(DialogTexts, LongNamesAreShownCut) {
  EXPECT_EQ(shown_name(std::string(30, 'a')), std::string(30, 'a'));
  // The limit is 30 characters before the dots: 30 pass unchanged, while 31 become 30 and "...".
  EXPECT_EQ(shown_name(std::string(31, 'a')), std::string(30, 'a') + "...");
  EXPECT_EQ(shown_name(""), "");
  SaveSlots slots;
  slots[2] = SavedGame{std::string(200, 'x'), "r"};
  // A filled slot with an empty name must show nothing after the colon, not "[vide]", which is
  // kept for a slot without a game.
  slots[9] = SavedGame{"", "r"};
  EXPECT_EQ(slot_list(slots), lines_with({{2, std::string(30, 'x') + "..."}, {9, ""}}));
}

TEST_F(DialogTest, LoadAnswersOnlyFilledSlotsAndEscape) {
  slots[2] = SavedGame{"deux", good_record};
  slots[7] = SavedGame{"sept", good_record};
  // The digits of the seven empty slots, then 0 and two letters, none of which may do anything on
  // the list.
  platform.inner.type("13456890xC");
  platform.inner.press(500, 300);
  platform.inner.type(escape);
  platform.inner.type("7");  // never reached
  const GameState before = game;
  EXPECT_FALSE(load_dialog(s, game, slots, file));
  EXPECT_EQ(screens({{"list", list_screen(load_intro, lines_with({{2, "deux"}, {7, "sept"}}))}}),
            std::vector<std::string>{"list"});
  // The unread "7" proves that Escape ended the dialog, rather than the script running out.
  EXPECT_EQ(platform.inner.scripted.size(), 1U);
  EXPECT_EQ(game, before);
}

TEST_F(DialogTest, CLoadsTheChosenGameAtOnce) {
  // This record does not decode, so the load succeeds only if the slot that was chosen is the one
  // read.
  slots[2] = SavedGame{"deux", "bad"};
  slots[7] = SavedGame{"Partie d'été", good_record};
  for (unsigned char c : {'c', 'C'}) {
    SCOPED_TRACE(c);
    GameState loaded;
    platform.inner.type('7');
    platform.inner.type("xo");  // not among C, S and Escape
    platform.inner.type(c);
    platform.inner.type(escape);  // left for the menu
    ASSERT_TRUE(load_dialog(s, loaded, slots, file));
    GameState expected;
    ASSERT_TRUE(decode_game_record(expected, good_record));
    EXPECT_EQ(loaded, expected);
    // Only the Escape is left, so C ended the dialog without any further key.
    EXPECT_EQ(platform.inner.scripted.size(), 1U);
    // Without this the leftover Escape would close the list at once in the second round. The film
    // is not cleared, which is why four screens are expected at the end.
    platform.inner.scripted.clear();
  }
  EXPECT_EQ(screens({{"list", list_screen(load_intro, lines_with({{2, "deux"}, {7, "Partie d'été"}}))},
                     {"choice", choice_screen("Partie d'été")}}),
            (std::vector<std::string>{"list", "choice", "list", "choice"}));
}

TEST_F(DialogTest, FailedLoadShowsTheErrorAndLeavesTheGame) {
  // Cuts the three characters "4/0" and appends "25/0", so the number of moves goes from 4 to 25
  // and the rest of the record stays valid.
  const std::string bad_record = good_record.substr(0, good_record.size() - 3) + "25/0";  // 25 moves
  slots[3] = SavedGame{"abîmée", bad_record};
  platform.inner.type("3c");
  platform.inner.type(escape);
  const GameState before = game;
  EXPECT_FALSE(load_dialog(s, game, slots, file));
  EXPECT_EQ(game, before);
  const Frame list = list_screen(load_intro, lines_with({{3, "abîmée"}}));
  EXPECT_EQ(screens({{"list", list},
                     {"choice", choice_screen("abîmée")},
                     {"error", screen(0xFF0000, std::string(load_error))}}),
            (std::vector<std::string>{"list", "choice", "error", "list"}));
  // Screen 2 is the error and screen 3 the list after it, so the difference is how long the error
  // stayed up.
  EXPECT_GE(shown_at(3) - shown_at(2), 2.5);
  // A game that cannot be loaded keeps its slot; the failure does not delete it.
  EXPECT_EQ(*slots[3], (SavedGame{"abîmée", bad_record}));
}

TEST_F(DialogTest, EscapeOnTheChoiceReturnsToTheMenu) {
  slots[5] = SavedGame{"cinq", good_record};
  platform.inner.type('5');
  platform.inner.type(escape);
  platform.inner.type('5');
  EXPECT_FALSE(load_dialog(s, game, slots, file));
  // The second 5 was not read: Escape on the choice leaves the dialog altogether instead of going
  // back to the list.
  EXPECT_EQ(platform.inner.scripted.size(), 1U);
  EXPECT_TRUE(slots[5]);
}

TEST_F(DialogTest, SDeletesWithoutQuestionUntilNothingIsLeft) {
  // Written through the file rather than set in memory, so that the deletions have a real file to
  // change.
  ASSERT_TRUE(write_saved_games(slots, file, 2, SavedGame{"deux", good_record}));
  ASSERT_TRUE(write_saved_games(slots, file, 7, SavedGame{"sept", good_record}));
  // Each S acts at once, in either case, and brings back the list, where the next digit chooses
  // again.
  platform.inner.type("7S2s");
  platform.inner.type("123456789");  // no slot is left to choose
  platform.inner.type(escape);
  EXPECT_FALSE(load_dialog(s, game, slots, file));
  EXPECT_EQ(slots, SaveSlots{});
  // Deleting the last game removes the file itself instead of leaving nine empty lines.
  EXPECT_FALSE(std::filesystem::exists(saves_file_path(file)));
  EXPECT_EQ(screens({{"both", list_screen(load_intro, lines_with({{2, "deux"}, {7, "sept"}}))},
                     {"two", list_screen(load_intro, lines_with({{2, "deux"}}))},
                     {"none", list_screen(load_intro, lines_with({}))},
                     {"choice 7", choice_screen("sept")},
                     {"choice 2", choice_screen("deux")}}),
            (std::vector<std::string>{"both", "choice 7", "two", "choice 2", "none"}));
}

// A folder kept elsewhere is stored after every write, done or failed, once it is over.
TEST_F(DialogTest, EveryWriteOfTheFileIsStoredElsewhere) {
  // The first key chooses the slot and the others are the name. Slot 3 is empty, so no question
  // comes between.
  platform.inner.type("3Soir");
  platform.inner.type(enter);
  save_dialog(s, game, slots, file);
  platform.inner.type("3s");
  platform.inner.type(escape);
  EXPECT_FALSE(load_dialog(s, game, slots, file));
  // A directory that is not empty now stands at the file's path, so the save that follows fails;
  // the callback is still expected to be called.
  std::filesystem::create_directories(saves_file_path(file) / "inside");
  platform.inner.type("5B");
  platform.inner.type(enter);
  platform.inner.type(escape);
  save_dialog(s, game, slots, file);
  // One line for each slot in order, the name and the record separated by "#". Two empty slots,
  // slot 3 and six more empty ones make nine lines.
  const std::string soir = "#\n#\nSoir#" + encode_game_record(game) + "\n#\n#\n#\n#\n#\n#\n";
  EXPECT_EQ(stored, (std::vector<std::string>{soir, "absent", "absent"}));
}

// A folder kept elsewhere (the browser's storage) that cannot be stored there: the save and the
// deletion are not reported as done, since the next start would not find them.
TEST_F(DialogTest, AFolderThatCannotBeStoredGivesTheFileError) {
  storing_fails = true;
  platform.inner.type("3Soir");
  platform.inner.type(enter);
  // Needed here, unlike after a successful save: the error leads back to the list, which must be
  // left.
  platform.inner.type(escape);
  save_dialog(s, game, slots, file);
  platform.inner.type("3s");
  platform.inner.type(escape);
  EXPECT_FALSE(load_dialog(s, game, slots, file));
  // The file error follows each; the lists then show the file as the game left it.
  const auto seen = screens({{"save_list", list_screen(save_intro, lines_with({}))},
                             {"save_list_3", list_screen(save_intro, lines_with({{3, "Soir"}}))},
                             {"load_list_3", list_screen(load_intro, lines_with({{3, "Soir"}}))},
                             {"choice", choice_screen("Soir")},
                             {"load_list", list_screen(load_intro, lines_with({}))},
                             {"error", screen(0xFF0000, std::string(file_error))}});
  // The five "?" are the name entry, from the empty prompt to "Soir". After the save error the
  // list shows the game, and after the deletion error the slot is empty: the change to the file
  // stands, only its storage failed.
  EXPECT_EQ(seen, (std::vector<std::string>{"save_list", "?", "?", "?", "?", "?", "error", "save_list_3",
                                            "load_list_3", "choice", "error", "load_list"}));
  EXPECT_EQ(stored.size(), 2U);
}

// Root writes anywhere: a directory where the file stands makes the file unusable.
TEST_F(DialogTest, FailedDeletionPutsTheGameBack) {
  std::filesystem::create_directories(saves_file_path(file) / "inside");
  read_saved_games(slots, file);
  // Set after the reading and in memory alone, since the blocked path cannot hold a game.
  slots[4] = SavedGame{"quatre", good_record};
  platform.inner.type("4s");
  platform.inner.type(escape);
  EXPECT_FALSE(load_dialog(s, game, slots, file));
  // The slot must hold the same name and record as before the attempt, so that memory does not
  // claim a deletion that failed.
  EXPECT_EQ(*slots[4], (SavedGame{"quatre", good_record}));
  const Frame list = list_screen(load_intro, lines_with({{4, "quatre"}}));
  EXPECT_EQ(screens({{"list", list},
                     {"choice", choice_screen("quatre")},
                     {"error", screen(0xFF0000, std::string(file_error))}}),
            (std::vector<std::string>{"list", "choice", "error", "list"}));
  EXPECT_GE(shown_at(3) - shown_at(2), 2.5);
}

TEST_F(DialogTest, SaveIntoAnEmptySlotAsksOnlyTheName) {
  testing::write_bytes(saves_file_path(file), "un#" + good_record + "\n#\n#\n#\n#\n#\n#\n#\n#\n");
  read_saved_games(slots, file);
  platform.inner.type('3');
  platform.inner.type("Soir");
  platform.inner.type(enter);
  save_dialog(s, game, slots, file);
  EXPECT_EQ(*slots[3], (SavedGame{"Soir", encode_game_record(game)}));
  // The line of slot 1 must come through byte for byte: saving one slot may not disturb the
  // others.
  EXPECT_EQ(testing::read_bytes(saves_file_path(file)),
            "un#" + good_record + "\n#\nSoir#" + encode_game_record(game) + "\n#\n#\n#\n#\n#\n#\n");
  EXPECT_EQ(screens({{"list", list_screen(save_intro, lines_with({{1, "un"}}))},
                     {"name", name_screen("")},
                     {"S", name_screen("S")},
                     {"Soir", name_screen("Soir")},
                     {"saved", screen(0x0000FF, std::string(saved))}}),
            (std::vector<std::string>{"list", "name", "S", "?", "?", "Soir", "saved"}));
  // No screen follows the confirmation, so its duration is measured up to the clock's present
  // time.
  EXPECT_GE(platform.inner.now - shown_at(6), 2.5);
}

TEST_F(DialogTest, SaveIntoAFilledSlotAsksFirst) {
  slots[2] = SavedGame{"ancienne", good_record};
  platform.inner.type("2xN");  // N: the old game stays and the list comes back
  // A small o confirms as well, though the question shows a capital.
  platform.inner.type("2o");
  platform.inner.type("Nouvelle");
  platform.inner.type(enter);
  save_dialog(s, game, slots, file);
  EXPECT_EQ(*slots[2], (SavedGame{"Nouvelle", encode_game_record(game)}));
  const auto seen = screens({{"list", list_screen(save_intro, lines_with({{2, "ancienne"}}))},
                             {"question", screen(0x0000FF, std::string(overwrite))},
                             {"name", name_screen("")}});
  // Only the first five screens are compared; the rest is the name appearing letter by letter.
  // Fewer than five would make the range invalid.
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 5),
            (std::vector<std::string>{"list", "question", "list", "question", "name"}));
}

TEST_F(DialogTest, FailedSaveShowsTheErrorAndPutsTheSlotBack) {
  std::filesystem::create_directories(saves_file_path(file) / "inside");
  read_saved_games(slots, file);
  slots[6] = SavedGame{"six", good_record};
  // Two attempts: slot 6 is filled and asks before replacing, slot 1 is empty and goes straight to
  // the name. Both must fail.
  platform.inner.type("6o");
  platform.inner.type("A");
  platform.inner.type(enter);
  platform.inner.type('1');
  platform.inner.type("B");
  platform.inner.type(enter);
  platform.inner.type(escape);
  save_dialog(s, game, slots, file);
  // The slot that was filled gets its old game back and the one that was empty is empty again.
  SaveSlots expected;
  expected[6] = SavedGame{"six", good_record};
  EXPECT_EQ(slots, expected);
  const Frame list = list_screen(save_intro, lines_with({{6, "six"}}));
  const auto seen = screens({{"list", list}, {"error", screen(0xFF0000, std::string(file_error))}});
  // The first three "?" are the question, the empty prompt and "A"; the next two, without a
  // question, are the empty prompt and "B".
  const std::vector<std::string> expected_screens = {"list", "?", "?", "?",     "error",
                                                     "list", "?", "?", "error", "list"};
  EXPECT_EQ(seen, expected_screens);
  EXPECT_GE(shown_at(5) - shown_at(4), 2.5);
  // The failed saves must not have cleared away what stood in their path.
  EXPECT_TRUE(std::filesystem::is_directory(saves_file_path(file) / "inside"));
}

// Another copy of the game filled the chosen slot since this one read the file: nothing is
// replaced, and the slot list shows that game before the player chooses again.
TEST_F(DialogTest, SaveIntoASlotAnotherCopyFilledShowsItFirst) {
  const fs::path path = saves_file_path(file);
  testing::write_bytes(path, "un#" + good_record + "\n#\n#\n#\n#\n#\n#\n#\n#\n");
  read_saved_games(slots, file);
  // Changes the file after the slots were read, so memory still shows slot 3 as empty while the
  // file holds "autre" there.
  testing::write_bytes(path, "un#" + good_record + "\n#\nautre#" + good_record + "\n#\n#\n#\n#\n#\n#\n");
  // Slot 3 looks empty, so no question is asked and the name is typed, but the save is refused.
  // The second attempt finds the slot filled, asks, and o allows the replacement.
  platform.inner.type("3A");
  platform.inner.type(enter);
  platform.inner.type("3o");
  platform.inner.type("B");
  platform.inner.type(enter);
  save_dialog(s, game, slots, file);
  // The final file holds B in place of "autre", with slot 1 untouched.
  EXPECT_EQ(testing::read_bytes(path),
            "un#" + good_record + "\n#\nB#" + encode_game_record(game) + "\n#\n#\n#\n#\n#\n#\n");
  const auto seen =
      screens({{"list", list_screen(save_intro, lines_with({{1, "un"}}))},
               {"list with the other game", list_screen(save_intro, lines_with({{1, "un"}, {3, "autre"}}))},
               {"error", screen(0xFF0000, std::string(file_error))},
               {"question", screen(0x0000FF, std::string(overwrite))},
               {"saved", screen(0x0000FF, std::string(saved))}});
  EXPECT_EQ(seen, (std::vector<std::string>{"list", "?", "?", "error", "list with the other game", "question",
                                            "?", "?", "saved"}));
}

TEST_F(DialogTest, NameEntryKeys) {
  struct Case {
    const char* what;
    std::string keys;
    std::string name;
  };
  platform.filming = false;
  // In Latin-1 each of these letters is one byte, so each is typed as one key and counts as one
  // character of the name.
  constexpr std::string_view accents = "éèëàäïöùüçêî"_l1;
  // Of these only the first and last letters, a and b, may enter the name.
  constexpr std::string_view refused = "aÉâ-_.'ôû!b"_l1;
  const std::string thirty(30, 'x');
  // Each case ends with the Enter that should finish the entry. With 30 letters typed, y and z are
  // dropped, but a Backspace makes room again: 29 x and then z.
  const std::vector<Case> cases = {
      {"Enter and Backspace on an empty name", "\r\b\rab\r", "ab"},
      {"Backspace", "ab\bc\r", "ac"},
      {"no 31st character", thirty + "yz\r", thirty},
      {"Backspace at 30", thirty + "\bz\r", std::string(29, 'x') + "z"},
      {"accents of the set", std::string(accents) + "\r", std::string(accents)},
      {"no capital accent, â, punctuation", std::string(refused) + "\r", "ab"},
      {"spaces only", "  \r", "  "},
      {"letters and digits", "Zz09 \r", "Zz09 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform.inner.type(c.keys);
    platform.inner.type('!');  // left over
    EXPECT_EQ(enter_game_name(s, ""), c.name);
    // Only the extra "!" may remain: the entry ended at the expected Enter, neither at an earlier
    // one nor later.
    EXPECT_EQ(platform.inner.scripted.size(), 1U);
    platform.inner.scripted.clear();
  }
}

TEST_F(DialogTest, NameEntryEchoesTheName) {
  platform.inner.type("Partie  du");
  platform.inner.type(enter);
  EXPECT_EQ(enter_game_name(s, ""), "Partie  du");
  // Two spaces are kept in the name but the layout shows them as one.
  EXPECT_EQ(s.pixels, name_screen("Partie du"));
}

}  // namespace
}  // namespace vaurel
