// The computer players timed in a browser page. The detectives' plan on the benchmark's worst position:
// the median time of one plan in microseconds over 21 batches of 10 (a page's clock may tick only every
// 100 microseconds), and how many joint moves the plan chose among. Then the slowest of the "expert"
// decisions, each side on the opening and on the worst plan position, in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "../worst_plan_position.h"
#include "ai/detective_ai.h"
#include "ai/levels.h"
#include "engine/deal.h"
#include "engine/game_configuration.h"

namespace {

using namespace vaurel;

template <class Decide>
double slowest_ms(Decide decide) {
  double slowest = 0;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    decide();
    const auto end = std::chrono::steady_clock::now();
    slowest = std::max(slowest, std::chrono::duration<double, std::milli>(end - start).count());
  }
  return slowest;
}

}  // namespace

int main() {
  const BoardGraph board = make_board();
  GameState g = worst_plan_position();
  Random random = make_random(1);
  constexpr DetectiveFlags everyone = {true, true, true, true, true};
  constexpr int batch = 10;
  int planned = 0;
  for (int i = 0; i < 30; ++i) planned += plan_detective_moves(board, g, random, everyone)[0] ? 1 : 0;
  std::vector<double> micros;
  for (int b = 0; b < 21; ++b) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < batch; ++i) planned += plan_detective_moves(board, g, random, everyone)[0] ? 1 : 0;
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count() / batch);
  }
  if (planned != 30 + 21 * batch) return 1;  // every plan moves the red detective
  std::sort(micros.begin(), micros.end());

  GameConfiguration config;
  config.detective_kinds = {computer, computer, computer, computer, computer};
  GameState opening;
  Random deal = make_random(4);
  deal_new_game(board, opening, config, deal);
  double fugitive_ms = 0;
  double detectives_ms = 0;
  for (const GameState* position : {&opening, &g}) {
    fugitive_ms = std::max(fugitive_ms, slowest_ms([&] {
                             return choose_fugitive_move_at(ComputerLevel::expert, board, *position,
                                                            ComputerMemory{}, random);
                           }));
    detectives_ms = std::max(detectives_ms, slowest_ms([&] {
                               return plan_detective_moves_at(ComputerLevel::expert, board, *position,
                                                              ComputerMemory{}, random, everyone);
                             }));
  }
  std::printf("plan_us %.1f pool %zu expert_fugitive_ms %.1f expert_detectives_ms %.1f\n",
              micros[micros.size() / 2], detective_plan_pool(board, g, everyone).size(), fugitive_ms,
              detectives_ms);
  return 0;
}
