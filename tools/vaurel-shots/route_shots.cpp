// Shots of the look back at the fugitive's route once a game is over: a whole game of the computer's,
// the first seed whose fugitive wins with the métro, the bus, a black ticket and a double move.
#include <cstdint>

#include "engine/deal.h"
#include "engine/turns.h"
#include "model/random.h"
#include "shots.h"
#include "ui/headless_platform.h"
#include "ui/latin1.h"
#include "ui/route_view.h"

namespace vaurel {

namespace {

bool telling_route(const FugitiveRoute& route) {
  bool used[4] = {};
  bool doubled = false;
  for (const RouteStep& step : route.steps) {
    if (step.ticket >= 0) used[step.ticket] = true;
    doubled = doubled || step.double_leg != 0;
  }
  return used[metro] && used[bus] && used[black_ticket] && doubled;
}

bool shoot_route(const ShotContext& context) {
  const GameConfiguration configuration{false, {computer, computer, computer, computer, absent}, true, true};
  GameState game;
  for (std::uint64_t seed = 1;; ++seed) {
    Random random = make_random(seed);
    deal_new_game(context.board, game, configuration, random);
    if (play_computer_game(context.board, game, random) == GameEnd::fugitive_won && telling_route(game.route))
      break;
  }
  HeadlessPlatform platform;
  Surface surface = make_surface(platform);
  open_window(surface, 1000, 603, 10, 10);
  clear_surface(surface);
  const RouteScreen screen{surface, context.board, context.pictures, game.route, game.detectives};
  draw_route(screen, game.route.steps.size(), RouteExit::to_menu);
  return save_shot(context, "route.png", surface);
}

const ShotRegistration route_shot{"route", &shoot_route};

}  // namespace

}  // namespace vaurel
