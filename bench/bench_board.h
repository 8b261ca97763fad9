// What the computer players' benchmarks share: the city's board, made once, and the flags that hand
// every detective to the computer.
#pragma once

#include "ai/detective_ai.h"
#include "model/board.h"

namespace vaurel {

inline const BoardGraph& bench_board() {
  static const BoardGraph b = make_board();
  return b;
}

inline constexpr DetectiveFlags all_detectives = {true, true, true, true, true};

}  // namespace vaurel
