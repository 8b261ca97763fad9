// The whole program on the headless platform, from the opening of the window to the quit.
#include "flow/start_up.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "saves/game_record.h"
#include "ui/graphics2.h"
#include "ui/latin1.h"
#include "ui/status_panel.h"
#include "ui/textes.h"

namespace vaurel {
namespace {

using testing::DrivenPlatform;
using testing::Expected;
using testing::ProgramRun;
using testing::welcome_screen;

constexpr int window_height = 603;
constexpr unsigned char enter = 13;
constexpr unsigned char escape = 27;

// A computer fugitive on 86 with taxi tickets only, the red detective alone (human, taxi tickets
// only) on 17; station 19, one taxi ride from 17, is far out of the fugitive's reach.
constexpr const char* prepared_record =
    "86-0-0-4-0-0/17-0-0-10-1/1-4-8-10-0/2-4-8-10-0/3-4-8-10-0/5-4-8-10-0/0/1/86.1/4/0";

void write_file(const char* name, const std::string& content) {
  std::ofstream(name, std::ios::binary) << content;
}

std::string saves_file_with_slot_1(const std::string& line) {
  std::string content = line + "\n";
  for (int k = 2; k <= 9; ++k) content += "#\n";
  return content;
}

std::vector<std::string> file_lines(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::uint32_t> menu_screen(const Pictures& pictures, bool saves_exist, bool game_in_progress) {
  Expected e;
  draw_main_menu(e.s, pictures, saves_exist, game_in_progress);
  return e.s.pixels;
}

// Whether two frames agree on a rectangle of the game's coordinates.
bool same_area(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int x, int y, int w,
               int h) {
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) {
      const auto i = static_cast<std::size_t>((window_height - 1 - row) * 1000 + col);
      if (a[i] != b[i]) return false;
    }
  return true;
}

TEST(StartUp, WelcomeAndFarewellTextsFrameOurCreditBlock) {
  const std::pair<SavesReading, std::string_view> readings[] = {
      {SavesReading::no_file, "Aucun fichier de sauvegarde détecté."_l1},
      {SavesReading::read, "Vos sauvegardes ont été chargées avec succès."_l1},
      {SavesReading::unreadable,
       "Un fichier de sauvegarde a été détecté mais n'a pas pu être chargé. Il est peut-être corrompu."_l1},
  };
  const std::string farewell = farewell_text();
  for (const auto& [reading, message] : readings) {
    SCOPED_TRACE(utf8_from_latin1(message));
    const std::string welcome = welcome_text(reading);
    const std::string head = "Bienvenue dans Le vaurel\n";
    const std::string tail = "\n\n" + std::string(message) + "\n\nCliquez pour continuer";
    ASSERT_GT(welcome.size(), head.size() + tail.size());
    EXPECT_EQ(welcome.substr(0, head.size()), head);
    EXPECT_EQ(welcome.substr(welcome.size() - tail.size()), tail)
        << "the credit block ends with an empty line";
    EXPECT_EQ(welcome.substr(0, welcome.size() - tail.size()),
              welcome_text(SavesReading::no_file).substr(0, welcome.size() - tail.size()));
    for (const std::string& text : {welcome, farewell}) {
      EXPECT_NE(text.find(std::string("version ") + std::string(program_version)), std::string::npos) << text;
      EXPECT_NE(text.find("licence MIT"), std::string::npos) << text;
    }
  }
  const std::string thanks = "Merci d'utiliser ce programme !\n\n\n";
  EXPECT_EQ(farewell.substr(0, thanks.size()), thanks);
}

TEST(StartUp, WelcomeTellsHowTheSavedGamesWereRead) {
  struct Case {
    std::optional<std::string> file;
    SavesReading reading;
    bool slot_1_filled;
  };
  const Case cases[] = {
      {std::nullopt, SavesReading::no_file, false},
      {saves_file_with_slot_1(std::string("Poursuite#") + prepared_record), SavesReading::read, true},
      {std::string("Poursuite#") + prepared_record + "\n#\n", SavesReading::unreadable, true},
  };
  for (const Case& c : cases) {
    ProgramRun p;
    p.platform.inner.wall_clock = -1'700'000'123;
    if (c.file) write_file("vaurel.sauv", *c.file);
    p.run();  // ends at the click awaited under the welcome text

    EXPECT_FALSE(p.exit_status);
    EXPECT_EQ(p.platform.inner.title, "Le vaurel");
    ASSERT_FALSE(p.platform.inner.opened.empty());
    EXPECT_EQ(p.platform.window_width(), 1000);
    EXPECT_EQ(p.platform.window_height(), window_height);
    EXPECT_TRUE(p.platform.inner.frame == welcome_screen(c.reading)) << static_cast<int>(c.reading);
    EXPECT_EQ(p.slots[1].has_value(), c.slot_1_filled);
    // Seeded from the clock's absolute value once the opening is over.
    EXPECT_EQ(p.random.state, make_random(1'700'000'123).state);
    EXPECT_EQ(p.random.increment, make_random(1'700'000'123).increment);
  }
}

TEST(StartUp, OpeningSoundsUnlessMuted) {
  struct Case {
    const char* started_as;
    bool no_sound_file;
    std::size_t tones;
  };
  const Case cases[] = {
      {"/usr/bin/vaurel", false, 12}, {"/usr/bin/vaurelmuet", false, 0}, {"vaurel", true, 0}};
  for (const Case& c : cases) {
    ProgramRun p;
    if (c.no_sound_file) write_file("nosound.txt", "");
    p.run(c.started_as);
    EXPECT_EQ(p.platform.inner.tones.size(), c.tones) << c.started_as;
    // Sounding or muted, the opening is over before the welcome text waits for its click.
    EXPECT_GE(p.platform.inner.now, c.tones == 0 ? 2.6 : 1.8) << c.started_as;
  }
}

TEST(MainMenu, ShowsEachEntryNormalOrGreyedByState) {
  const BoardGraph board = make_board();
  const Pictures pictures = make_pictures(board);
  struct Case {
    bool saves, game;
    std::array<int, 5> fields;  // the picture of entries 1 to 5
  };
  const Case cases[] = {
      {false,
       false,
       {new_game_button, load_button_greyed, save_button_greyed, resume_button_greyed, quit_button}},
      {true, false, {new_game_button, load_button, save_button_greyed, resume_button_greyed, quit_button}},
      {false, true, {new_game_button, load_button_greyed, save_button, resume_button, quit_button}},
      {true, true, {new_game_button, load_button, save_button, resume_button, quit_button}},
  };
  for (const Case& c : cases) {
    Expected e;
    draw_main_menu(e.s, pictures, c.saves, c.game);
    for (int n = 1; n <= 5; ++n) {
      // Entry n: x 341 to 658, lower edge 32 n + 10 rows below the top.
      const Picture shown = capture_picture(e.s, 341, window_height - (32 * n + 10), 318, 22);
      EXPECT_TRUE(shown.pixels == pictures.menu[static_cast<std::size_t>(c.fields[n - 1])].pixels)
          << "entry " << n << " saves " << c.saves << " game " << c.game;
    }
  }
}

TEST(MainMenu, AnswersOnlyItsAvailableEntries) {
  struct Case {
    bool saves, game;
    std::vector<int> ignored;  // clicked first, in vain
    int answered;
  };
  const Case cases[] = {
      {false, false, {2, 3, 4}, 1}, {false, false, {2, 3, 4}, 5}, {true, false, {3, 4}, 2},
      {false, true, {2}, 3},        {false, true, {2}, 4},        {true, true, {}, 3},
  };
  for (const Case& c : cases) {
    HeadlessPlatform platform;
    Surface s = make_surface(platform);
    open_window(s, 1000, window_height, 10, 10);
    for (int n : c.ignored) platform.press(500, window_height - (32 * n - 1));
    platform.type(13);
    platform.press(500, window_height - (32 * c.answered - 1));
    EXPECT_EQ(choose_menu_entry(s, c.saves, c.game), c.answered);
    EXPECT_TRUE(platform.scripted.empty());
  }
}

TEST(MainMenu, EntryEdgesAnswerAndTheGapsBetweenThemDoNot) {
  // Entry 1 spans x 341 to 659 and the rows 20 to 42 from the top (y 583 down to 561).
  struct Case {
    int x, y;
    bool hit;
  };
  const Case cases[] = {{341, 583, true},  {659, 561, true},  {340, 570, false},
                        {660, 570, false}, {500, 584, false}, {500, 560, false}};
  for (const Case& c : cases) {
    HeadlessPlatform platform;
    Surface s = make_surface(platform);
    open_window(s, 1000, window_height, 10, 10);
    platform.press(c.x, c.y);
    platform.press(500, window_height - (32 * 5 - 1));  // quit, to end the wait when the first missed
    EXPECT_EQ(choose_menu_entry(s, false, false), c.hit ? new_game_entry : quit_entry) << c.x << "," << c.y;
  }
}

// Loads the prepared game, leaves it with Escape, resumes it, saves it in slot 2 under an accented
// name, deletes slot 1 and quits.
TEST(Program, LoadResumeSaveDeleteAndQuit) {
  ProgramRun p;
  write_file("vaurel.sauv", saves_file_with_slot_1(std::string("Poursuite#") + prepared_record));
  p.platform.keep_frames = true;
  p.click(500, 300);      // 0: welcome
  p.click_menu_entry(2);  // 1: menu: load
  p.key('1');             // 2: slot list
  p.key('c');             // 3: load or delete?
  p.key(escape);          // 4: prompt before the first round
  p.click_menu_entry(4);  // 5: menu: resume
  p.key(escape);          // 6: the same prompt again
  p.click_menu_entry(3);  // 7: menu: save
  p.key('2');             // 8: save slot list
  p.type("Fée 1"_l1);     // 9 to 13: name entry
  p.key(enter);           // 14
  p.click_menu_entry(2);  // 15: menu after "Sauvegarde effectuée."
  p.key('1');             // 16: slot list
  p.key('s');             // 17: load or delete? delete
  p.key(escape);          // 18: slot list, slot 1 empty
  p.click_menu_entry(5);  // 19: menu: quit
  p.run();

  ASSERT_EQ(p.exit_status, 0);
  EXPECT_FALSE(p.platform.inner.is_open);
  const auto& frames = p.platform.frames_at_waits;
  ASSERT_EQ(frames.size(), 20U);
  const Pictures pictures = make_pictures(p.board);
  EXPECT_TRUE(frames[1] == menu_screen(pictures, true, false));
  EXPECT_TRUE(frames[5] == menu_screen(pictures, true, true)) << "Escape leaves the game in progress";
  EXPECT_TRUE(frames[7] == menu_screen(pictures, true, true));
  EXPECT_TRUE(frames[15] == menu_screen(pictures, true, true)) << "saving keeps the game in progress";
  EXPECT_TRUE(frames[19] == menu_screen(pictures, true, true)) << "slot 2 is still saved";
  EXPECT_TRUE(frames[4] == frames[6]) << "resuming shows the same screen and prompt";

  GameState loaded;
  ASSERT_TRUE(decode_game_record(loaded, prepared_record));
  EXPECT_EQ(p.game, loaded) << "Escape before the first round left the game as loaded";
  // The move report at the start of play says the game goes on, not that the fugitive was blocked.
  Expected report;
  show_play_start_report(report.s, loaded);
  EXPECT_TRUE(same_area(frames[4], report.s.pixels, 720, 195, 270, 60));
  const std::vector<std::string> lines = file_lines("vaurel.sauv");
  ASSERT_EQ(lines.size(), 9U);
  EXPECT_EQ(lines[0], "#");
  EXPECT_EQ(lines[1],
            "F\xE9"
            "e 1#" +
                std::string(prepared_record));
  for (std::size_t k = 2; k < 9; ++k) EXPECT_EQ(lines[k], "#");

  // The farewell stays 2.5 s in magenta before the window closes.
  ASSERT_FALSE(p.platform.signals.empty());
  const testing::Signal& last = p.platform.signals.back();
  EXPECT_FALSE(last.is_tone);
  EXPECT_NEAR(last.pause_seconds, 2.5, 0.01);
  Expected farewell;
  show_farewell(farewell.s);
  EXPECT_TRUE(last.frame == farewell.s.pixels);
}

// Closing the window ends the run where it is, whatever the program waits for: status 0, the window
// closed, nothing saved, and the input after the close never read.
TEST(Program, ClosingTheWindowEndsTheRunWhereItIs) {
  const std::string saves = saves_file_with_slot_1(std::string("Poursuite#") + prepared_record);
  // Input before the close: the welcome, the menu, the prompt before the first round, a name entry.
  for (int before : {0, 1, 4, 7}) {
    ProgramRun p;
    write_file("vaurel.sauv", saves);
    const std::vector<std::function<void()>> steps = {
        [&] { p.click(500, 300); },      // welcome
        [&] { p.click_menu_entry(2); },  // menu: load
        [&] { p.key('1'); },             // slot list
        [&] { p.key('c'); },             // load or delete?
        [&] { p.key(escape); },          // prompt before the first round
        [&] { p.click_menu_entry(3); },  // menu: save
        [&] { p.key('2'); },             // save slot list
    };
    for (int k = 0; k < before; ++k) steps[static_cast<std::size_t>(k)]();
    p.platform.inner.script({PlatformEvent::quit});
    p.type("X"_l1);
    p.key(enter);
    p.run();

    ASSERT_EQ(p.exit_status, 0) << "closed after " << before << " inputs";
    EXPECT_FALSE(p.platform.inner.is_open) << before;
    EXPECT_EQ(p.platform.inner.scripted.size(), 2U) << before;
    std::ostringstream kept;
    kept << std::ifstream("vaurel.sauv", std::ios::binary).rdbuf();
    EXPECT_EQ(kept.str(), saves) << before;
  }
}

// Plays a new game to its end: the red detective (human, played by a simple script) and four
// computer detectives against the computer fugitive.
TEST(Program, NewGamePlayedToItsEnd) {
  ProgramRun p;
  p.platform.inner.wall_clock = 1'765'000'000;
  const Pictures pictures = make_pictures(p.board);
  const std::vector<std::uint32_t> first_menu = menu_screen(pictures, false, false);
  p.platform.keep_frames = true;
  p.platform.frames_to_keep = 4;
  p.click(500, 300);      // welcome
  p.click_menu_entry(1);  // new game
  p.key(escape);          // leave the configuration screen
  p.click_menu_entry(1);  // new game again
  // Configuration boxes: box i spans the rows 20 + 27 i to 37 + 27 i from the top; the four
  // detectives after the red one go from human to computer with one click.
  for (int line = 2; line <= 5; ++line) p.click(500, window_height - (28 + 27 * line));
  p.key(enter);

  const std::array<int, 3> ticket_x = {10, 95, 180};
  std::optional<int> chosen_ticket;
  bool game_over_menu_seen = false;
  int inputs = 0;
  p.platform.driver = [&](DrivenPlatform& platform) {
    if (++inputs > 3000) return;  // ends the scenario: the game did not end
    const Surface& shown = p.s;
    const int from = p.game.detectives[0].station;
    if (chosen_ticket) {
      // The first station the ticket leads to; the ticket was chosen because there is one.
      const int to = destinations(p.board, p.game, from, *chosen_ticket, true).front();
      chosen_ticket.reset();
      const Point at = p.board.station_coords[static_cast<std::size_t>(to)];
      platform.inner.press(at.x, at.y);
      return;
    }
    for (int kind = metro; kind <= taxi; ++kind) {
      const Picture button = capture_picture(shown, ticket_x[kind], 10, 75, 44);
      const int field = kind == metro ? metro_ticket_picture
                        : kind == bus ? bus_ticket_picture
                                      : taxi_ticket_picture;
      if (button.pixels == pictures.images[static_cast<std::size_t>(field)].pixels &&
          !destinations(p.board, p.game, from, kind, true).empty()) {
        chosen_ticket = kind;
        platform.inner.press(ticket_x[kind] + 37, 32);
        return;
      }
    }
    const Picture quit = capture_picture(shown, 341, window_height - 170, 318, 22);
    if (quit.pixels == pictures.menu[quit_button].pixels) {
      game_over_menu_seen = true;
      EXPECT_TRUE(shown.pixels == first_menu) << "a finished game can be neither resumed nor saved";
      platform.inner.press(500, window_height - (32 * 5 - 1));
      return;
    }
    platform.inner.press(360, 330);  // the prompts' "click anywhere", away from every station
  };
  p.run();

  ASSERT_EQ(p.exit_status, 0) << "after " << inputs << " inputs";
  EXPECT_TRUE(game_over_menu_seen);
  const auto& frames = p.platform.frames_at_waits;
  ASSERT_EQ(frames.size(), 4U);
  EXPECT_TRUE(frames[1] == first_menu);
  EXPECT_TRUE(frames[3] == first_menu) << "leaving the configuration screen changes nothing";
  std::printf("game ended after %d moves of the fugitive, %d inputs\n", p.game.moves_made, inputs);
  EXPECT_TRUE(capturing_detective(p.game) || p.game.moves_made == final_move)
      << "moves " << p.game.moves_made;
  EXPECT_EQ(p.game.detectives[0].kind, human);
  for (int d = 1; d < detective_count; ++d) EXPECT_EQ(p.game.detectives[d].kind, computer);
  EXPECT_FALSE(std::ifstream("vaurel.sauv").good()) << "nothing was saved, so no file was written";
}

}  // namespace
}  // namespace vaurel
