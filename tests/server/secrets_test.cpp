#include "server/secrets.h"

#include <gtest/gtest.h>

#include <concepts>
#include <cstddef>

namespace vaurel {
namespace {

// A hash has no ==: a compare that stops at the first byte that differs would tell, by its time, how much
// of a guessed token's hash is right. same_hash is the only compare there is.
static_assert(!std::equality_comparable<server::TokenHash>);

TEST(Secrets, TwoHashesAreTheSameOnlyWhenEveryByteIs) {
  const server::TokenHash hash = *server::hash_token(server::make_token());
  EXPECT_TRUE(server::same_hash(hash, *server::hash_from_hex(server::hash_to_hex(hash))));
  for (const std::size_t byte : {0, 15, 31}) {
    server::TokenHash other = hash;
    other.bytes[byte] ^= 0x80;
    EXPECT_FALSE(server::same_hash(hash, other)) << "byte " << byte;
  }
}

}  // namespace
}  // namespace vaurel
