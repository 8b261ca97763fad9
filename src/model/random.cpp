/*
 * Turns a seed into a repeatable stream of 32-bit numbers. Each draw advances the caller's Random,
 * so the number and order of draws decide all that follow.
 */
#include "model/random.h"

namespace vaurel {

namespace {
constexpr std::uint64_t multiplier = 6364136223846793005ULL;
constexpr std::uint64_t stream = 1442695040888963407ULL;
}  // namespace

Random make_random(std::uint64_t seed) {
  Random r;
  r.state = 0;
  // The increment must be odd for the state to run through its full period.
  r.increment = stream | 1U;
  next_u32(r);
  r.state += seed;
  next_u32(r);
  return r;
}

std::uint32_t next_u32(Random& random) {
  const std::uint64_t old = random.state;
  random.state = old * multiplier + random.increment;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
  const auto rot = static_cast<std::uint32_t>(old >> 59U);
  // The mask turns a shift by 32, undefined for a 32-bit value, into 0 when rot is 0.
  return (xorshifted >> rot) | (xorshifted << ((32U - rot) & 31U));
}

int draw_below(Random& random, int n) {
  const auto bound = static_cast<std::uint32_t>(n);
  // Values below 2^32 mod bound would be drawn once too often: reject them.
  const std::uint32_t threshold = (0U - bound) % bound;
  // For n = 6 the threshold is 4, so outputs 0 to 3 are drawn again: one call may advance the
  // generator several times.
  for (;;) {
    const std::uint32_t r = next_u32(random);
    if (r >= threshold) return static_cast<int>(r % bound);
  }
}

}  // namespace vaurel
