// The game's one pseudo-random generator: PCG32, so a seed replays a game on every compiler and platform.
#pragma once

#include <cstdint>

namespace vaurel {

// PCG-XSH-RR 64/32. The standard library's engines are portable but its
// distributions are not, so the bounded draw is ours too.
struct Random {
  std::uint64_t state = 0;
  std::uint64_t increment = 1;
  friend bool operator==(const Random&, const Random&) = default;
};

Random make_random(std::uint64_t seed);
std::uint32_t next_u32(Random& random);
// Uniform integer in [0, n), without modulo bias; n must be at least 1.
int draw_below(Random& random, int n);

}  // namespace vaurel
