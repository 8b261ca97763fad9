// The look back at the fugitive's route after a game: whole games on the headless screen, stepped through
// with the arrows and the buttons, checked against the route the turns kept when the same game was played
// by the engine alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../support/test_seed.h"
#include "../support/wrapped_platform.h"
#include "engine/deal.h"
#include "flow/rounds.h"
#include "flow/table.h"
#include "flow_support.h"
#include "model/possible_locations.h"
#include "saves/game_record.h"
#include "ui/latin1.h"
#include "ui/route_view.h"
#include "ui/status_panel.h"
#include "ui/textes.h"

namespace vaurel {
namespace {

using test::shared_board;
using test::shared_pictures;

using Frame = std::vector<std::uint32_t>;

// Keeps every new frame from the event that asks for the look back on.
struct FramePlatform final : WrappedPlatform {
  std::size_t handed_out = 0;
  std::size_t keep_from = static_cast<std::size_t>(-1);
  std::vector<Frame> frames;

  std::optional<PlatformEvent> next_event(bool wait) override {
    std::optional<PlatformEvent> e = inner.next_event(wait);
    if (e) ++handed_out;
    return e;
  }
  void present(const std::uint32_t* pixels, int width, int height) override {
    inner.present(pixels, width, height);
    if (handed_out <= keep_from) return;
    Frame now(pixels, pixels + static_cast<std::ptrdiff_t>(width) * height);
    if (frames.empty() || frames.back() != now) frames.push_back(std::move(now));
  }
};

// Every event is scripted through it, so that it knows which one asks for the look back.
struct RouteTable {
  FramePlatform platform;
  Surface surface = make_surface(platform);
  GameState game;
  Random random = make_random(1);
  SaveSlots save_slots;
  Table table{surface, shared_board(), game, random, shared_pictures(), save_slots};
  std::size_t scripted = 0;

  RouteTable() { open_window(surface, 1000, 603, 10, 10); }
  void press(int x, int y) {
    platform.inner.press(x, y);
    ++scripted;
  }
  void type(unsigned char key) {
    platform.inner.type(key);
    ++scripted;
  }
  void click_anywhere() { press(500, 300); }
  void click(const RectZone& zone) { press(zone.x + zone.width / 2, zone.y + zone.height / 2); }
  void click_station(int station) {
    const Point p = shared_board().station_coords[station];
    press(p.x, p.y);
  }
  // The next event asks for the look back.
  void look_back_next() { platform.keep_from = scripted; }
};

std::uint32_t frame_pixel(const Frame& f, int x, int y) {
  return f[static_cast<std::size_t>(603 - 1 - y) * 1000 + static_cast<std::size_t>(x)];
}

std::uint32_t centre(const Frame& f, int station) {
  const Point p = shared_board().station_coords[station];
  return frame_pixel(f, p.x, p.y);
}

Frame box_pixels(const Frame& f, const TextBox& box) {
  Frame out;
  for (int y = box.y; y < box.y + box.height; ++y) {
    for (int x = box.x; x < box.x + box.width; ++x) out.push_back(frame_pixel(f, x, y));
  }
  return out;
}

// The move report as it reads for that step of the route.
Frame expected_report(const FugitiveRoute& route, std::size_t step) {
  HeadlessPlatform platform;
  Surface s = make_surface(platform);
  open_window(s, 1000, 603, 10, 10);
  set_color(s, 0x000000);
  draw_text_box(s, Alignment::left, move_report_box.x, move_report_box.x + move_report_box.width,
                move_report_box.first_line_y, route_step_text(route, step), move_report_box.max_lines);
  Frame whole(s.pixels.begin(), s.pixels.end());
  return box_pixels(whole, move_report_box);
}

// The frame of one step: the fugitive's pawn where that step took him, every detective in play where he
// then stood, the move report of that step.
void expect_step(const Frame& f, const FugitiveRoute& route, const GameState& game, std::size_t step) {
  SCOPED_TRACE("step " + std::to_string(step));
  const int fugitive = step == 0 ? route.start : route.steps[step - 1].station;
  const std::array<int, detective_count> stood =
      step == 0 ? route.start_detectives : route.steps[step - 1].detectives;
  EXPECT_EQ(centre(f, fugitive), 0x000000U);
  for (int d = 0; d < detective_count; ++d) {
    if (game.detectives[d].kind == absent || stood[d] == fugitive) continue;
    EXPECT_EQ(centre(f, stood[d]), game.detectives[d].colour) << "detective " << d;
  }
  EXPECT_EQ(box_pixels(f, move_report_box), expected_report(route, step));
}

// T at the end, back to the start with the left arrow (once more than needed), forward to the end with
// the right arrow (once more too), then Escape: the frames are the steps from the last down to 0 and
// up again, and the game goes on to the menu.
void look_back_by_keys(RouteTable& t, std::size_t steps) {
  t.look_back_next();
  t.type('T');
  for (std::size_t i = 0; i <= steps; ++i) t.type(left_arrow_key);
  for (std::size_t i = 0; i <= steps; ++i) t.type(right_arrow_key);
  t.type(27);
}

void expect_whole_look_back(const RouteTable& t, const FugitiveRoute& route) {
  const std::size_t n = route.steps.size();
  ASSERT_EQ(t.platform.frames.size(), 2 * n + 1);
  for (std::size_t i = 0; i <= n; ++i) expect_step(t.platform.frames[i], route, t.game, n - i);
  for (std::size_t i = 1; i <= n; ++i) expect_step(t.platform.frames[n + i], route, t.game, i);
}

// The numbers follow each other from the move the route began at, and every move that showed him is marked.
void expect_numbering(const FugitiveRoute& route) {
  const std::vector<RouteLabel> labels = route_labels(route, route.steps.size());
  ASSERT_EQ(labels.size(), route.steps.size() + 1);
  EXPECT_EQ(labels[0], (RouteLabel{route.start, 0, false}));
  for (std::size_t i = 0; i < route.steps.size(); ++i) {
    const int move = route.first_move + static_cast<int>(i) + 1;
    const bool shown = move == 3 || move == 8 || move == 13 || move == 18 || move == 24;
    EXPECT_EQ(labels[i + 1], (RouteLabel{route.steps[i].station, move, shown}));
  }
}

TEST(RouteScreen, ComputerGamesWonOrLostShowTheRouteTheEngineKeptStepByStep) {
  const std::uint64_t first = testing::test_seed(1);
  const GameConfiguration configuration{false, {computer, computer, computer, absent, computer}, true, true};
  bool found = false;
  bool won = false;
  for (std::uint64_t seed = first; seed < first + 60 && !(found && won); ++seed) {
    // The engine alone plays the game first, and counts its rounds.
    GameState alone;
    Random engine_random = make_random(seed);
    deal_new_game(shared_board(), alone, configuration, engine_random);
    ComputerMemory memory;
    int rounds = 0;
    GameEnd end = GameEnd::none;
    for (;;) {
      Round round = begin_round(alone);
      if (round.stage == Stage::over) {
        end = round.end;
        break;
      }
      ++rounds;
      play_computer_round(shared_board(), alone, round, memory, engine_random);
    }
    if ((end == GameEnd::fugitive_won && won) || (end == GameEnd::detective_found_fugitive && found))
      continue;
    SCOPED_TRACE("seed " + std::to_string(seed));
    won = won || end == GameEnd::fugitive_won;
    found = found || end == GameEnd::detective_found_fugitive;

    RouteTable t;
    t.random = make_random(seed);
    deal_new_game(shared_board(), t.game, configuration, t.random);
    for (int r = 0; r < rounds; ++r) {
      t.click_anywhere();  // between two rounds
      t.click_anywhere();  // the computer fugitive's move
    }
    look_back_by_keys(t, alone.route.steps.size());
    EXPECT_FALSE(play_game(t.table));
    ASSERT_EQ(t.game.route, alone.route);
    EXPECT_EQ(alone.route.first_move, 0);
    EXPECT_EQ(alone.route.steps.back().move, alone.moves_made);
    expect_numbering(alone.route);
    expect_whole_look_back(t, alone.route);
  }
  EXPECT_TRUE(found && won) << "no game of both ends among the seeds tried";
}

void set_position(RouteTable& t, int fugitive_station, const std::vector<std::pair<int, int>>& computers) {
  GameState& g = t.game;
  for (int d = 0; d < detective_count; ++d) {
    g.detectives[d] = DetectiveRecord{detective_colours[d], 100 + d, 4, 8, 10, absent};
  }
  for (const auto& [d, station] : computers) {
    g.detectives[d].kind = computer;
    g.detectives[d].station = station;
  }
  g.fugitive = FugitiveRecord{fugitive_station, 3, 3, 4, static_cast<int>(computers.size()), 2};
  g.fugitive_is_human = true;
  g.possible_locations = {Location{fugitive_station, 1}};
  refresh_location_classes(g);
}

// Station 18 has two taxi links only, to 17 and 21.
TEST(RouteScreen, AFugitiveWhoWalksOntoADetectiveSeesHisOneMoveAndTheDetectivesWhereTheyStood) {
  RouteTable t;
  set_position(t, 18, {{0, 150}, {1, 21}});
  t.click_anywhere();
  t.click(double_move_zone);
  t.click(taxi_ticket_zone);
  t.click_station(21);
  look_back_by_keys(t, 1);
  EXPECT_FALSE(play_game(t.table));

  // A double move cut short by the detective is the single move it was.
  const std::array<int, detective_count> stood = {150, 21, 102, 103, 104};
  const FugitiveRoute expected{0, 18, stood, {RouteStep{1, 21, taxi, 0, stood}}};
  EXPECT_EQ(t.game.route, expected);
  expect_whole_look_back(t, expected);
}

// A game saved at 23 moves and loaded: its route begins at the load, and says so.
TEST(RouteScreen, ALoadedGamesRouteBeginsAtTheLoadAndTheButtonsStepAndLeaveIt) {
  RouteTable t;
  set_position(t, 18, {{0, 150}});
  t.game.moves_made = 23;
  t.game.fugitive.double_moves = 0;
  GameState loaded;
  ASSERT_TRUE(decode_game_record(loaded, encode_game_record(t.game)));
  t.game = loaded;
  t.click_anywhere();
  t.click(taxi_ticket_zone);
  t.click_station(21);
  t.look_back_next();
  t.click(route_offer_zone);
  t.click(route_forward_zone);  // already at the end: nothing
  t.click(route_back_zone);
  t.click(route_back_zone);  // already at the start: nothing
  t.click(route_forward_zone);
  t.click(route_out_zone);
  EXPECT_FALSE(play_game(t.table));

  const FugitiveRoute& route = t.game.route;
  ASSERT_EQ(route.steps.size(), 1U);
  EXPECT_EQ(route.first_move, 23);
  EXPECT_EQ(route.start, 18);
  EXPECT_EQ(route.steps[0].move, 24);
  ASSERT_EQ(t.platform.frames.size(), 3U);
  expect_step(t.platform.frames[0], route, t.game, 1);
  expect_step(t.platform.frames[1], route, t.game, 0);
  expect_step(t.platform.frames[2], route, t.game, 1);
  EXPECT_EQ(route_step_text(route, 0),
            latin1_from_utf8(
                "Partie chargée après le coup 23 du vaurel : son trajet n'est connu qu'à partir d'ici."));
}

TEST(RouteScreen, AnyOtherPressOrKeyAtTheEndGoesOnWithoutTheRoute) {
  for (const bool by_key : {false, true}) {
    SCOPED_TRACE(by_key ? "a key, then a press" : "a press on the map");
    RouteTable t;
    set_position(t, 18, {{0, 150}, {1, 21}});
    t.click_anywhere();
    t.click(taxi_ticket_zone);
    t.click_station(21);
    if (by_key) t.type('x');  // ignored, as keys always were at the end
    t.click_anywhere();
    // Were the route shown, it would wait for a key that never comes.
    EXPECT_FALSE(play_game(t.table));
    // The offer is gone from the strip.
    EXPECT_EQ(pixel_color(t.surface, route_offer_zone.x, route_offer_zone.y + 20), 0xFFFFFFU);
  }
}

}  // namespace
}  // namespace vaurel
