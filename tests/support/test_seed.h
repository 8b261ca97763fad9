// The seed of a randomised test: VAUREL_TEST_SEED=n replays a run. It is printed, so that a
// failing run can be replayed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace vaurel::testing {

// VAUREL_TEST_SEED when it is set, otherwise `unset` (by default the clock, a new seed each run).
inline std::uint64_t test_seed(std::uint64_t unset = static_cast<std::uint64_t>(std::time(nullptr))) {
  const char* given = std::getenv("VAUREL_TEST_SEED");
  const std::uint64_t seed = given ? std::strtoull(given, nullptr, 10) : unset;
  std::printf("VAUREL_TEST_SEED=%llu\n", static_cast<unsigned long long>(seed));
  return seed;
}

}  // namespace vaurel::testing
