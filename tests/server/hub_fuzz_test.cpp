#include "hub_fuzz.h"

#include <gtest/gtest.h>

#include "model/random.h"
#include "support/child_process.h"
#include "support/test_seed.h"

namespace vaurel {
namespace {

// What the libFuzzer program does, on random inputs: most bytes pick legal moves, so games get far.
TEST(HubFuzz, RandomSessionsKeepTheSecretAndReplayFromTheStore) {
  Random random = make_random(testing::test_seed());
  const int inputs = testing::under_address_sanitizer ? 100 : 600;
  for (int i = 0; i < inputs; ++i) {
    std::string bytes(static_cast<std::size_t>(50 + draw_below(random, 1500)), '\0');
    for (char& b : bytes) {
      const int r = draw_below(random, 256);
      // Mostly legal moves (op 0 to 2), some of everything else.
      b = static_cast<char>(draw_below(random, 4) == 0 ? r : (r & ~7) | draw_below(random, 3));
    }
    EXPECT_EQ(testing::check_hub_session(bytes), "") << "input " << i;
  }
}

}  // namespace
}  // namespace vaurel
