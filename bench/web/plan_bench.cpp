// The detectives' plan on the benchmark's worst position, timed in a browser page: prints the
// median of 41 plans in microseconds, and the size of the pool of joint moves weighed.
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
  for (int i = 0; i < 3; ++i) plan_detective_moves(board, g, random, everyone);  // warm the engine up
  std::vector<double> micros;
  for (int i = 0; i < 41; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const auto plan = plan_detective_moves(board, g, random, everyone);
    const auto end = std::chrono::steady_clock::now();
    if (!plan[0]) return 1;
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(micros.begin(), micros.end());
  std::printf("plan_us %.1f pool %zu\n", micros[micros.size() / 2],
              detective_plan_pool(board, g, everyone).size());
  return 0;
}
