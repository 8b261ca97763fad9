// The form that makes a room for a game across devices, on the headless platform: clicks on its
// boxes, what Enter hands the page, its refusals, and where it draws its boxes.
#include "flow/room_form.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/headless_platform.h"
#include "ui/latin1.h"
#include "ui/textes.h"

namespace vaurel {
namespace {

constexpr int H = 603;
constexpr int h = 17;
constexpr int box_bottom[9] = {37, 64, 91, 118, 145, 172, 199, 226, 253};
// The widest role label, "Détective bleu ciel : intelligence artificielle", is 47 cells of 8 pixels
// and the widest device, "invité (appareil A)", 19: boxes of 380 and 156 with 10 between them,
// centred on the window, put the columns' middles at 417 and 695.
constexpr int role_middle = 417;
constexpr int device_middle = 695;

// A click on a role line (0 to 8) or, with `device`, on the device box of role 0 to 5.
struct Click {
  int line;
  // Each click moves the choice on by one step and wraps round. Devices go from this one through A
  // to E, so 2 clicks from here give B and 6 come back; a detective goes from human to computer to
  // absent.
  int times = 1;
  bool device = false;
};

// `platform` must stay declared before `s`: members are initialised in that order, and the surface
// is made from the platform.
struct Form {
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  Form() { open_window(s, 1000, 603, 10, 10); }

  void click(const Click& c) {
    for (int i = 0; i < c.times; ++i)
      platform.press(c.device ? device_middle : role_middle, H - (box_bottom[c.line] - h / 2));
  }
  // Returns once Enter is accepted or Escape is typed, so a test queues its clicks and keys before
  // calling this.
  std::optional<RoomConfiguration> run() { return fill_room_form(s, starting_room_configuration); }
  std::uint32_t at_top_down(int x, int y_top) const { return pixel_color(s, x, H - y_top); }
};

// Collects the strip below the last box, y from 0 to 349. Row 350 is left out because it carries
// that box's bottom outline.
std::vector<std::uint32_t> message_rows(const Surface& s) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < H - box_bottom[8]; ++y) {
    for (int x = 0; x < 1000; ++x) out.push_back(pixel_color(s, x, y));
  }
  return out;
}

// Draws the message alone in a new window, so that comparing the strips pixel by pixel also
// catches remains of another message or a wrong colour.
std::vector<std::uint32_t> expected_message_rows(std::string_view utf8, std::uint32_t colour) {
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  open_window(s, 1000, 603, 10, 10);
  set_color(s, colour);
  draw_text_box(s, Alignment::centred, 10, 990, 323, latin1_from_utf8(utf8), 40);
  return message_rows(s);
}

// Only the fugitive's value is quoted here; the other arguments arrive as ready JSON pieces,
// without a comma at either end. The result is compared as a string, so the order of the keys
// matters.
std::string request(const std::string& fugitive, const std::string& detectives, const std::string& options,
                    const std::string& devices) {
  return R"({"v":1,"type":"creer","configuration":{"vaurel":")" + fugitive + R"(","detectives":[)" +
         detectives + "]," + options + R"(},"appareils":[)" + devices + "]}";
}
const std::string two_detectives = R"("humain","humain","absent","absent","absent")";
const std::string usual_options = R"("black_tickets":true,"tickets_limites":true,"niveau":"debutant")";

TEST(RoomForm, EnterHandsThePageTheRequestOfWhatIsShown) {
  struct Case {
    const char* name;
    std::vector<Click> clicks;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {"as it starts: the fugitive on device A, red and yellow here",
       {},
       request("humain", two_detectives, usual_options,
               R"({"vaurel":false,"detectives":[0,1]},{"vaurel":true,"detectives":[]})")},
      {"violet a person on B, blue the computer, the computer confirmé",
       {{3}, {3, 2, true}, {4, 2}, {8}},
       request("humain", R"("humain","humain","humain","ordinateur","absent")",
               R"("black_tickets":true,"tickets_limites":true,"niveau":"confirme")",
               R"({"vaurel":false,"detectives":[0,1]},{"vaurel":true,"detectives":[]},)"
               R"({"vaurel":false,"detectives":[2]})")},
      {"the computer's fugitive has no device; the detectives stay here",
       {{0}},
       request("ordinateur", two_detectives, usual_options, R"({"vaurel":false,"detectives":[0,1]})")},
      {"this device holds no role and still comes first; the invited ones by their letter",
       {{1, 5, true}, {2, 3, true}, {0, 1, true}},
       request("humain", two_detectives, usual_options,
               R"({"vaurel":false,"detectives":[]},{"vaurel":true,"detectives":[]},)"
               R"({"vaurel":false,"detectives":[1]},{"vaurel":false,"detectives":[0]})")},
      {"six clicks bring a device back; the options' lines as on the configuration screen",
       {{0, 6, true}, {6}, {7}, {8, 2}},
       request("humain", two_detectives, R"("black_tickets":false,"tickets_limites":false,"niveau":"expert")",
               R"({"vaurel":false,"detectives":[0,1]},{"vaurel":true,"detectives":[]})")},
      {"a computer's or an absent detective's kept device is the fugitive's: nobody shares it with him",
       {{1, 1, true}, {1}, {2, 1, true}, {2, 2}},
       request("humain", R"("ordinateur","absent","absent","absent","absent")", usual_options,
               R"({"vaurel":false,"detectives":[]},{"vaurel":true,"detectives":[]})")},
      {"a role no person plays has no device box, and keeps its device for when one does again",
       {{1, 2, true}, {1}, {1, 1, true}, {1, 2}},
       request("humain", two_detectives, usual_options,
               R"({"vaurel":false,"detectives":[1]},{"vaurel":true,"detectives":[]},)"
               R"({"vaurel":false,"detectives":[0]})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new form for each case, so no choice carries over to the next.
    Form form;
    for (const Click& click : c.clicks) form.click(click);
    form.platform.type(13);
    const std::optional<RoomConfiguration> chosen = form.run();
    // Must stop the test here, since the next line dereferences the optional.
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(room_request(*chosen), c.sent);
  }
}

TEST(RoomForm, RefusedChoicesShowTheirRedMessageAndIgnoreEnter) {
  struct Case {
    std::vector<Click> clicks;
    std::string message;
  };
  const std::string shared =
      "Le vaurel ne peut pas partager son appareil avec des détectives : ils verraient où il va !";
  // Two clicks make a human detective absent, one makes a human role the computer's. Five on the
  // fugitive's device take him from A through B, C, D and E to this one.
  const std::vector<Case> cases = {
      {{{1, 2}, {2, 2}}, "Il faut au moins un détective !"},
      {{{0}, {1}, {2}}, "Il faut au moins un personnage humain !"},
      // The fugitive brought to this device, where red and yellow play.
      {{{0, 5, true}}, shared},
      // Or violet given his device A.
      {{{3}, {3, 1, true}}, shared},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Form form;
    for (const Click& click : c.clicks) form.click(click);
    form.platform.type(13);  // refused: the wait goes on
    // Escape ends the wait that the refused Enter left open. Had Enter been accepted, `run` would
    // have returned a configuration instead of nothing.
    form.platform.type(27);
    EXPECT_EQ(form.run(), std::nullopt);
    EXPECT_EQ(message_rows(form.s), expected_message_rows(c.message, 0xFF0000));
  }
}

TEST(RoomForm, DrawsTheConfigurationScreensBoxesWithTheDevicesBeside) {
  Form form;
  form.platform.type(27);
  EXPECT_EQ(form.run(), std::nullopt);
  // Roles: the widest starting label, "Black-tickets pour le vaurel : activés", is 38 cells: its box
  // runs from 417 - 152 - 2 = 263 to 571. Devices: from 695 - 76 - 2 = 617 to 773, beside the three
  // roles people play.
  for (int line = 0; line < 9; ++line) {
    SCOPED_TRACE(line);
    const int bottom = box_bottom[line];
    for (const auto& [left, right] : {std::pair{263, 571}, std::pair{617, 773}}) {
      const std::uint32_t outline = left == 263 || line < 3 ? 0x000000U : 0xFFFFFFU;
      // Two opposite corners fix the box's place and height, and the white pixels just outside fix
      // its width.
      EXPECT_EQ(form.at_top_down(left, bottom), outline);
      EXPECT_EQ(form.at_top_down(right, bottom - h), outline);
      EXPECT_EQ(form.at_top_down(left - 1, bottom), 0xFFFFFFU);
      EXPECT_EQ(form.at_top_down(right + 1, bottom), 0xFFFFFFU);
    }
  }
  EXPECT_EQ(message_rows(form.s),
            expected_message_rows(
                "Partie sur plusieurs appareils : cliquez sur une option pour la modifier.\n"
                "À droite de chaque rôle joué par une personne, l'appareil sur lequel elle joue.\n"
                "Appuyez sur entrée pour créer la partie ou Echap pour revenir à l'accueil.",
                0x0000FF));
}

TEST(RoomForm, ClicksBetweenTheColumnsOrInTheGapsChangeNothing) {
  Form form;
  // Box 0 spans 20 to 37 from the top, so at y 30 the points 572, 616 and 774 are one pixel
  // outside an edge. 38 and 46 are the first and last rows of the gap before box 1, and 110 is
  // violet's line, where no device box stands while he is absent.
  for (const auto& [x, y] : {std::pair{594, 30}, std::pair{572, 30}, std::pair{616, 30}, std::pair{695, 38},
                             std::pair{417, 46}, std::pair{695, 110}, std::pair{774, 30}}) {
    form.platform.press(x, H - y);
  }
  form.platform.type(13);
  EXPECT_EQ(form.run(), starting_room_configuration);
}

TEST(RoomForm, TheProgramSendsTheRequestAndShowsTheFormAgainWhenThePageHandsItBack) {
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  platform.type(13);
  // A view for the game comes first: the form waits on.
  platform.messages = {"vue", std::string(form_again)};
  platform.press(role_middle, H - (box_bottom[8] - h / 2));
  platform.type(13);
  EXPECT_THROW(start_room_form(s), ScenarioEnded);  // waiting for the page once more
  // Checked before the indexing below, which would otherwise read past the end if a request were
  // lacking.
  ASSERT_EQ(platform.sent.size(), 2U);
  EXPECT_EQ(platform.sent[0], room_request(starting_room_configuration));
  EXPECT_EQ(platform.sent[1], room_request(cycle_room_option(starting_room_configuration, 8)));

  // Escape at the first showing returns 0, sends the page nothing and leaves no window open.
  HeadlessPlatform leaving;
  Surface t = make_surface(leaving);
  leaving.type(27);
  EXPECT_EQ(start_room_form(t), 0);
  EXPECT_TRUE(leaving.sent.empty());
  EXPECT_FALSE(leaving.is_open);
}

}  // namespace
}  // namespace vaurel
