// The detectives' plan on the benchmark's worst position, timed in a browser page: prints the
// median time of one plan in microseconds over 21 batches of 10 (a page's clock may tick only every
// 100 microseconds), and how many joint moves the plan chose among.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "../worst_plan_position.h"
#include "ai/detective_ai.h"

int main() {
  using namespace vaurel;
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
  std::printf("plan_us %.1f pool %zu\n", micros[micros.size() / 2],
              detective_plan_pool(board, g, everyone).size());
  return 0;
}
